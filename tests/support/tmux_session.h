// A program on a real terminal: a detached tmux session "t" of 80 x 25 on a server of its own, keys sent
// by name and the pane read back. A test fixture takes it as a second base, names the server and the
// output file in SetUp and ends the server in TearDown (tmux({"kill-server"})).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/host_process.h"

namespace tmuxtest {

// Runs a command (no shell) and gives its standard output. The output goes through a file, not a pipe:
// the tmux server that the first command starts keeps the descriptor open, so a pipe would never end.
inline std::string run(std::vector<std::string> arguments, const std::filesystem::path& outputFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return {};
  waitpid(pid, nullptr, 0);
  return hosttest::readFile(outputFile);
}

class Session {
 protected:
  // A tmux command on this session's server: its standard output.
  std::string tmux(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return run(arguments, tmuxOutput_);
  }
  // Starts the session with `command` (run by the shell); keys reach it without an escape delay.
  void startSession(const std::string& command) {
    tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "t", command});
    tmux({"set", "-sg", "escape-time", "0"});
  }
  std::string pane(bool colours = false) {
    return colours ? tmux({"capture-pane", "-p", "-e", "-t", "t"}) : tmux({"capture-pane", "-p", "-t", "t"});
  }
  // Waits (`waitTries_` looks, 20 ms apart) until the pane shows `text`.
  bool waitFor(const std::string& text) {
    for (int i = 0; i < waitTries_; ++i) {
      if (pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  void send(std::vector<std::string> keys) {
    keys.insert(keys.begin(), {"send-keys", "-t", "t"});
    tmux(keys);
  }

  std::string socket_;                 // the server's socket name, one per test
  std::filesystem::path tmuxOutput_;   // where each tmux command's standard output is kept
  int waitTries_ = 250;
};

}  // namespace tmuxtest
