// Runs a program of the program folder (the machine host, or a probe) as a child of the test and collects
// its exit, standard output and standard error.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/host_files.h"

extern char** environ;

namespace hosttest {

inline std::string programDir() {
  const char* dir = std::getenv("IK_PROGRAM_DIR");
  return dir ? dir : IK_PROGRAM_DIR;
}

using testfiles::readFile;
using testfiles::writeFile;

// A folder of its own for each test, removed at the end.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ikhost-test-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

struct Result {
  bool exited = false;   // false: killed by a signal (or by the test's own time limit)
  int code = -1;
  std::string out, err;
  double seconds = 0;
};

struct Run {
  std::string program;                 // host path
  std::vector<std::string> arguments;
  std::filesystem::path folder;        // current folder, and where stdout and stderr are kept
  std::vector<std::string> environment;  // added to the test's own
  int limitSeconds = 60;               // a hung child is killed, so a fault fails the test instead of hanging it
  int passFd = -1;                     // a descriptor handed to the child as its descriptor 3
  std::string input;                   // a file for standard input; empty: the test's own

  // Starts the child; `pid` is set while it runs.
  pid_t start() {
    std::vector<char*> argv{program.data()};
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environment;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (folder / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (folder / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (passFd >= 0) posix_spawn_file_actions_adddup2(&actions, passFd, 3);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    started_ = std::chrono::steady_clock::now();
    return pid;
  }

  Result wait(pid_t pid) {
    Result r;
    int status = 0;
    for (;;) {
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      if (std::chrono::steady_clock::now() - started_ > std::chrono::seconds(limitSeconds)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    r.exited = WIFEXITED(status);
    r.code = r.exited ? WEXITSTATUS(status) : -1;
    r.out = readFile(folder / "stdout.txt");
    r.err = readFile(folder / "stderr.txt");
    return r;
  }

  Result operator()() {
    pid_t pid = start();
    if (pid < 0) return {};
    return wait(pid);
  }

 private:
  std::chrono::steady_clock::time_point started_;
};

// The machine host of the build, run in `folder` with these arguments.
inline Run host(const std::filesystem::path& folder, std::vector<std::string> arguments) {
  Run run;
  run.program = programDir() + "/inkstead";
  run.arguments = std::move(arguments);
  run.folder = folder;
  return run;
}

}  // namespace hosttest
