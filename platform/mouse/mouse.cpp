#include "platform/mouse/mouse.h"

#include <algorithm>

#include "platform/host/machine.h"

namespace mouse {
namespace {

// The driver's default pointer: an arrow with its tip at the hot spot (0, 0).
constexpr std::uint16_t kArrow[32] = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
    0x003F, 0x001F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC3F,
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};

host::MachineSegment* driver() {
  host::MachineSegment* m = host::machine();
  return m && m->mouse.present ? m : nullptr;
}

std::int16_t clampTo(int value, int limit) {
  return static_cast<std::int16_t>(std::clamp(value, 0, std::max(limit - 1, 0)));
}

void placePointer(host::MachineSegment& m, int x, int y) {
  m.mouse.x.store(clampTo(x, m.profile.width));
  m.mouse.y.store(clampTo(y, m.profile.height));
}

constexpr std::uint16_t kRing = host::kButtonRingSize;

// The buttons as they are now, at the pointer's place, appended to the transitions not yet reported.
void queueTransition(host::MouseArea& a) {
  std::uint16_t tail = a.transitionTail.load();
  auto next = static_cast<std::uint16_t>((tail + 1) % kRing);
  if (next == a.transitionHead.load()) return;
  a.transitions[tail].store(a.buttons.load() | std::uint64_t(std::uint16_t(a.x.load())) << 16 |
                            std::uint64_t(std::uint16_t(a.y.load())) << 32);
  a.transitionTail.store(next);
}

// The oldest transition not yet reported, taken from the ring; false when there is none.
bool takeTransition(host::MouseArea& a, PointerState& state) {
  std::uint16_t head = a.transitionHead.load();
  if (head == a.transitionTail.load()) return false;
  std::uint64_t t = a.transitions[head].load();
  a.transitionHead.store(static_cast<std::uint16_t>((head + 1) % kRing));
  state = {static_cast<std::uint16_t>(t), static_cast<std::int16_t>(t >> 16), static_cast<std::int16_t>(t >> 32)};
  return true;
}

}  // namespace

bool driverPresent() { return driver() != nullptr; }

ResetResult resetDriver() {
  host::MachineSegment* m = driver();
  if (!m) return {0, 0};
  host::MouseArea& a = m->mouse;
  placePointer(*m, m->profile.width / 2, m->profile.height / 2);
  a.hideLevel = 1;
  a.pressCount.store(0);
  a.releaseCount.store(0);
  a.pressX.store(0);
  a.pressY.store(0);
  a.releaseX.store(0);
  a.releaseY.store(0);
  a.motionX.store(0);
  a.motionY.store(0);
  a.wheel.store(0);
  a.transitionHead.store(a.transitionTail.load());
  std::copy(std::begin(kArrow), std::end(kArrow), a.shape);
  a.hotX = 0;
  a.hotY = 0;
  return {0xFFFF, 2};
}

void showPointer() {
  if (host::MachineSegment* m = driver())
    if (m->mouse.hideLevel > 0) --m->mouse.hideLevel;
}

void hidePointer() {
  if (host::MachineSegment* m = driver()) ++m->mouse.hideLevel;
}

PointerState pointerState() {
  host::MachineSegment* m = driver();
  if (!m) return {0, 0, 0};
  PointerState state;
  if (takeTransition(m->mouse, state)) return state;
  return {m->mouse.buttons.load(), m->mouse.x.load(), m->mouse.y.load()};
}

void setPointerPosition(int x, int y) {
  if (host::MachineSegment* m = driver()) placePointer(*m, x, y);
}

ButtonRecord pressInfo(int button) {
  host::MachineSegment* m = driver();
  if (!m) return {0, 0, 0, 0};
  host::MouseArea& a = m->mouse;
  if (button != 0) return {a.buttons.load(), 0, 0, 0};
  return {a.buttons.load(), a.pressCount.exchange(0), a.pressX.load(), a.pressY.load()};
}

ButtonRecord releaseInfo(int button) {
  host::MachineSegment* m = driver();
  if (!m) return {0, 0, 0, 0};
  host::MouseArea& a = m->mouse;
  if (button != 0) return {a.buttons.load(), 0, 0, 0};
  return {a.buttons.load(), a.releaseCount.exchange(0), a.releaseX.load(), a.releaseY.load()};
}

void setPointerShape(const std::uint16_t masks[32], int hotX, int hotY) {
  host::MachineSegment* m = driver();
  if (!m) return;
  std::copy(masks, masks + 32, m->mouse.shape);
  m->mouse.hotX = static_cast<std::int16_t>(hotX);
  m->mouse.hotY = static_cast<std::int16_t>(hotY);
}

Motion motionCounters() {
  host::MachineSegment* m = driver();
  if (!m) return {0, 0};
  return {m->mouse.motionX.exchange(0), m->mouse.motionY.exchange(0)};
}

int wheelCounter() {
  host::MachineSegment* m = driver();
  return m ? m->mouse.wheel.exchange(0) : 0;
}

void turnWheel(int notches) {
  host::MachineSegment* m = host::machine();
  if (!m || notches == 0) return;
  m->mouse.wheel.fetch_add(static_cast<std::int16_t>(std::clamp(notches, -100, 100)));
  host::signalInput();
}

void movePointer(int x, int y) {
  host::MachineSegment* m = host::machine();
  if (!m) return;
  host::MouseArea& a = m->mouse;
  std::int16_t oldX = a.x.load(), oldY = a.y.load();
  placePointer(*m, x, y);
  a.motionX.fetch_add(static_cast<std::int16_t>(a.x.load() - oldX));
  a.motionY.fetch_add(static_cast<std::int16_t>(a.y.load() - oldY));
  host::signalInput();
}

void pressButton(std::uint16_t button) {
  host::MachineSegment* m = host::machine();
  if (!m) return;
  host::MouseArea& a = m->mouse;
  if (a.buttons.fetch_or(button) & button) return;
  queueTransition(a);
  host::signalInput();
  if (button != kLeftButton) return;
  a.pressX.store(a.x.load());
  a.pressY.store(a.y.load());
  a.pressCount.fetch_add(1);
}

void releaseButton(std::uint16_t button) {
  host::MachineSegment* m = host::machine();
  if (!m) return;
  host::MouseArea& a = m->mouse;
  if (!(a.buttons.fetch_and(static_cast<std::uint16_t>(~button)) & button)) return;
  queueTransition(a);
  host::signalInput();
  if (button != kLeftButton) return;
  a.releaseX.store(a.x.load());
  a.releaseY.store(a.y.load());
  a.releaseCount.fetch_add(1);
}

}  // namespace mouse
