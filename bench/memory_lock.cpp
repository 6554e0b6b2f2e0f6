// links: ik_memory
// Lock and unlock: a conventional block, and expanded blocks whose pages must be mapped into the frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/memory/memory_manager.h"
#include "platform/memory/machine_memory.h"

namespace {

void startMachine() {
  memory::MachineMemory machine = memory::machineMemoryFromEnvironment();
  machine.conventionalKB = 256;
  machine.emsKB = 1024;
  machine.faultUnmappedSlots = false;
  memory::setMachineMemory(machine);
  const char* argv[] = {"/opt/inkstead/IK.LYT"};
  globalParseSwitches(1, argv);
  globalInit();
}

void LockUnlockConventional(benchmark::State& state) {
  startMachine();
  const Handle h = globalAlloc(kMemCon, 1024);
  for (auto _ : state) {
    benchmark::DoNotOptimize(globalLock(h));
    globalUnlock(h);
  }
  globalShutdown();
}
BENCHMARK(LockUnlockConventional);

// Two blocks in different pages, locked in turn: each keeps the slot that still shows its page.
void LockUnlockExpandedAlternating(benchmark::State& state) {
  startMachine();
  const Handle first = globalAlloc(kMemExp, 8000);
  globalAlloc(kMemExp, 16384);
  const Handle second = globalAlloc(kMemExp, 8000);
  bool turn = false;
  for (auto _ : state) {
    const Handle h = turn ? first : second;
    benchmark::DoNotOptimize(globalLock(h));
    globalUnlock(h);
    turn = !turn;
  }
  globalShutdown();
}
BENCHMARK(LockUnlockExpandedAlternating);

// Blocks of one, two or three pages, one more of them than the four slots hold, locked in turn: every
// lock maps the block's pages into the frame (one remap for the run of slots).
void LockUnlockExpandedRemappingEveryTime(benchmark::State& state) {
  startMachine();
  const auto pages = static_cast<std::uint32_t>(state.range(0));
  const std::uint32_t count = 4 / pages + 1;
  std::vector<Handle> blocks;
  for (std::uint32_t i = 0; i < count; ++i) {
    blocks.push_back(globalAlloc(kMemExp, (pages - 1) * 16384 + 8000));
    globalAlloc(kMemExp, 8384);
  }
  std::uint32_t turn = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(globalLock(blocks[turn]));
    globalUnlock(blocks[turn]);
    turn = (turn + 1) % count;
  }
  globalShutdown();
}
BENCHMARK(LockUnlockExpandedRemappingEveryTime)->Arg(1)->Arg(2)->Arg(3);

void LockUnlockExpandedSamePage(benchmark::State& state) {
  startMachine();
  const Handle h = globalAlloc(kMemExp, 8000);
  for (auto _ : state) {
    benchmark::DoNotOptimize(globalLock(h));
    globalUnlock(h);
  }
  globalShutdown();
}
BENCHMARK(LockUnlockExpandedSamePage);

}  // namespace

BENCHMARK_MAIN();
