// An in-process machine for the text screen: cells, cursor and equipment word are the machine's, and keys
// come from a headless script (a test that reads more keys than its script gives ends by the watchdog
// instead of hanging).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/machine.h"
#include "platform/host/script.h"

class TextMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/ik-textscreen-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    std::string error;
    fd_ = host::createMachine({}, error);
    ASSERT_GE(fd_, 0) << error;
  }
  void TearDown() override {
    host::detachMachine();
    if (fd_ >= 0) close(fd_);
    std::filesystem::remove_all(dir_);
  }

  host::MachineSegment& machine() { return *host::machine(); }

  // The keys (script steps, one a line) the program will read.
  void keys(const std::string& script) {
    const std::string path = dir_ + "/keys.txt";
    std::ofstream(path) << script;
    std::string error;
    ASSERT_TRUE(host::startScript(path, dir_, error)) << error;
  }

  std::uint16_t cell(int column, int row) { return machine().textScreen[row][column]; }
  char character(int column, int row) { return static_cast<char>(cell(column, row) & 0xFF); }
  std::uint8_t attribute(int column, int row) { return static_cast<std::uint8_t>(cell(column, row) >> 8); }

  // `count` characters of a screen row.
  std::string text(int column, int row, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += character(column + i, row);
    return out;
  }

  using Screen = std::array<std::array<std::uint16_t, 80>, 25>;
  Screen snapshot() {
    Screen s;
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column) s[row][column] = cell(column, row);
    return s;
  }

  void fillScreen() {
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column)
        machine().textScreen[row][column] = static_cast<std::uint16_t>(((row * 7 + column) % 255 + 1) << 8 |
                                                                       ('A' + (row + column) % 26));
  }

  std::string dir_;
  int fd_ = -1;
};
