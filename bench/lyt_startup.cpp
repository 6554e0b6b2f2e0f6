// links:
// The layout editor under the machine host, headless, as a user starts it: the whole run from the
// host's start through the editor's start-up to its first screen and File Exit; and one pass of the
// editor's main loop with no input, measured as the extra time of 20000 empty polls.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run_in_folder.h"

namespace {

// The program folder: IK_PROGRAM_DIR, else bin beside bench.
std::string programDir() {
  if (const char* dir = std::getenv("IK_PROGRAM_DIR")) return dir;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin").string();
}

// One run of the editor on a script that polls `idle` times with no input before Exit; false on failure.
bool runEditor(const std::string& folder, int idle) {
  {
    std::ofstream script(folder + "/script.txt");
    if (idle > 0) script << "idle " << idle << "\n";
    script << "alt\nkey F\nidle 5\nkey x\nexpect-exit 0\n";
  }
  return runInFolder(folder, {programDir() + "/inkstead", "--headless", "--script", "script.txt"}) == 0;
}

struct Scratch {
  std::string path;
  Scratch() {
    char folder[] = "/tmp/ik-bench-XXXXXX";
    if (mkdtemp(folder)) path = folder;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

void BM_StartUpToFirstScreenAndExit(benchmark::State& state) {
  Scratch scratch;
  for (auto _ : state) {
    if (!runEditor(scratch.path, 0)) {
      state.SkipWithError("the editor did not run");
      break;
    }
  }
}
BENCHMARK(BM_StartUpToFirstScreenAndExit)->Unit(benchmark::kMillisecond);

// The time per pass is the difference to the run without idle polls, divided by the polls.
void BM_MainLoopPassWithNoInput(benchmark::State& state) {
  constexpr int kPolls = 20000;
  Scratch scratch;
  for (auto _ : state) {
    if (!runEditor(scratch.path, kPolls)) {
      state.SkipWithError("the editor did not run");
      break;
    }
  }
  state.counters["polls"] = kPolls;
}
BENCHMARK(BM_MainLoopPassWithNoInput)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
