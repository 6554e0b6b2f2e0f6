// Cell screen primitives: the saved background on each display profile, titles, inverted runs.
#include <cstring>

#include "tests/support/ui_machine.h"

namespace {

class CellScreenTest : public UiMachineTest {};

int top = 0, bottom = 0;
bool workArea(int* t, int* l, int* b, int* r) {
  *t = top, *l = 0, *b = bottom, *r = 639;
  return true;
}

TEST_F(CellScreenTest, SaveAndRestoreGiveTheScreenBackOnEveryProfile) {
  const host::DisplayProfile profiles[] = {host::kProfileVga16, host::kProfileEga16, host::kProfileMono};
  for (const host::DisplayProfile& profile : profiles) {
    SCOPED_TRACE(std::to_string(profile.colorClass) + " " + std::to_string(profile.cellHeight));
    startMachine({.profile = profile});
    const std::vector<std::uint8_t> before = screen();
    ASSERT_EQ(saveCellRect(1, 1, 80, 22), kSaveDone);
    drawTitledBox(1, 1, 80, 22, "Covering everything");
    invertCellRun(5, 1, 80);
    EXPECT_EQ(saveCellRect(2, 2, 3, 3), kSaveNoMemory);  // one background at a time
    restoreCellRect(1, 1);
    EXPECT_FALSE(holdsSavedBackground());
    EXPECT_TRUE(screen() == before);
  }
}

// A dialog over the page of a colour screen puts back every colour it covered: the black and white page
// and the coloured marks and highlight drawn over it.
TEST_F(CellScreenTest, InsideTheWorkAreaOfAColourScreenEveryColourComesBack) {
  host::MachineSegment* m = host::machine();
  for (auto& pixel : m->framebuffer) pixel = 7;  // the page: white with black text
  for (int i = 0; i < 640 * 480; i += 13) m->framebuffer[i] = 0;
  for (int i = 5; i < 640 * 480; i += 17) m->framebuffer[i] = 6;  // marks in colour
  top = 40, bottom = 400;
  setProgramServices({.workArea = &workArea});
  const std::vector<std::uint8_t> before = screen();
  EXPECT_EQ(cellRectImageSize(11, 6, 50, 20), videoImageSize(80, 80, 400, 320));
  ASSERT_EQ(saveCellRect(11, 6, 50, 20), kSaveDone);
  drawTitledBox(11, 6, 50, 20, "Page");
  restoreCellRect(11, 6);
  EXPECT_TRUE(screen() == before);
}

TEST_F(CellScreenTest, TitlesAndArithmetic) {
  drawTitledBox(3, 2, 12, 6, "Abcd");  // 10 columns: the title starts in the third (column 5)
  EXPECT_EQ(std::string(host::machine()->shadowText[1] + 2, 10), "  Abcd    ");
  drawTitledBox(3, 8, 7, 9, "Much too long a title");  // cut to one cell less than the box
  EXPECT_EQ(std::string(host::machine()->shadowText[7] + 2, 5), "Much ");
  EXPECT_EQ(imageBytes(5, 5, 5, 5), 5);
  EXPECT_EQ(imageBytes(0, 0, 8, 1), 8);
  EXPECT_EQ(toScreenChar(127), 127);
  EXPECT_EQ(toScreenChar(200), 4);
  // The scratch image buffer holds a whole inverted row of 8 x 16 cells at four planes.
  EXPECT_GE(screenSaveBufferSize(), videoImageSize(0, 0, 639, 15));
}

}  // namespace
