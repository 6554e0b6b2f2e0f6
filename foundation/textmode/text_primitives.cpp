#include "foundation/textmode/text_primitives.h"

#include <algorithm>

#include "platform/textscreen/textscreen.h"

namespace {

struct TextWindow {
  std::uint16_t left = 0, top = 0, right = textscreen::kColumns - 1, bottom = textscreen::kRows - 1;
};

TextWindow window;

bool onScreen(int column, int row) {
  return column >= 0 && row >= 0 && column < textscreen::kColumns && row < textscreen::kRows;
}

std::uint8_t toByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

void setTextWindow(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2) {
  window.left = std::min(x1, x2);
  window.right = std::max(x1, x2);
  window.top = std::min(y1, y2);
  window.bottom = std::max(y1, y2);
}

TextCellAddress getTextCellAddress(int column, int row, int displayType) {
  return {displayType == kDisplayMono ? textscreen::kMonoSegment : textscreen::kColourSegment,
          static_cast<std::uint16_t>(row * 160 + column * 2)};
}

void putTextCell(std::uint8_t character, int column, int row, std::uint8_t attribute, int displayType) {
  if (column < 0 || row < 0) return;
  const int x = window.left + column, y = window.top + row;
  if (x > window.right || y > window.bottom || !onScreen(x, y)) return;
  const TextCellAddress at = getTextCellAddress(x, y, displayType);
  textscreen::writeCell(at.segment, at.offset, static_cast<std::uint16_t>(attribute << 8 | character));
}

std::uint16_t getTextCellAt(int column, int row, int displayType) {
  if (!onScreen(column, row)) return 0;
  const TextCellAddress at = getTextCellAddress(column, row, displayType);
  return textscreen::readCell(at.segment, at.offset);
}

void setTextCursorPos(int column, int row) {
  textscreen::setCursorPosition(toByte(window.top + row), toByte(window.left + column));
}

int getDisplayType() { return (textscreen::equipmentWord() & 0x30) == 0x30 ? kDisplayMono : kDisplayColour; }

void clearTextWindowAttr(std::uint8_t attribute) {
  textscreen::scrollUp(0, attribute, toByte(window.top), toByte(window.left), toByte(window.bottom),
                       toByte(window.right));
}

void clearTextWindow() { clearTextWindowAttr(0x07); }

std::uint16_t getTextCursorShape() { return textscreen::cursorShape(); }

void setTextCursorShape(std::uint8_t startLine, std::uint8_t endLine) { textscreen::setCursorShape(startLine, endLine); }
