// Keyboard, mouse and timer: the lowest layer of input, over the machine's BIOS and mouse driver.
//
// Key codes: an ASCII character as its code (1..255); an extended key as its scan code x 256. Shift
// state: 1 right Shift, 2 left Shift, 4 Ctrl, 8 Alt. Ticks: 18.2 per second, 32-bit.
//
// getMouseEvent reports code 2 at every call while the left button is held and code 4 exactly once when
// it has been released (unless resetMouseButton forgot the press in between); 0 otherwise.
// Without a mouse driver every mouse query reports nothing and changes nothing.
#pragma once

#include <cstdint>

struct MouseState {
  std::uint16_t code = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;
};

// A clickable rectangle in screen pixels, bounds inclusive; the first pair is vertical.
struct HitRegion {
  std::uint16_t flags;  // bit 0: enabled
  std::int16_t y1, y2, x1, x2;
};

inline constexpr int kMouseNone = 0;
inline constexpr int kMouseDown = 2;
inline constexpr int kMouseReleased = 4;

// Keyboard.
int readKey();  // the waiting key's code, or 0 at once when none waits
int getShiftState();
void flushKeyboard();

// Mouse.
int isMousePresent();
int mouseDriverReset(int displayMode);  // the driver's status word
void showMouse();
void hideMouse();
int mouseMoved();
// Notches of the mouse wheel turned since the last call, towards the user positive (0 without a wheel).
int mouseWheel();
void getMouseEvent(MouseState* state);
void resetMouseButton();
void getButtonPress(MouseState* state);
void getButtonRelease(MouseState* state);
void setMousePosition(int x, int y);
// `masks`: 64 bytes, 16 little-endian words of screen mask, then 16 of cursor mask.
void setMouseShape(const std::uint8_t* masks, int hotX, int hotY);

// Machine and time.
std::uint8_t getMachineModel();
void getTicks(std::uint32_t* ticks);

// 1 when the region is enabled (flags not 0) and holds the point, bounds inclusive.
int pointInRect(int y, int x, const HitRegion* region);
