#include "platform/host/chain.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/charset/cp437.h"
#include "platform/dos/paths.h"
#include "platform/host/exit_codes.h"
#include "platform/host/launcher.h"
#include "platform/host/machine.h"

namespace host {
namespace {

constexpr int kHandoffExit = 128;
constexpr auto kPollInterval = std::chrono::milliseconds(5);
constexpr auto kTerminateGrace = std::chrono::seconds(2);

void say(const std::string& text) { std::fprintf(stderr, "inkstead: %s\n", text.c_str()); }

std::string realPath(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

void terminate(pid_t pid) {
  kill(pid, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + kTerminateGrace;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(kPollInterval);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

// Starts one program. Returns its process id, or -1 with a message.
pid_t spawnProgram(const ProgramPath& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.dosPath.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  int error = posix_spawn(&pid, program.hostPath.c_str(), nullptr, nullptr, argv.data(), envp.data());
  if (error != 0) {
    say("cannot start " + program.dosPath + " (" + program.hostPath + "): " + std::strerror(error));
    return -1;
  }
  return pid;
}

// Waits for a program to end, calling the running hook meanwhile. Returns 0 with its exit code, or the code
// that ends the chain: a hook's, or kExitProgramKilled when a signal ended it. With `signalled`, a signal
// does not end the chain: the program counts as ended with 128 + the signal's number, and *signalled is set.
int awaitProgram(pid_t pid, const std::string& name, const ChainHooks& hooks, int& exitCode,
                 bool* signalled = nullptr) {
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) {
      say("lost track of " + name + ": " + std::strerror(errno));
      return kExitMachineError;
    }
    if (done == pid && WIFEXITED(status)) {
      exitCode = WEXITSTATUS(status);
      return hooks.afterProgram ? hooks.afterProgram(exitCode) : 0;
    }
    if (done == pid) {
      int number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      say(name + " was ended by signal " + std::to_string(number) + " (" + strsignal(number) + ")");
      if (signalled == nullptr) return kExitProgramKilled;
      *signalled = true;
      exitCode = kHandoffExit + number;
      return hooks.afterProgram ? hooks.afterProgram(exitCode) : 0;
    }
    if (int code = hooks.whileRunning ? hooks.whileRunning() : 0) {
      terminate(pid);
      return code;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::string takeText(char* field, std::size_t size) {
  std::string text(field, strnlen(field, size));
  std::memset(field, 0, size);
  return text;
}

}  // namespace

std::vector<std::string> splitCommandTail(std::string_view tail) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false, quoted = false;
  for (char c : tail) {
    if (c == '"') {
      quoted = !quoted;
      inArgument = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArgument) arguments.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) arguments.push_back(current);
  return arguments;
}

bool resolveHandoffProgram(std::string_view dosPath, const std::string& programDir, ProgramPath& program,
                           std::string& error) {
  std::string shown = charset::cp437ToUtf8(dosPath);  // control characters in their display forms, harmless on a terminal
  if (dosPath.find("..") != dosPath.npos) {
    error = "refused to run \"" + shown + "\": the path contains \"..\"";
    return false;
  }
  dos::ResolvedPath resolved = dos::resolvePath(dosPath);
  if (resolved.error != dos::kNoError || !resolved.exists) {
    error = "refused to run \"" + shown + "\": no such program";
    return false;
  }
  std::string real = realPath(resolved.hostPath);
  struct stat info {};
  if (real.empty() || stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "refused to run \"" + shown + "\": no such program";
    return false;
  }
  if (std::filesystem::path(real).parent_path() != std::filesystem::path(realPath(programDir))) {
    error = "refused to run \"" + shown + "\": only programs of the program folder " + programDir + " run";
    return false;
  }
  program = {real, resolved.dosPath};
  return true;
}

void fillLauncherRecord(const std::string& startFolder) {
  MachineSegment* m = machine();
  if (!m) return;
  constexpr std::size_t kFolderBytes = 64;
  std::string dosPath = dos::dosPathOf(startFolder);  // "C:\" or "D:\FOLDER\SUB"
  std::string folder = dosPath.size() > 3 ? dosPath.substr(3) : std::string();
  int drive = dosPath.empty() ? 2 : dosPath[0] - 'A';
  if (dosPath.empty() || folder.size() >= kFolderBytes) {
    say("the start folder " + startFolder + " has no DOS path; programs start in C:\\");
    folder.clear();
    drive = 2;
  }
  std::uint8_t* record = m->launcher.launcherRecord;
  std::memset(record, 0, sizeof m->launcher.launcherRecord);
  std::memcpy(record, folder.data(), folder.size());
  record[64] = static_cast<std::uint8_t>(drive);
  record[65] = 0;
}

int runChain(const ChainSetup& setup, const ChainHooks& hooks) {
  LauncherArea& launcher = machine()->launcher;
  std::vector<std::string> arguments = setup.firstArguments;
  for (;;) {
    pid_t pid = spawnProgram(setup.firstProgram, arguments, setup.environment);
    if (pid < 0) return kExitMachineError;
    int exitCode = 0;
    if (int end = awaitProgram(pid, setup.firstProgram.dosPath, hooks, exitCode)) return end;
    if (exitCode != kHandoffExit) return exitCode;

    std::string programText = takeText(launcher.program, sizeof launcher.program);
    std::string tail = takeText(launcher.commandTail, sizeof launcher.commandTail);
    std::string restart(launcher.restartText, strnlen(launcher.restartText, sizeof launcher.restartText));
    if (programText.empty() && restart.empty()) return exitCode;
    launcher.handoffEnd = static_cast<std::uint16_t>(launcher::HandoffEnd::Exited);
    if (!programText.empty()) {
      ProgramPath next;
      std::string error;
      pid_t nextPid = -1;
      if (!resolveHandoffProgram(programText, setup.programDir, next, error)) {
        say(error);
      } else {
        nextPid = spawnProgram(next, splitCommandTail(tail), setup.environment);
      }
      if (nextPid < 0) launcher.handoffEnd = static_cast<std::uint16_t>(launcher::HandoffEnd::NotStarted);
      if (nextPid >= 0) {
        // Whatever its exit code or signal, the first program starts again and reads its work back.
        int nextExit = 0;
        bool signalled = false;
        if (int end = awaitProgram(nextPid, next.dosPath, hooks, nextExit, &signalled)) return end;
        if (signalled) launcher.handoffEnd = static_cast<std::uint16_t>(launcher::HandoffEnd::Killed);
      }
    }
    arguments = splitCommandTail(restart);
    std::memset(launcher.restartText, 0, sizeof launcher.restartText);
  }
}

}  // namespace host
