// Cursor shapes handed to the mouse driver, the wait animation and the tool mode.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "input_fixture.h"

namespace {

class CursorsTest : public InputMachineTest {
 protected:
  void SetUp() override {
    InputMachineTest::SetUp();
    ASSERT_EQ(loadCursors(), kCursorsLoaded);
  }
  const host::MouseArea& mouseArea() { return host::machine()->mouse; }
};

TEST_F(CursorsTest, ToolModeKeepsTheLowSixBits) {
  EXPECT_EQ(setToolMode(65), 1);
  EXPECT_EQ(getToolMode(), 1);
  EXPECT_EQ(setToolMode(0x3F), 0x3F);
}

TEST_F(CursorsTest, ShapesReachTheMouseDriverWithTheirHotSpots) {
  const auto* file = static_cast<const std::uint8_t*>(globalLock(cursorBlock()));
  ASSERT_NE(file, nullptr);
  struct Case {
    int mode, shape, hotX, hotY;
  };
  const Case cases[] = {{0, 0, -1, -1}, {1, 1, 0, 15}, {2, 2, 7, 8}, {5, 5, 7, 7}, {10, 10, 8, 8},
                        {15, 15, 6, -1}, {16, 16, 1, 1}, {64 + 3, 3, 8, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    setToolCursor(c.mode);
    EXPECT_EQ(getCursorShape(), c.shape);
    EXPECT_EQ(mouseArea().shapeIndex, c.shape);
    EXPECT_EQ(mouseArea().hotX, c.hotX);
    EXPECT_EQ(mouseArea().hotY, c.hotY);
    for (int word = 0; word < 32; ++word) {
      const int expected = file[c.shape * 64 + 2 * word] | file[c.shape * 64 + 2 * word + 1] << 8;
      ASSERT_EQ(mouseArea().shape[word], expected) << "word " << word;
    }
  }
  globalUnlock(cursorBlock());
}

TEST_F(CursorsTest, ToolModesBeyondTheFileLeaveTheShape) {
  setToolCursor(2);
  setToolCursor(40);
  EXPECT_EQ(getCursorShape(), 2);
  setCursorShape(17, 0, 0);
  EXPECT_EQ(getCursorShape(), 2);
}

TEST_F(CursorsTest, WaitAnimationCycles) {
  setWaitCursor();
  std::vector<int> shapes;
  for (int i = 0; i < 4; ++i) {
    stepWaitCursor();
    shapes.push_back(getCursorShape());
  }
  EXPECT_EQ(shapes, (std::vector<int>{7, 8, 9, 6}));
  EXPECT_EQ(mouseArea().hotX, 0);
  EXPECT_EQ(mouseArea().hotY, 0);
  setArrowCursor();
  stepWaitCursor();
  EXPECT_EQ(getCursorShape(), 7);
}

TEST_F(CursorsTest, ResetMouseKeepsThePositionAndShape) {
  setToolCursor(5);
  setMousePosition(123, 45);
  showMouse();
  resetMouse();
  EXPECT_EQ(mouseArea().x.load(), 123);
  EXPECT_EQ(mouseArea().y.load(), 45);
  EXPECT_EQ(mouseArea().shapeIndex, 5);
  EXPECT_EQ(mouseArea().hotX, 7);
  EXPECT_EQ(mouseArea().hideLevel, 0);
}

}  // namespace
