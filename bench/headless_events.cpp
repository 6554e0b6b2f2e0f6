// links: ik_probe ik_host_runtime ik_bios ik_mouse ik_video ik_machine
// 10000 scripted events (6000 keys, 2000 clicks of a press and a release each) through ikprobe's echo
// loop, in process: parsing the script, pulling each event, drawing each echo line.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/machine.h"
#include "platform/host/script.h"
#include "tests/probe/probe.h"

namespace {

void BM_HeadlessEvents(benchmark::State& state) {
  char folder[] = "/tmp/ik-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("cannot make a scratch folder");
    return;
  }
  std::string path = std::string(folder) + "/events.txt";
  {
    std::ofstream script(path);
    for (int i = 0; i < 2000; ++i) script << "type \"abc\"\nclick " << (i % 600) + 20 << " " << (i % 400) + 40 << "\n";
    script << "key Esc\n";
  }
  std::size_t lines = 0;
  for (auto _ : state) {
    std::string error;
    int fd = host::createMachine({}, error);
    if (fd < 0 || !host::startScript(path, folder, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    lines = probe::runEcho().size();
    host::detachMachine();
    close(fd);
  }
  state.counters["events"] = static_cast<double>(lines);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HeadlessEvents)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
