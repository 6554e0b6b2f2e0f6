// A virtual X server (Xvfb) for the tests that open the machine host's real window.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/host/host_process.h"

namespace hosttest {

// A virtual X server on a display it chose itself (so that tests running at the same time never share one),
// ended with the test.
struct VirtualDisplay {
  hosttest::Run server;
  pid_t pid = -1;
  std::string name;
  bool start(const std::filesystem::path& folder) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    server.program = "/usr/bin/Xvfb";
    server.arguments = {"-displayfd", "3", "-screen", "0", "1280x960x24", "-nolisten", "tcp"};
    server.folder = folder;
    server.passFd = pipeFds[1];
    pid = server.start();
    close(pipeFds[1]);
    std::string number;
    pollfd ready{pipeFds[0], POLLIN, 0};
    char c = 0;
    while (pid > 0 && poll(&ready, 1, 10000) == 1 && read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    if (number.empty()) return false;
    name = ":" + number;
    return true;
  }
  ~VirtualDisplay() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
};

}  // namespace hosttest
