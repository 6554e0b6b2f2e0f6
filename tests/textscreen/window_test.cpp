// Windows, frames and saved rectangles of the window library.
#include <cstring>

#include "foundation/textmode/text_window.h"
#include "tests/textscreen/text_fixture.h"

namespace {

class TextWindows : public TextMachine {
 protected:
  void SetUp() override {
    TextMachine::SetUp();
    initTextScreen();
  }
  bool sameScreen(const Screen& before) { return snapshot() == before; }
};

TEST_F(TextWindows, FramesUseTheirStyleCharacters) {
  for (int style = 0; style < 4; ++style) {
    SCOPED_TRACE(style);
    const TextFrameStyle& f = kTextFrameStyles[style];
    drawTextFrameStyle(10, 3, 6, 4, style, 0x1F);
    EXPECT_EQ(static_cast<std::uint8_t>(character(10, 3)), f[2]);
    EXPECT_EQ(static_cast<std::uint8_t>(character(15, 3)), f[3]);
    EXPECT_EQ(static_cast<std::uint8_t>(character(10, 6)), f[4]);
    EXPECT_EQ(static_cast<std::uint8_t>(character(15, 6)), f[5]);
    for (int column = 11; column <= 14; ++column) {
      EXPECT_EQ(static_cast<std::uint8_t>(character(column, 3)), f[0]);
      EXPECT_EQ(static_cast<std::uint8_t>(character(column, 6)), f[6]);
    }
    for (int row = 4; row <= 5; ++row) {
      EXPECT_EQ(static_cast<std::uint8_t>(character(10, row)), f[1]);
      EXPECT_EQ(static_cast<std::uint8_t>(character(15, row)), f[7]);
    }
    EXPECT_EQ(attribute(12, 6), 0x1F);
  }
}

TEST_F(TextWindows, OpenDrawsClearedFramedWindowWithShadowAndCloseRestoresEveryByte) {
  fillScreen();
  const Screen before = snapshot();
  TextWindowHandle saved = openTextWindow(20, 8, 40, 6, kFrameDouble, 0x4E, true);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->width, 42);
  EXPECT_EQ(saved->height, 7);
  EXPECT_EQ(cell(20, 8), 0x4EC9);
  EXPECT_EQ(cell(59, 13), 0x4EBC);
  EXPECT_EQ(cell(30, 10), 0x4E20);  // cleared inside
  // Shadow: row y + h from x + 2 to x + w, and columns x + w, x + w + 1 from y + 1 to y + h, keep their
  // characters in attribute 08h.
  for (int column = 22; column <= 60; ++column) EXPECT_EQ(cell(column, 14), 0x0800 | (before[14][column] & 0xFF));
  for (int row = 9; row <= 14; ++row) {
    EXPECT_EQ(cell(60, row), 0x0800 | (before[row][60] & 0xFF));
    EXPECT_EQ(cell(61, row), 0x0800 | (before[row][61] & 0xFF));
  }
  EXPECT_EQ(cell(21, 14), before[14][21]);
  EXPECT_EQ(cell(62, 9), before[9][62]);
  EXPECT_EQ(cell(60, 8), before[8][60]);
  // The window is current, frame included; the cursor is parked below the screen.
  putTextString("Hi", 1, 1, 0x4F);
  EXPECT_EQ(text(21, 9, 2), "Hi");
  EXPECT_EQ(machine().textCursorRow, 25);

  setTextWindow(0, 0, 79, 24);
  restoreTextRect(20, 8, saved.get());
  EXPECT_TRUE(sameScreen(before));
}

TEST_F(TextWindows, ShadowBeyondTheRightEdgeIsDroppedAndRestoresCleanly) {
  fillScreen();
  const Screen before = snapshot();
  TextWindowHandle saved = openTextWindow(70, 20, 9, 5, kFrameSingle, 0x30, true);  // columns 70..78, rows 20..24
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(cell(79, 21), 0x0800 | (before[21][79] & 0xFF));  // x + w = 79 is on screen
  EXPECT_EQ(cell(70, 0), before[0][70]);  // nothing wrapped into other rows
  EXPECT_EQ(cell(0, 21), before[21][0]);
  setTextWindow(0, 0, 79, 24);
  restoreTextRect(70, 20, saved.get());
  EXPECT_TRUE(sameScreen(before));
}

TEST_F(TextWindows, NestedWindowsCloseInReverseOrder) {
  fillScreen();
  const Screen before = snapshot();
  TextWindowHandle first = openTextWindow(5, 2, 30, 10, kFrameSingle, 0x1F, true);
  TextWindowHandle second = openTextWindow(15, 6, 30, 8, kFrameSolid, 0x2F, false);
  setTextWindow(0, 0, 79, 24);
  restoreTextRect(15, 6, second.get());
  restoreTextRect(5, 2, first.get());
  EXPECT_TRUE(sameScreen(before));
  restoreTextRect(0, 0, nullptr);  // a null block does nothing
  EXPECT_TRUE(sameScreen(before));
}

TEST_F(TextWindows, ReadTextRectSortsCornersAndWriteIsWindowRelative) {
  fillScreen();
  TextWindowSave block;
  readTextRect(12, 7, 10, 5, block);
  ASSERT_EQ(block.width, 3);
  ASSERT_EQ(block.height, 3);
  EXPECT_EQ(block.cells[0], cell(10, 5));
  EXPECT_EQ(block.cells[8], cell(12, 7));
  setTextWindow(40, 10, 41, 20);  // two columns wide: the third column of the block is dropped
  writeTextRect(0, 0, block);
  EXPECT_EQ(cell(40, 10), block.cells[0]);
  EXPECT_EQ(cell(41, 12), block.cells[7]);
  EXPECT_NE(cell(42, 10), block.cells[2]);
}

TEST_F(TextWindows, FieldsAndStringsStayInTheirCells) {
  setTextWindow(0, 0, 79, 24);
  clearTextWindow();
  putTextField(3, 2, 6, 0x70, "abcdefghij", textDisplayType());
  EXPECT_EQ(text(3, 2, 7), "abcdef ");
  EXPECT_EQ(attribute(8, 2), 0x70);
  EXPECT_EQ(attribute(9, 2), 0x07);
  putTextField(3, 3, 4, 0x70, "ab", textDisplayType());
  EXPECT_EQ(text(3, 3, 4), "ab  ");
  putTextField(3, 4, 3, 0x70, nullptr, textDisplayType());
  EXPECT_EQ(cell(5, 4), 0x7020);
  setTextWindow(10, 10, 14, 12);
  putTextString("0123456789", 2, 0, 0x07);
  EXPECT_EQ(text(10, 10, 6), "  012 ");
}

}  // namespace
