// links: ik_memory
// Lock and unlock: a conventional block, and expanded blocks whose pages must be mapped into the frame.
#include <benchmark/benchmark.h>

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

// Five blocks in five pages, locked in turn: with four slots every lock maps a page into the frame.
void LockUnlockExpandedRemappingEveryTime(benchmark::State& state) {
  startMachine();
  Handle blocks[5];
  for (Handle& h : blocks) {
    h = globalAlloc(kMemExp, 8000);
    globalAlloc(kMemExp, 8384);
  }
  int turn = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(globalLock(blocks[turn]));
    globalUnlock(blocks[turn]);
    turn = (turn + 1) % 5;
  }
  globalShutdown();
}
BENCHMARK(LockUnlockExpandedRemappingEveryTime);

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
