// A small host tree mapped to drives, made fresh for every test.
//
//   ROOT/c/          C:   README.TXT, Docs/report.txt, longfilename.txt,
//                         link_in -> Docs, link_out -> ROOT/outside, file_out -> ROOT/outside/secret.txt
//   ROOT/d/          D:
//   ROOT/outside/    no drive: secret.txt
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos/critical.h"
#include "platform/dos/paths.h"

class DosTree : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ik-dos-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = std::filesystem::canonical(pattern).string();
    namespace fs = std::filesystem;
    fs::create_directories(root + "/c/Docs");
    fs::create_directories(root + "/d");
    fs::create_directories(root + "/outside");
    writeHost("c/README.TXT", "readme");
    writeHost("c/Docs/report.txt", "report");
    writeHost("c/longfilename.txt", "long");
    writeHost("outside/secret.txt", "secret");
    fs::create_directory_symlink("Docs", root + "/c/link_in");
    fs::create_directory_symlink(root + "/outside", root + "/c/link_out");
    fs::create_symlink(root + "/outside/secret.txt", root + "/c/file_out");
    for (int drive = 0; drive < dos::kDriveCount; ++drive) dos::mapDrive(drive, "");
    ASSERT_TRUE(dos::mapDrive(kC, root + "/c"));
    ASSERT_TRUE(dos::mapDrive(kD, root + "/d"));
    ASSERT_TRUE(dos::setCurrentDrive(kC));
    dos::setCriticalErrorHandler(nullptr);
    dos::injectHostError(0, 0);
  }

  void TearDown() override {
    dos::setCriticalErrorHandler(nullptr);
    dos::injectHostError(0, 0);
    std::error_code ignored;
    std::filesystem::permissions(root, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root, ignored);
  }

  std::string host(const std::string& relative) const { return root + "/" + relative; }

  void writeHost(const std::string& relative, const std::string& content) const {
    std::ofstream(host(relative), std::ios::binary) << content;
  }

  std::string readHost(const std::string& relative) const {
    std::ifstream in(host(relative), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static constexpr int kC = 2;
  static constexpr int kD = 3;
  static constexpr int kE = 4;
  std::string root;
};
