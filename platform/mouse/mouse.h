// The mouse driver (INT 33h) over the shared machine segment's MouseArea.
//
// Programs call the driver functions below; the host's window and the headless script move the pointer
// and press the buttons through the host-side functions at the end. Positions are screen pixels, clamped
// to the screen of the display profile. The pointer is shown while the hide level is 0; each hide adds 1
// and each show takes 1 away (not below 0), as the driver counts them. Without a mouse
// (MouseArea.present 0) the driver functions report nothing and change nothing.
#pragma once

#include <cstdint>

namespace mouse {

inline constexpr std::uint16_t kLeftButton = 0x01;
inline constexpr std::uint16_t kRightButton = 0x02;

struct ResetResult {
  std::uint16_t status;   // FFFFh: driver installed; 0: no mouse
  std::uint16_t buttons;  // number of buttons
};

struct PointerState {
  std::uint16_t buttons;  // bit 0 left, bit 1 right
  std::int16_t x, y;
};

struct ButtonRecord {
  std::uint16_t buttons;  // button status now
  std::uint16_t count;    // presses (or releases) since the last query; cleared by the query
  std::int16_t x, y;      // position of the last press (or release)
};

struct Motion {
  std::int16_t x, y;      // motion since the last query, in pixels; cleared by the query
};

// True when the machine has a mouse driver.
bool driverPresent();

// Function 0: resets the driver: pointer hidden (level 1) at the centre of the screen, the default arrow
// with hot spot (0, 0), counters cleared.
ResetResult resetDriver();

// Functions 1 and 2.
void showPointer();
void hidePointer();

// Function 3. The driver keeps every button change the host has made since the last call: each call reports
// the oldest one not yet reported, with the position it was made at, so a press and release that both come
// between two calls are still seen as two states; with none owed, the buttons and the pointer as they are.
PointerState pointerState();

// Function 4.
void setPointerPosition(int x, int y);

// Functions 5 and 6 for `button` 0 (left); other buttons report the status only.
ButtonRecord pressInfo(int button);
ButtonRecord releaseInfo(int button);

// Function 9: 16 words of screen mask, then 16 words of cursor mask, and the hot spot.
void setPointerShape(const std::uint16_t masks[32], int hotX, int hotY);

// Function 0Bh.
Motion motionCounters();

// The wheel: notches turned since the last query, towards the user positive; cleared by the query.
int wheelCounter();

// Host side: the user moves the pointer or presses and releases a button (kLeftButton, kRightButton).
void movePointer(int x, int y);
void pressButton(std::uint16_t button);
void releaseButton(std::uint16_t button);
void turnWheel(int notches);

}  // namespace mouse
