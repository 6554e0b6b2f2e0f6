// Keys, shift state and mouse events as the programs read them from the machine.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/input/devices.h"
#include "input_fixture.h"
#include "platform/bios/bios.h"
#include "platform/bios/keys.h"
#include "platform/mouse/mouse.h"

namespace {

using DevicesTest = InputMachineTest;

TEST_F(DevicesTest, KeysArriveAsAsciiOrScanCodeTimes256) {
  struct Case {
    const char* name;
    int expected;
  };
  const std::vector<Case> cases = {
      {"F1", 0x3B00}, {"Enter", 13}, {"Esc", 27}, {"a", 'a'}, {"Shift+F5", 0x5800},
      {"Alt+F", 0x2100}, {"Ctrl+A", 1}, {"Del", 0x5300}, {"Up", 0x4800}, {"Shift+Tab", 0x0F00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto stroke = bios::keyFromName(c.name);
    ASSERT_TRUE(stroke);
    ASSERT_TRUE(bios::stuffKey(stroke->word));
    EXPECT_EQ(readKey(), c.expected);
  }
  EXPECT_EQ(readKey(), 0);  // nothing waiting: 0 at once
}

TEST_F(DevicesTest, ShiftStateIsTheLowFourBits) {
  bios::setShiftFlags(0x18);  // Alt and a lock bit
  EXPECT_EQ(getShiftState(), 8);
  bios::setShiftFlags(0x05);
  EXPECT_EQ(getShiftState(), 5);
}

TEST_F(DevicesTest, FlushKeyboardEmptiesTheBuffer) {
  bios::stuffKey('x');
  bios::stuffKey('y');
  flushKeyboard();
  EXPECT_EQ(readKey(), 0);
}

TEST_F(DevicesTest, HeldButtonRepeatsAndTheReleaseComesOnce) {
  ASSERT_EQ(isMousePresent(), 1);
  mouse::movePointer(100, 50);
  mouse::pressButton(mouse::kLeftButton);
  MouseState state;
  for (int i = 0; i < 3; ++i) {
    getMouseEvent(&state);
    EXPECT_EQ(state.code, kMouseDown);
  }
  EXPECT_EQ(state.x, 100);
  EXPECT_EQ(state.y, 50);
  mouse::releaseButton(mouse::kLeftButton);
  getMouseEvent(&state);
  EXPECT_EQ(state.code, kMouseReleased);
  getMouseEvent(&state);
  EXPECT_EQ(state.code, kMouseNone);

  mouse::pressButton(mouse::kLeftButton);
  getMouseEvent(&state);
  resetMouseButton();  // forgets the press: no release is reported
  mouse::releaseButton(mouse::kLeftButton);
  getMouseEvent(&state);
  EXPECT_EQ(state.code, kMouseNone);
}

TEST_F(DevicesTest, MotionAndPressRecords) {
  mouse::movePointer(10, 10);
  mouseMoved();
  EXPECT_EQ(mouseMoved(), 0);  // reading clears the counters
  mouse::movePointer(20, 30);
  EXPECT_EQ(mouseMoved(), 1);
  mouse::pressButton(mouse::kLeftButton);
  MouseState press;
  getButtonPress(&press);
  EXPECT_EQ(press.code, mouse::kLeftButton);  // the button status word
  EXPECT_EQ(press.x, 20);
  EXPECT_EQ(press.y, 30);
}

TEST_F(DevicesTest, DisplayModeEightAnnouncesModeSixBeforeTheReset) {
  bios::setVideoModeByte(0x12);
  mouseDriverReset(0x12);
  EXPECT_EQ(bios::videoModeByte(), 0x12);
  mouseDriverReset(8);
  EXPECT_EQ(bios::videoModeByte(), 6);
}

TEST_F(DevicesTest, WithoutAMouseNothingIsReported) {
  host::MachineOptions options;
  options.mouse = false;
  startMachine(options);
  EXPECT_EQ(isMousePresent(), 0);
  mouse::pressButton(mouse::kLeftButton);
  MouseState state;
  state.code = 99;
  getMouseEvent(&state);
  EXPECT_EQ(state.code, kMouseNone);
  EXPECT_EQ(mouseMoved(), 0);
}

TEST(PointInRect, BoundsAreInclusiveAndADisabledRegionHoldsNothing) {
  const HitRegion region{1, 10, 20, 30, 40};  // y 10..20, x 30..40
  struct Case {
    int y, x, expected;
  };
  const Case cases[] = {{10, 30, 1}, {20, 40, 1}, {15, 35, 1}, {9, 35, 0}, {21, 35, 0}, {15, 29, 0}, {15, 41, 0}};
  for (const Case& c : cases) EXPECT_EQ(pointInRect(c.y, c.x, &region), c.expected) << c.y << "," << c.x;
  const HitRegion negative{1, -5, -1, -5, -1};
  EXPECT_EQ(pointInRect(-3, -3, &negative), 1);  // signed bounds
  const HitRegion disabled{0, 10, 20, 30, 40};
  EXPECT_EQ(pointInRect(15, 35, &disabled), 0);
}

}  // namespace
