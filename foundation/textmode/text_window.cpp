// Output, saved rectangles, frames, windows and key reading.
#include <algorithm>
#include <new>

#include "foundation/textmode/console.h"
#include "foundation/textmode/text_window.h"

namespace {

int displayType = kDisplayColour;

}  // namespace

void detectTextDisplay() { displayType = getDisplayType(); }

void initTextScreen() {
  setTextWindow(0, 0, 79, 24);
  detectTextDisplay();
}

int textDisplayType() { return displayType; }

void putTextChar(std::uint8_t character, int column, int row, std::uint8_t attribute) {
  putTextCell(character, column, row, attribute, displayType);
}

void putTextStringMode(const char* text, int column, int row, std::uint8_t attribute, int type) {
  if (!text) return;
  for (int i = 0; text[i]; ++i) putTextCell(static_cast<std::uint8_t>(text[i]), column + i, row, attribute, type);
}

void putTextString(const char* text, int column, int row, std::uint8_t attribute) {
  putTextStringMode(text, column, row, attribute, displayType);
}

void putTextField(int column, int row, int width, std::uint8_t attribute, const char* text, int type) {
  bool ended = text == nullptr;
  for (int i = 0; i < width; ++i) {
    if (!ended && text[i] == 0) ended = true;
    const auto character = static_cast<std::uint8_t>(ended ? ' ' : text[i]);
    putTextCell(character, column + i, row, attribute, type);
  }
}

std::uint16_t getTextCell(int column, int row) { return getTextCellAt(column, row, displayType); }

void readTextRect(int x1, int y1, int x2, int y2, TextWindowSave& block) {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  block.width = static_cast<std::uint16_t>(right - left + 1);
  block.height = static_cast<std::uint16_t>(bottom - top + 1);
  block.cells.assign(static_cast<std::size_t>(block.width) * block.height, 0);
  std::size_t i = 0;
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) block.cells[i++] = getTextCell(column, row);
}

void writeTextRect(int column, int row, const TextWindowSave& block) {
  std::size_t i = 0;
  for (int r = 0; r < block.height; ++r)
    for (int c = 0; c < block.width; ++c, ++i) {
      const std::uint16_t cell = block.cells[i];
      putTextCell(static_cast<std::uint8_t>(cell & 0xFF), column + c, row + r, static_cast<std::uint8_t>(cell >> 8),
                  displayType);
    }
}

TextWindowHandle saveTextRect(int x1, int y1, int x2, int y2) {
  try {
    auto block = std::make_unique<TextWindowSave>();
    readTextRect(x1, y1, x2, y2, *block);
    return block;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void restoreTextRect(int column, int row, const TextWindowSave* block) {
  if (block) writeTextRect(column, row, *block);
}

void drawTextFrame(int x, int y, int width, int height, const TextFrameStyle& f, std::uint8_t attribute) {
  const int right = x + width - 1, bottom = y + height - 1;
  for (int column = x + 1; column <= right - 1; ++column) {
    putTextChar(f[0], column, y, attribute);
    putTextChar(f[6], column, bottom, attribute);
  }
  for (int row = y + 1; row <= bottom - 1; ++row) {
    putTextChar(f[1], x, row, attribute);
    putTextChar(f[7], right, row, attribute);
  }
  putTextChar(f[2], x, y, attribute);
  putTextChar(f[3], right, y, attribute);
  putTextChar(f[4], x, bottom, attribute);
  putTextChar(f[5], right, bottom, attribute);
}

void drawTextFrameStyle(int x, int y, int width, int height, int style, std::uint8_t attribute) {
  if (style < 0 || style > 3) return;
  drawTextFrame(x, y, width, height, kTextFrameStyles[style], attribute);
}

namespace {

void shade(int column, int row) {
  const std::uint16_t cell = getTextCell(column, row);
  putTextChar(static_cast<std::uint8_t>(cell & 0xFF), column, row, kShadowAttribute);
}

std::uint16_t clampCoordinate(int value) { return static_cast<std::uint16_t>(std::clamp(value, 0, 0xFFFF)); }

void makeCurrent(int x1, int y1, int x2, int y2) {
  setTextWindow(clampCoordinate(x1), clampCoordinate(y1), clampCoordinate(x2), clampCoordinate(y2));
}

}  // namespace

TextWindowHandle openTextWindow(int x, int y, int width, int height, int style, std::uint8_t attribute, bool shadow) {
  const int right = x + width - 1, bottom = y + height - 1;
  TextWindowHandle saved = shadow ? saveTextRect(x, y, right + 2, bottom + 1) : saveTextRect(x, y, right, bottom);
  makeCurrent(x, y, right, bottom);
  clearTextWindowAttr(attribute);
  setTextWindow(0, 0, 79, 24);
  if (shadow) {
    for (int column = x + 2; column <= x + width; ++column) shade(column, y + height);
    for (int row = y + 1; row <= y + height; ++row) {
      shade(x + width, row);
      shade(x + width + 1, row);
    }
  }
  drawTextFrameStyle(x, y, width, height, style, attribute);
  makeCurrent(x, y, right, bottom);
  hideTextCursor();
  return saved;
}

std::uint16_t readTextKey() {
  const int character = readKeyNoEcho();
  if (character != 0) return static_cast<std::uint16_t>(character << 8);
  return static_cast<std::uint16_t>(readKeyNoEcho());
}
