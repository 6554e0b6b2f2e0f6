// A machine for the text-art tests: the memory manager, C: mapped to a fresh folder, quiet hooks.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/memory/memory_manager.h"
#include "platform/dos/critical.h"
#include "platform/dos/paths.h"
#include "platform/memory/machine_memory.h"
#include "textart/math/program_hooks.h"
#include "textart/math/view_geometry.h"
#include "textart/model/object_list.h"

inline std::vector<int> shownMessages;

class TextArtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ik-textart-XXXXXX";
    folder = mkdtemp(pattern);
    setenv("TMP", folder.c_str(), 1);
    globalShutdown();
    memory::setMachineMemory(memory::machineMemoryFromEnvironment());
    const char* argv[] = {"IK.QVP"};
    globalParseSwitches(1, argv);
    globalInit();
    globalSetFailureHandler(noFailureHandler);
    for (int drive = 0; drive < dos::kDriveCount; ++drive) dos::mapDrive(drive, "");
    ASSERT_TRUE(dos::mapDrive(2, folder));
    ASSERT_TRUE(dos::setCurrentDrive(2));
    dos::setCriticalErrorHandler(nullptr);
    shownMessages.clear();
    TextArtHooks hooks;
    hooks.showMessage = [](int id) { shownMessages.push_back(id); };
    setTextArtHooks(hooks);
    viewState() = ViewState{};
    lfInitImageState();
  }

  void TearDown() override {
    setTextArtHooks(TextArtHooks{});
    imageState() = ImageState{};
    globalShutdown();
    globalSetFailureHandler(reportAllocFailure);
    std::filesystem::remove_all(folder);
  }

  std::string host(const std::string& name) const { return folder + "/" + name; }

  std::string folder;
};
