#include "platform/bios/bios.h"

#include <time.h>

#include <algorithm>

#include "platform/host/machine.h"
#include "platform/host/script.h"

namespace bios {
namespace {

constexpr std::uint16_t kRing = host::kKeyRingSize;

// The BIOS tick rate: 1193182 Hz / 65536, about 18.2 a second.
constexpr std::int64_t kTickNumerator = 1193182;
constexpr std::int64_t kTickDenominator = 65536LL * 1000000000LL;

std::int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool headless(const host::MachineSegment& m) { return m.script.headless != 0; }

bool peekRing(host::BiosArea& b, std::uint16_t* key) {
  std::uint16_t head = b.keyHead.load();
  if (head == b.keyTail.load()) return false;
  if (key) *key = b.keyRing[head].load();
  return true;
}

std::uint16_t popRing(host::BiosArea& b) {
  std::uint16_t head = b.keyHead.load();
  std::uint16_t key = b.keyRing[head].load();
  b.keyHead.store(static_cast<std::uint16_t>((head + 1) % kRing));
  return key;
}

// Nanoseconds from now to the next tick of a window run's clock.
std::int64_t untilNextTick(const host::BiosArea& b) {
  if (b.clockBase == 0) return 0;
  std::int64_t elapsed = monotonicNs() - b.clockBase;
  auto ticks = static_cast<std::int64_t>(static_cast<__int128>(elapsed) * kTickNumerator / kTickDenominator);
  auto next = static_cast<std::int64_t>(static_cast<__int128>(ticks + 1) * kTickDenominator / kTickNumerator);
  return next - elapsed + 1;
}

// Sleeps until the host feeds input or the next tick comes, whichever is first.
void sleepUntilInputOrTick(host::MachineSegment& m, std::uint32_t seen) {
  host::waitForInput(seen, std::max<std::int64_t>(untilNextTick(m.bios), 1000000));
}

// Window runs: telling a program that waits for input from one that checks for a key between pieces of
// work. A run of empty polls that come close together, with no input and nothing drawn between them, is
// a waiting loop, and its last poll sleeps until input or the next tick; then a new run begins, so a
// waiting program makes one short run of polls a tick (its idle work counted in polls still gets done).
// A loop that works between its checks never sleeps.
constexpr int kWaitingPolls = 64;
// 64 polls within 1 ms: about 15 us or less each, where a waiting loop takes about 1 us and a loop that
// prints or draws an object between its checks takes longer.
constexpr std::int64_t kWaitingRunNs = 1000000;

struct IdleWatch {
  std::uint32_t serial = 0, frames = 0;
  int polls = 0;
  std::int64_t runStart = 0;
};
IdleWatch idle;

void idleAfterEmptyPoll(host::MachineSegment& m) {
  const std::uint32_t serial = m.inputSerial.load();
  const std::int64_t now = monotonicNs();
  if (serial != idle.serial || m.frameCount != idle.frames) {
    idle = {serial, m.frameCount, 1, now};
    return;
  }
  if (++idle.polls < kWaitingPolls) return;
  if (now - idle.runStart <= kWaitingRunNs) sleepUntilInputOrTick(m, serial);
  idle = {serial, m.frameCount, 0, monotonicNs()};
}

// Blocks until the ring holds a key: headless runs pull from the script (the watchdog ends a wait that
// never ends), window runs sleep until the host feeds input or the next tick.
void waitForRing(host::MachineSegment& m) {
  for (;;) {
    const std::uint32_t serial = m.inputSerial.load();
    if (keyWaiting()) return;
    if (!headless(m)) sleepUntilInputOrTick(m, serial);
  }
}

}  // namespace

bool keyWaiting(std::uint16_t* key) {
  host::MachineSegment* m = host::machine();
  if (!m) return false;
  if (peekRing(m->bios, key)) return true;
  if (!headless(*m)) {
    idleAfterEmptyPoll(*m);
    return peekRing(m->bios, key);
  }
  if (!host::scriptPull()) advanceVirtualClock(kClockUnitsPerEmptyPoll);
  return peekRing(m->bios, key);
}

std::uint16_t waitKey() {
  host::MachineSegment* m = host::machine();
  if (!m) return 0;
  waitForRing(*m);
  return popRing(m->bios);
}

std::uint8_t shiftFlags() {
  host::MachineSegment* m = host::machine();
  return m ? m->bios.shiftFlags.load() : 0;
}

bool stuffKey(std::uint16_t key) {
  host::MachineSegment* m = host::machine();
  if (!m) return false;
  host::BiosArea& b = m->bios;
  std::uint16_t tail = b.keyTail.load();
  auto next = static_cast<std::uint16_t>((tail + 1) % kRing);
  if (next == b.keyHead.load()) return false;
  b.keyRing[tail].store(key);
  b.keyTail.store(next);
  host::signalInput();
  return true;
}

std::uint8_t dosReadKey() {
  host::MachineSegment* m = host::machine();
  if (!m) return 0;
  host::BiosArea& b = m->bios;
  if (b.dosPendingScan) {
    auto scan = static_cast<std::uint8_t>(b.dosPendingScan & 0xFF);
    b.dosPendingScan = 0;
    return scan;
  }
  std::uint16_t key = waitKey();
  auto ascii = static_cast<std::uint8_t>(key & 0xFF);
  if (ascii == 0) b.dosPendingScan = static_cast<std::uint16_t>(0x100 | key >> 8);
  return ascii;
}

void flushKeyboard() {
  host::MachineSegment* m = host::machine();
  if (!m) return;
  m->bios.keyTail.store(m->bios.keyHead.load());
}

std::uint32_t readTicks() {
  host::MachineSegment* m = host::machine();
  if (!m) return 0;
  host::BiosArea& b = m->bios;
  if (headless(*m)) {
    advanceVirtualClock(kClockUnitsPerRead);
    return b.ticks.load();
  }
  if (b.clockBase == 0) b.clockBase = monotonicNs();
  std::int64_t elapsed = monotonicNs() - b.clockBase;
  auto ticks = static_cast<std::uint32_t>(static_cast<__int128>(elapsed) * kTickNumerator / kTickDenominator);
  b.ticks.store(ticks);
  return ticks;
}

void advanceVirtualClock(std::uint64_t units) {
  host::MachineSegment* m = host::machine();
  if (!m) return;
  m->bios.virtualClock += units;
  m->bios.ticks.store(static_cast<std::uint32_t>(m->bios.virtualClock / kClockUnitsPerTick));
}

std::uint8_t videoModeByte() {
  host::MachineSegment* m = host::machine();
  return m ? m->bios.videoModeByte : 0;
}

void setVideoModeByte(std::uint8_t mode) {
  if (host::MachineSegment* m = host::machine()) m->bios.videoModeByte = mode;
}

std::uint16_t equipmentWord() {
  host::MachineSegment* m = host::machine();
  return m ? m->bios.equipment : 0;
}

std::uint8_t modelByte() {
  host::MachineSegment* m = host::machine();
  return m ? m->bios.modelByte : 0;
}

void beep() {
  if (host::MachineSegment* m = host::machine()) ++m->bios.beeps;
}

std::uint32_t beepCount() {
  host::MachineSegment* m = host::machine();
  return m ? m->bios.beeps : 0;
}

void setShiftFlags(std::uint8_t flags) {
  host::MachineSegment* m = host::machine();
  if (!m || m->bios.shiftFlags.exchange(flags) == flags) return;
  host::signalInput();
}

}  // namespace bios
