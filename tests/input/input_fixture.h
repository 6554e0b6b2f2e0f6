// A fresh machine in the test process for every test (keyboard ring, mouse and screen of its own), and
// once per process the memory manager and P: mapped to the program folder, where the compiled cursor
// files are. The memory manager stays up, so that blocks the input code keeps (the cursor block) stay
// valid from one test to the next.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/memory/memory_manager.h"
#include "foundation/video/video_binding.h"
#include "platform/dos/paths.h"
#include "platform/host/machine.h"

class InputMachineTest : public ::testing::Test {
 protected:
  void SetUp() override { startMachine({}); }
  void TearDown() override { host::detachMachine(); }

  void startMachine(const host::MachineOptions& options) {
    host::detachMachine();
    std::string error;
    ASSERT_GE(host::createMachine(options, error), 0) << error;
    static const bool started = [] {
      const char* arguments[] = {"TEST"};
      globalParseSwitches(1, arguments);
      globalInit();
      dos::initDrives();
      return dos::mapDrive(15, IK_PROGRAM_DIR);
    }();
    ASSERT_TRUE(started);
    videoInit();
  }
};
