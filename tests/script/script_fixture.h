// A machine and a scratch folder for running scripts in the test's own process.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/host/machine.h"
#include "platform/host/script.h"

class ScriptMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/ik-script-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    newMachine();
  }
  void TearDown() override {
    host::detachMachine();
    if (fd_ >= 0) close(fd_);
    std::filesystem::remove_all(dir_);
  }
  void newMachine(host::MachineOptions options = {}) {
    host::detachMachine();
    if (fd_ >= 0) close(fd_);
    std::string error;
    fd_ = host::createMachine(options, error);
    ASSERT_GE(fd_, 0) << error;
  }
  // Writes the script and points the machine at it, output in `outputDir` (default the scratch folder).
  void start(const std::string& text, const std::string& outputDir = {}) {
    std::string path = dir_ + "/script.txt";
    std::ofstream(path) << text;
    std::string error;
    ASSERT_TRUE(host::startScript(path, outputDir.empty() ? dir_ : outputDir, error)) << error;
  }
  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string dir_;
  int fd_ = -1;
};
