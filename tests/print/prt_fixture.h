// A folder that stands for drive C: and runs of the print manager program on job files in it.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "print/job/job_file.h"
#include "tests/support/run_in_folder.h"

extern char** environ;

class PrintFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/ik-print-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    std::filesystem::remove(errorsPath());
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

  void writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::uint8_t> readFile(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string readText(const std::string& name) const {
    const auto bytes = readFile(name);
    return {bytes.begin(), bytes.end()};
  }

  // A document from an ikdoc description.
  void makeDocument(const std::string& name, const std::string& description) {
    std::ofstream(path(name + ".txt")) << description;
    ASSERT_EQ(run({std::string(IK_PROGRAM_DIR) + "/ikdoc", "build", path(name + ".txt"), path(name)}), 0);
  }

  // Runs a program of the program folder in the folder, with C: there; the exit code. Its standard error
  // is kept (beside the folder) for standardError().
  int run(std::vector<std::string> args, std::vector<std::string> extraEnv = {}) {
    return runInFolder(dir_, std::move(args), std::move(extraEnv), "/dev/null", errorsPath());
  }
  // What the last program run wrote to standard error.
  std::string standardError() const {
    std::ifstream in(errorsPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  int runPrintManager(const std::string& jobName, std::vector<std::string> extraEnv = {}) {
    return run({std::string(IK_PROGRAM_DIR) + "/IK.PRT", jobName}, std::move(extraEnv));
  }

  static job::RecordSpec record(const std::string& document, int port = job::kPortFile,
                                const std::string& output = "OUT.PRN") {
    job::RecordSpec r;
    r.document = document;
    r.port = port;
    r.flags = job::kUseRecordDriver;
    r.driver = "MATRIX9.PRD";
    r.pages = {1};
    r.output = output;
    return r;
  }

  std::uint16_t jobStatus(const std::string& name) const { return job::wordAt(readFile(name), job::kJobStatus); }
  std::uint16_t recordStatus(const std::string& name, int k) const {
    return job::wordAt(readFile(name), job::recordOffset(k) + job::kRecordStatus);
  }

  std::string errorsPath() const { return dir_ + ".stderr"; }

  std::string dir_;
};
