// Framed boxes of glyphset's screens: a window opened at an absolute place, its lines and its title, and
// closed (the covered screen put back) when the box ends. Every output uses absolute positions: the
// whole screen stays the current window between calls.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "foundation/textmode/text_window.h"

struct BoxPlace {
  int x, y, width, height;
  int style;
  std::uint8_t attribute;
  bool shadow;
};

class TextBox {
 public:
  // Opens the box; `lines` go at column 2 from row `firstRow` of the box.
  explicit TextBox(const BoxPlace& place, std::initializer_list<const char*> lines = {}, int firstRow = 1);
  ~TextBox() { close(); }
  TextBox(const TextBox&) = delete;
  TextBox& operator=(const TextBox&) = delete;

  // Blanks the inside and writes new lines.
  void setLines(std::initializer_list<const char*> lines, int firstRow = 1);
  // A text on the top frame, one column in.
  void setTitle(const char* title, std::uint8_t attribute);
  // A text at a place inside the box (box-relative).
  void put(const char* text, int column, int row, std::uint8_t attribute);
  void close();

  const BoxPlace& place() const { return place_; }

 private:
  BoxPlace place_;
  TextWindowHandle saved_;
  bool open_ = false;
};

// The whole screen as the current window.
void useWholeScreen();
// Text at an absolute place.
void putAt(const char* text, int column, int row, std::uint8_t attribute);
