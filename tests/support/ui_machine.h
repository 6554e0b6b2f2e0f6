// A fresh machine in the test process for every test of the toolkit's screen, dialogs, scroll bars,
// lists, menus, file selector and help viewer: the memory manager and P: (the program folder) once per
// process, a scratch folder, and a script as the input. A test that waits for input the script does not
// give is ended by the script's watchdog instead of hanging.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/dialogs/text_field.h"
#include "foundation/input/events.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/services/program_services.h"
#include "foundation/video/video_binding.h"
#include "platform/bios/bios.h"
#include "platform/dos/paths.h"
#include "platform/host/machine.h"
#include "platform/host/script.h"

// "X Y" of a pixel inside cell (row, column) of the default 8 x 16 cells, for the script's pointer steps.
inline std::string cellPoint(int row, int column, int dx = 2, int dy = 4) {
  return std::to_string((column - 1) * 8 + dx) + " " + std::to_string((row - 1) * 16 + dy);
}

class UiMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/ik-ui-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    startMachine({});
  }
  void TearDown() override {
    discardCellRect();
    setProgramServices({});
    host::detachMachine();
    std::filesystem::remove_all(dir_);
  }

  void startMachine(const host::MachineOptions& options) {
    host::detachMachine();
    std::string error;
    ASSERT_GE(host::createMachine(options, error), 0) << error;
    static const bool started = [] {
      const char* arguments[] = {"TEST"};
      globalParseSwitches(1, arguments);
      globalInit();
      return true;
    }();
    ASSERT_TRUE(started);
    dos::initDrives();
    ASSERT_TRUE(dos::mapDrive(15, IK_PROGRAM_DIR));
    videoInit();
    setupCellScreen();
    clearEventQueue();
    setInsertMode(false);
    paintBackground();
  }

  // A screen of many colours (black and white on a monochrome display), so that a restore that loses a
  // plane or a pixel shows.
  void paintBackground() {
    host::MachineSegment* m = host::machine();
    const bool mono = m->video.colorClass < 3;
    for (int i = 0; i < host::kMaxScreenWidth * host::kMaxScreenHeight; ++i) {
      const int colour = (i * 7 + i / host::kMaxScreenWidth) % 16;
      m->framebuffer[i] = static_cast<std::uint8_t>(mono ? (colour & 1) * 15 : colour);
    }
  }

  std::vector<std::uint8_t> screen() const {
    const host::MachineSegment* m = host::machine();
    return {m->framebuffer, m->framebuffer + sizeof m->framebuffer};
  }

  std::uint8_t pixel(int x, int y) const { return host::machine()->framebuffer[y * host::kMaxScreenWidth + x]; }

  // The texts drawn on cell row `row` (from 1), columns `column` .. column + count - 1.
  std::string shadow(int row, int column, int count) const {
    std::string text;
    for (int c = column - 1; c < column - 1 + count; ++c) {
      const char ch = host::machine()->shadowText[row - 1][c];
      text += ch ? ch : ' ';
    }
    return text;
  }

  void script(const std::string& text) {
    const std::string path = dir_ + "/script.txt";
    std::ofstream(path) << text;
    std::string error;
    ASSERT_TRUE(host::startScript(path, dir_, error)) << error;
  }

  // Every step of the script has run (an expect step the program never reached would otherwise pass).
  void expectScriptDone() const { EXPECT_EQ(host::scriptCurrentLine(), 0) << "a script step was left unrun"; }

  // A folder of the scratch folder mapped as `drive` (0 = A:).
  std::string mapScratchDrive(int drive, const std::string& name) {
    const std::string folder = dir_ + "/" + name;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(dos::mapDrive(drive, folder));
    return folder;
  }

  std::string dir_;
};
