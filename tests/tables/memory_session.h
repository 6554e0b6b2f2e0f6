// A memory manager started for one test on an emulated machine, with the swap file in a temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "foundation/memory/memory_manager.h"
#include "platform/memory/machine_memory.h"
#include "tests/support/machine_presets.h"

namespace iktest {

class MemorySession : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ik-test-XXXXXX";
    folder = mkdtemp(pattern);
    setenv("TMP", folder.c_str(), 1);
    start(memory::machineMemoryFromEnvironment());
  }

  void TearDown() override {
    globalShutdown();
    globalSetFailureHandler(reportAllocFailure);
    std::filesystem::remove_all(folder);
  }

  void start(const memory::MachineMemory& machine) {
    globalShutdown();
    memory::setMachineMemory(machine);
    const char* argv[] = {"IK.LYT"};
    globalParseSwitches(1, argv);
    globalInit();
    globalSetFailureHandler(noFailureHandler);
  }

  // Takes every free byte of the memory manager's pools, so that the next allocation fails.
  void exhaustMemory() {
    for (std::uint32_t size = 65536; size >= 2; size /= 2) {
      while (globalAlloc(0, size) != kNoHandle) {
      }
    }
  }

  std::string folder;
};

}  // namespace iktest
