// The text-screen primitives on the machine's text screen: the window, clipping, cell addresses, the
// display type from the equipment word, clearing and the cursor.
#include <algorithm>
#include <cstring>

#include "foundation/textmode/text_primitives.h"
#include "platform/textscreen/textscreen.h"
#include "tests/textscreen/text_fixture.h"

namespace {

using TextPrimitives = TextMachine;

void putText(const char* text, int column, int row, std::uint8_t attribute = 0x1E) {
  for (int i = 0; text[i]; ++i) putTextCell(static_cast<std::uint8_t>(text[i]), column + i, row, attribute, kDisplayColour);
}

TEST_F(TextPrimitives, WindowCornersAreSorted) {
  setTextWindow(78, 22, 2, 11);
  putTextCell('X', 0, 0, 0x07, kDisplayColour);
  putTextCell('Y', 76, 11, 0x07, kDisplayColour);  // the bottom-right corner of the window
  putTextCell('Z', 77, 0, 0x07, kDisplayColour);   // one beyond the right edge
  putTextCell('W', 0, 12, 0x07, kDisplayColour);   // one below the bottom edge
  EXPECT_EQ(character(2, 11), 'X');
  EXPECT_EQ(character(78, 22), 'Y');
  EXPECT_EQ(character(79, 11), ' ');
  EXPECT_EQ(character(2, 23), ' ');
}

TEST_F(TextPrimitives, TextIsCutAtTheWindowEdges) {
  struct Case {
    const char* name;
    int column, row;
    int firstScreenColumn;  // where the text lands, -1 for nowhere
    const char* shown;
  };
  const Case cases[] = {
      {"runs past the right edge", 70, 0, 72, "ABCDEFG"},
      {"inside", 0, 3, 2, "ABCDEFGHIJ"},
      {"a negative column drops its cell", -1, 0, 2, "BCDEFGHIJ"},
      {"negative row", 0, -1, -1, ""},
      {"beyond the bottom", 0, 12, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setTextWindow(0, 0, 79, 24);
    clearTextWindow();
    setTextWindow(2, 11, 78, 22);
    putText("ABCDEFGHIJ", c.column, c.row);
    std::string screen;
    for (int row = 0; row < 25; ++row) screen += text(0, row, 80);
    const std::size_t letters = std::count_if(screen.begin(), screen.end(), [](char ch) { return ch != ' '; });
    const std::string shown = c.shown;
    EXPECT_EQ(letters, shown.size());
    if (c.firstScreenColumn >= 0) {
      EXPECT_EQ(text(c.firstScreenColumn, 11 + c.row, static_cast<int>(shown.size())), shown);
      EXPECT_EQ(attribute(c.firstScreenColumn, 11 + c.row), 0x1E);
    }
  }
}

TEST_F(TextPrimitives, AWindowBeyondTheScreenDoesNotWrapIntoTheNextRow) {
  setTextWindow(0, 0, 200, 30);
  putText("ABCDEFGHIJ", 75, 0);
  EXPECT_EQ(text(75, 0, 5), "ABCDE");
  EXPECT_EQ(text(0, 1, 5), "     ");
  putText("X", 0, 25);  // row 25 is off the screen
  EXPECT_EQ(getTextCellAt(0, 25, kDisplayColour), 0);
  EXPECT_EQ(getTextCellAt(80, 0, kDisplayColour), 0);
}

TEST_F(TextPrimitives, CellAddressesFollowTheDisplayType) {
  const TextCellAddress colour = getTextCellAddress(79, 24, kDisplayColour);
  const TextCellAddress mono = getTextCellAddress(3, 2, kDisplayMono);
  EXPECT_EQ(colour.segment, 0xB800);
  EXPECT_EQ(colour.offset, 24 * 160 + 79 * 2);
  EXPECT_EQ(mono.segment, 0xB000);
  EXPECT_EQ(mono.offset, 2 * 160 + 3 * 2);
}

TEST_F(TextPrimitives, MonochromeEquipmentShowsTheOtherSegment) {
  setTextWindow(0, 0, 79, 24);
  EXPECT_EQ(getDisplayType(), kDisplayColour);
  machine().bios.equipment = 0x0030;  // 80 x 25 monochrome
  EXPECT_EQ(getDisplayType(), kDisplayMono);
  putTextCell('M', 5, 5, 0x70, kDisplayMono);
  putTextCell('C', 6, 5, 0x17, kDisplayColour);  // colour memory: kept, but no display shows it
  EXPECT_EQ(cell(5, 5), 0x704D);
  EXPECT_EQ(character(6, 5), ' ');
  EXPECT_EQ(getTextCellAt(6, 5, kDisplayColour), 0x1743);
  EXPECT_EQ(getTextCellAt(5, 5, kDisplayMono), 0x704D);
  machine().bios.equipment = 0x0010;  // 80 x 25 colour: bit 5 alone is not monochrome
  EXPECT_EQ(getDisplayType(), kDisplayColour);
}

TEST_F(TextPrimitives, ClearingFollowsTheWindow) {
  fillScreen();
  const Screen before = snapshot();
  setTextWindow(10, 5, 20, 8);
  clearTextWindowAttr(0x4E);
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) {
      const bool inside = column >= 10 && column <= 20 && row >= 5 && row <= 8;
      ASSERT_EQ(cell(column, row), inside ? 0x4E20 : before[row][column]) << column << "," << row;
    }
  clearTextWindow();
  EXPECT_EQ(cell(10, 5), 0x0720);
}

TEST_F(TextPrimitives, ScrollingMovesRowsUpInsideTheRectangle) {
  fillScreen();
  const std::uint16_t below = cell(3, 6), outside = cell(9, 6);
  textscreen::scrollUp(1, 0x1F, 5, 2, 7, 8);
  EXPECT_EQ(cell(3, 5), below);
  EXPECT_EQ(cell(3, 7), 0x1F20);
  EXPECT_EQ(cell(9, 6), outside);
}

TEST_F(TextPrimitives, CursorPositionIsWindowRelativeAndShapeIsKept) {
  setTextWindow(2, 11, 78, 22);
  setTextCursorPos(5, 3);
  EXPECT_EQ(machine().textCursorRow, 14);
  EXPECT_EQ(machine().textCursorColumn, 7);
  const std::uint16_t shape = getTextCursorShape();
  setTextCursorShape(0, 7);
  EXPECT_EQ(getTextCursorShape(), 0x0007);
  setTextCursorShape(static_cast<std::uint8_t>(shape >> 8), static_cast<std::uint8_t>(shape));
  EXPECT_EQ(getTextCursorShape(), shape);
}

}  // namespace
