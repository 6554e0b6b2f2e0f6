// links: ik_memory
// One compaction of 1000 scattered conventional blocks: every other one free, so each used block slides
// down and each free one merges.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/memory/memory_manager.h"
#include "platform/memory/machine_memory.h"

namespace {

void CompactThousandScatteredBlocks(benchmark::State& state) {
  memory::MachineMemory machine = memory::machineMemoryFromEnvironment();
  machine.conventionalKB = 512;
  machine.emsKB = 0;
  machine.xmsDriver = false;
  machine.extendedKB = 0;
  machine.diskFree = 0;
  memory::setMachineMemory(machine);
  const char* argv[] = {"/opt/inkstead/IK.LYT"};
  globalParseSwitches(1, argv);
  for (auto _ : state) {
    state.PauseTiming();
    globalInit();
    std::vector<Handle> blocks;
    for (int i = 0; i < 1000; ++i) blocks.push_back(globalAlloc(0, 256));
    globalDeferCompaction(1);
    for (int i = 0; i < 1000; i += 2) globalFree(blocks[i]);
    globalDeferCompaction(0);
    state.ResumeTiming();
    globalCompact(4096, kMemCon);
  }
  globalShutdown();
}
BENCHMARK(CompactThousandScatteredBlocks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
