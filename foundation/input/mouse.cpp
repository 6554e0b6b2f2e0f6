// The mouse: presence, reset, pointer, button events and shape, over the machine's mouse driver.
#include "foundation/input/devices.h"
#include "platform/bios/bios.h"
#include "platform/mouse/mouse.h"

namespace {

bool leftButtonDown = false;  // remembered between getMouseEvent calls

void fillFrom(MouseState* state, const mouse::ButtonRecord& record) {
  state->code = record.buttons;
  state->x = record.x;
  state->y = record.y;
}

}  // namespace

int isMousePresent() { return mouse::driverPresent() ? 1 : 0; }

// The mouse driver works out the pointer's screen from the BIOS mode byte; display mode 8 has to be
// announced to it as mode 6.
int mouseDriverReset(int displayMode) {
  if (displayMode == 8) bios::setVideoModeByte(6);
  return mouse::resetDriver().status;
}

void showMouse() { mouse::showPointer(); }
void hideMouse() { mouse::hidePointer(); }

int mouseMoved() {
  const mouse::Motion motion = mouse::motionCounters();
  return motion.x != 0 || motion.y != 0;
}

int mouseWheel() { return mouse::wheelCounter(); }

void getMouseEvent(MouseState* state) {
  if (!mouse::driverPresent()) {
    state->code = kMouseNone;
    return;
  }
  const mouse::PointerState pointer = mouse::pointerState();
  if (pointer.buttons & mouse::kLeftButton) {
    leftButtonDown = true;
    state->code = kMouseDown;
  } else if (leftButtonDown) {
    leftButtonDown = false;
    state->code = kMouseReleased;
  } else {
    state->code = kMouseNone;
  }
  state->x = pointer.x;
  state->y = pointer.y;
}

void resetMouseButton() { leftButtonDown = false; }

void getButtonPress(MouseState* state) { fillFrom(state, mouse::pressInfo(0)); }
void getButtonRelease(MouseState* state) { fillFrom(state, mouse::releaseInfo(0)); }

void setMousePosition(int x, int y) { mouse::setPointerPosition(x, y); }

void setMouseShape(const std::uint8_t* masks, int hotX, int hotY) {
  std::uint16_t words[32];
  for (int i = 0; i < 32; ++i) words[i] = static_cast<std::uint16_t>(masks[2 * i] | masks[2 * i + 1] << 8);
  mouse::setPointerShape(words, hotX, hotY);
}
