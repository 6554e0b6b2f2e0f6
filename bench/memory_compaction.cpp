// links: ik_memory
// One compaction of 1000 scattered conventional blocks: every other one free, so each used block slides
// down and each free one merges. Laying the blocks out costs far more than compacting them (1000
// allocations against one pass), and a compacted pool has nothing left to compact, so each run of the
// benchmark lays the pool out once, outside the timed loop, and times one compaction; the repetitions
// give the spread.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/memory/memory_manager.h"
#include "platform/memory/machine_memory.h"

namespace {

// A machine with 512 KB of conventional memory and nothing else, set once: setting it again would give
// the pool fresh pages, and each run would time their first touch.
bool setUpMachine() {
  memory::MachineMemory machine = memory::machineMemoryFromEnvironment();
  machine.conventionalKB = 512;
  machine.emsKB = 0;
  machine.xmsDriver = false;
  machine.extendedKB = 0;
  machine.diskFree = 0;
  memory::setMachineMemory(machine);
  const char* argv[] = {"/opt/inkstead/IK.LYT"};
  globalParseSwitches(1, argv);
  return true;
}

void layOutScatteredBlocks() {
  [[maybe_unused]] static const bool machineSet = setUpMachine();
  globalInit();
  std::vector<Handle> blocks;
  for (int i = 0; i < 1000; ++i) blocks.push_back(globalAlloc(0, 256));
  globalDeferCompaction(1);
  for (int i = 0; i < 1000; i += 2) globalFree(blocks[i]);
  globalDeferCompaction(0);
}

void CompactThousandScatteredBlocks(benchmark::State& state) {
  layOutScatteredBlocks();
  for (auto _ : state) globalCompact(4096, kMemCon);
  globalShutdown();
}
BENCHMARK(CompactThousandScatteredBlocks)->Unit(benchmark::kMicrosecond)->Iterations(1)->Repetitions(200)->ReportAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
