// The Choose Font dialog's rules for its style boxes and sizes.
#include <cstdlib>

#include "editor/commands/type/font_dialog.h"

// Keeps the style boxes consistent after a click, converts them to and from a style word through
// kFontStyleBits, and finds a size's position in a font's list.
void drawAttributeChecks(bool checked[8], int n) {
  if (n == 0 && checked[0]) {
    for (int k = 1; k < 8; ++k) checked[k] = false;
  } else if (n != 0 && checked[n]) {
    checked[0] = false;
  }
  if (n == 6 && checked[6]) checked[7] = false;
  if (n == 7 && checked[7]) checked[6] = false;
  bool any = false;
  for (int k = 0; k < 8; ++k) any = any || checked[k];
  if (!any) checked[0] = true;
}

void checksFromStyle(bool checked[8], std::uint16_t style) {
  for (int n = 0; n < 8; ++n) checked[n] = false;
  // The top bit is masked off first: 0x8000 checks Normal, while 0x8004 checks box 4 alone.
  if ((style & 0x7FFF) == 0) {
    checked[0] = true;
    return;
  }
  for (int n = 1; n < 8; ++n) checked[n] = (style & kFontStyleBits[n]) != 0;
}

std::uint16_t styleFromChecks(const bool checked[8]) {
  if (checked[0]) return 0;
  std::uint16_t style = 0;
  for (int n = 1; n < 8; ++n)
    if (checked[n]) style = static_cast<std::uint16_t>(style | kFontStyleBits[n]);
  return style;
}

int sizeValueOf(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// Takes the first match in list order, so sizes must ascend: with 8, 10, 12, asking for 11 gives
// index 2. An empty list also gives 0, which is then no valid index.
int nearestSize(const FontEntry& font, int points) {
  for (std::size_t n = 0; n < font.sizes.size(); ++n)
    if (sizeValueOf(font.sizes[n]) >= points) return static_cast<int>(n);
  return font.sizes.empty() ? 0 : static_cast<int>(font.sizes.size()) - 1;
}
