// Text-screen primitives: a current window on the 80 x 25 text screen, character cells written straight
// into video memory, the BIOS cursor (position and shape), window clearing and the display type.
//
// The window keeps left <= right and top <= bottom. Cell output takes window-relative positions and
// drops every cell left of or above the window (a negative position), beyond its right or bottom edge,
// or off the screen, so text that runs past the window's edge is cut there. Reading cells takes absolute
// positions; a cell off the screen reads as 0.
#pragma once

#include <cstdint>

inline constexpr int kDisplayColour = 1;  // video memory at B800h
inline constexpr int kDisplayMono = 2;    // video memory at B000h

struct TextCellAddress {
  std::uint16_t segment;
  std::uint16_t offset;  // row x 160 + column x 2
};

// The current window := the rectangle with its corners sorted.
void setTextWindow(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2);

// One cell at a window-relative position, in the video memory of `displayType`.
void putTextCell(std::uint8_t character, int column, int row, std::uint8_t attribute, int displayType);

// The absolute cell: attribute << 8 | character.
std::uint16_t getTextCellAt(int column, int row, int displayType);

// The BIOS cursor of page 0 at a window-relative position.
void setTextCursorPos(int column, int row);

// 2 when the equipment byte reports 80 x 25 monochrome (bits 4 and 5 set), else 1.
int getDisplayType();

// Clears the current window with attribute 07h, or with `attribute`, through the BIOS scroll service.
void clearTextWindow();
void clearTextWindowAttr(std::uint8_t attribute);

// The BIOS cursor shape: start line << 8 | end line.
std::uint16_t getTextCursorShape();
void setTextCursorShape(std::uint8_t startLine, std::uint8_t endLine);

// Where an absolute cell lies in video memory; no check against the screen size.
TextCellAddress getTextCellAddress(int column, int row, int displayType);
