// Runs a program (an absolute path, or a name found on PATH) in `folder`, which stands for drive C:,
// with a small fixed environment and no shell; standard input is /dev/null, standard output goes to
// `output` and standard error to `errors`. The exit code, -1 when the program could not be started, -2
// when a signal ended it.
// Shared by the print manager's tests and the print benchmarks.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

inline int runInFolder(const std::string& folder, std::vector<std::string> args,
                       std::vector<std::string> extraEnv = {}, const std::string& output = "/dev/null",
                       const std::string& errors = "/dev/null") {
  std::vector<std::string> env = {"IK_DRIVE_C=" + folder, "PATH=/usr/bin:/bin", "HOME=" + folder};
  for (auto& e : extraEnv) env.push_back(e);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}
