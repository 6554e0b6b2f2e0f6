// inkstead: the machine host. It makes the machine segment (the PC with its BIOS, mouse driver, resident
// video driver and launcher), maps the DOS drives, and runs the program chain in a window or, with a
// script, headless.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/paths.h"
#include "platform/host/chain.h"
#include "platform/host/exit_codes.h"
#include "platform/host/launcher.h"
#include "platform/host/machine.h"
#include "platform/host/options.h"
#include "platform/host/script.h"
#include "platform/host/window.h"

extern char** environ;

namespace host {
namespace {

volatile sig_atomic_t interrupted = 0;

void onSignal(int signal) { interrupted = signal; }

void say(const std::string& text) { std::fprintf(stderr, "inkstead: %s\n", text.c_str()); }

std::string currentFolder() {
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

std::string absolute(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

// The folder of this executable: every program and data file of the system lies there.
std::string programFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

// The session's temporary folder, drive T:, removed with everything in it when the session ends.
struct SessionFolder {
  std::string path;
  ~SessionFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// A session that ends with a program killed by a signal, or with a program that could not be started,
// may leave unsaved work behind in T: (the layout editor's working copy): the folder then stays, when it
// holds anything, and the host says where it is.
void keepUnfinishedWork(SessionFolder& folder) {
  std::error_code ec;
  if (folder.path.empty() || std::filesystem::is_empty(folder.path, ec) || ec) return;
  say("the session's temporary folder " + folder.path + " is kept: it holds the files of the unfinished session");
  folder.path.clear();
}

bool makeSessionFolder(SessionFolder& folder) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/inkstead-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) return false;
  folder.path = name.data();
  return true;
}

// The environment of every program: ours, then the rest of the host's without the names we set.
std::vector<std::string> childEnvironment(int machineFd) {
  std::vector<std::string> env;
  env.push_back(std::string(kMachineFdVariable) + "=" + std::to_string(machineFd));
  for (std::string& drive : dos::driveEnvironment()) env.push_back(std::move(drive));
  env.push_back("TMP=T:\\");
  for (char** e = environ; *e; ++e) {
    std::string_view entry = *e;
    if (entry.starts_with("IK_DRIVE_") || entry.starts_with("TMP=") ||
        entry.starts_with(std::string(kMachineFdVariable) + "="))
      continue;
    env.emplace_back(entry);
  }
  return env;
}

bool mapDrives(const HostOptions& options, const std::string& programDir, const std::string& tempDir) {
  dos::initDrives();
  bool good = dos::mapDrive(2, currentFolder()) && dos::mapDrive('P' - 'A', programDir) &&
              dos::mapDrive('T' - 'A', tempDir);
  if (!good) {
    say("cannot map the drives C:, P: and T:");
    return false;
  }
  for (const auto& [letter, folder] : options.drives) {
    if (dos::mapDrive(letter - 'A', absolute(folder))) continue;
    say(std::string("cannot map drive ") + letter + ": to " + folder + ": not a folder");
    return false;
  }
  return true;
}

// Ends a scripted program that has stopped polling: no script step, poll or tick read for the timeout.
class ProgressWatch {
 public:
  explicit ProgressWatch(int timeoutSeconds) : timeout_(std::chrono::seconds(timeoutSeconds)) {}
  int check() {
    const MachineSegment& m = *machine();
    Progress now{m.script.nextLine, m.script.idlePolls, m.script.emptyPolls, m.script.events, m.bios.ticks};
    auto clock = std::chrono::steady_clock::now();
    if (now != last_) {
      last_ = now;
      since_ = clock;
      return 0;
    }
    if (clock - since_ < timeout_) return 0;
    say("the program stopped polling for " + std::to_string(timeout_.count()) + " seconds (script line " +
        std::to_string(scriptCurrentLine()) + "): ended by the watchdog");
    since_ = clock;
    return kExitWatchdog;
  }
  void restart() { since_ = std::chrono::steady_clock::now(); }

 private:
  struct Progress {
    std::uint32_t nextLine, idlePolls;
    std::uint64_t emptyPolls, events;
    std::uint32_t ticks;
    bool operator==(const Progress&) const = default;
  };
  std::chrono::seconds timeout_;
  Progress last_{};
  std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
};

int run(int argc, char** argv) {
  HostOptions options;
  std::string error;
  if (!parseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "inkstead: %s\n%s", error.c_str(), usageText());
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(usageText(), stdout);
    return 0;
  }
  const bool scripted = !options.scriptPath.empty();
  if (scripted) {
    Script script;
    if (!loadScript(options.scriptPath, script, error)) {
      say(error);
      return kExitScriptError;
    }
  }

  std::unique_ptr<Window> window;
  if (!options.headless) {
    window = Window::open(options.machine.profile, options.scale, error);
    if (!window && !scripted) {
      say(error + "; give a script with --headless --script FILE to run without a window");
      return kExitUsage;
    }
    if (!window) say(error + ": the script runs without a window");
  }

  std::string programDir = programFolder();
  std::string firstPath = programDir + "/" + options.program;
  if (programDir.empty() || access(firstPath.c_str(), X_OK) != 0) {
    say("no program " + options.program + " in the program folder " + programDir);
    return kExitMachineError;
  }

  int machineFd = createMachine(options.machine, error);
  if (machineFd < 0) {
    say(error);
    return kExitMachineError;
  }
  SessionFolder temp;
  if (!makeSessionFolder(temp)) {
    say(std::string("cannot make the session's temporary folder: ") + std::strerror(errno));
    return kExitMachineError;
  }
  if (!mapDrives(options, programDir, temp.path)) return kExitUsage;
  fillLauncherRecord(currentFolder());
  launcher::launcherCall(launcher::LauncherFunction::ClearMonitor);

  if (scripted) {
    std::string outputDir = absolute(options.outputDir.empty() ? currentFolder() : options.outputDir);
    if (!startScript(absolute(options.scriptPath), outputDir, error)) {
      say(error);
      return kExitScriptError;
    }
  }

  ChainSetup setup;
  setup.programDir = programDir;
  std::string dosName = dos::dosNameOf(options.program);  // "" for a name DOS could not write
  setup.firstProgram = {firstPath, "P:\\" + (dosName.empty() ? options.program : dosName)};
  setup.firstArguments = options.programArguments;
  setup.environment = childEnvironment(machineFd);

  for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, onSignal);
  ProgressWatch watch(options.timeoutSeconds);
  bool windowClosed = false;
  ChainHooks hooks;
  hooks.whileRunning = [&]() -> int {
    if (interrupted) {
      say(std::string("interrupted by ") + strsignal(interrupted));
      return kExitProgramKilled;
    }
    if (window && !window->service(!scripted)) {
      say("the window was closed");
      windowClosed = true;
      return kExitProgramKilled;
    }
    return scripted ? watch.check() : 0;
  };
  if (scripted) {
    hooks.afterProgram = [&](int exitCode) {
      watch.restart();
      return scriptCheckExit(exitCode);
    };
  }
  int code = runChain(setup, hooks);
  if (!windowClosed && (code == kExitProgramKilled || code == kExitMachineError)) keepUnfinishedWork(temp);
  if (windowClosed) return 0;
  bool hostCode = code >= kExitScriptError && code <= kExitProgramKilled;
  if (scripted && !hostCode) {
    if (int finish = scriptFinish()) return finish;
  }
  return code;
}

}  // namespace
}  // namespace host

int main(int argc, char** argv) { return host::run(argc, argv); }
