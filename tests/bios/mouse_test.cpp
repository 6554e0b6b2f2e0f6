#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/host/machine.h"
#include "platform/mouse/mouse.h"

namespace {

class Mouse : public ::testing::Test {
 protected:
  void start(bool withMouse) {
    std::string error;
    host::MachineOptions options;
    options.mouse = withMouse;
    fd_ = host::createMachine(options, error);
    ASSERT_GE(fd_, 0) << error;
  }
  void TearDown() override {
    host::detachMachine();
    if (fd_ >= 0) close(fd_);
  }
  int fd_ = -1;
};

TEST_F(Mouse, HeldButtonAndPressReleaseRecords) {
  start(true);
  EXPECT_EQ(mouse::resetDriver().status, 0xFFFF);
  mouse::movePointer(10, 20);
  mouse::pressButton(mouse::kLeftButton);
  for (int poll = 0; poll < 3; ++poll) {
    mouse::PointerState s = mouse::pointerState();
    EXPECT_EQ(s.buttons, mouse::kLeftButton);
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.y, 20);
  }
  mouse::pressButton(mouse::kLeftButton);  // still held: not a second press
  mouse::movePointer(30, 40);
  mouse::releaseButton(mouse::kLeftButton);
  mouse::pressButton(mouse::kLeftButton);
  mouse::movePointer(50, 60);
  mouse::releaseButton(mouse::kLeftButton);

  mouse::ButtonRecord press = mouse::pressInfo(0);
  EXPECT_EQ(press.count, 2);
  EXPECT_EQ(press.x, 30);  // the last press
  EXPECT_EQ(press.y, 40);
  EXPECT_EQ(press.buttons, 0);
  EXPECT_EQ(mouse::pressInfo(0).count, 0);  // cleared by the query, position kept
  mouse::ButtonRecord release = mouse::releaseInfo(0);
  EXPECT_EQ(release.count, 2);
  EXPECT_EQ(release.x, 50);
  EXPECT_EQ(release.y, 60);
  EXPECT_EQ(mouse::releaseInfo(0).count, 0);

  mouse::pressButton(mouse::kRightButton);
  EXPECT_EQ(mouse::pressInfo(0).count, 0);  // the right button leaves the left's records alone
  mouse::resetDriver();
  mouse::pressButton(mouse::kRightButton);
  EXPECT_EQ(mouse::pointerState().buttons, mouse::kRightButton);
}

// Every button change is reported by function 3 in turn, where it was made, even when several come between
// two queries; then the state as it is. A reset forgets the changes owed.
TEST_F(Mouse, ButtonChangesBetweenTwoQueriesAreEachReported) {
  start(true);
  mouse::resetDriver();
  mouse::movePointer(10, 20);
  mouse::pressButton(mouse::kLeftButton);
  mouse::movePointer(30, 40);
  mouse::releaseButton(mouse::kLeftButton);
  mouse::pressButton(mouse::kRightButton);
  mouse::movePointer(50, 60);
  const mouse::PointerState expected[] = {
      {mouse::kLeftButton, 10, 20}, {0, 30, 40}, {mouse::kRightButton, 30, 40}, {mouse::kRightButton, 50, 60}};
  for (const mouse::PointerState& e : expected) {
    mouse::PointerState s = mouse::pointerState();
    EXPECT_EQ(s.buttons, e.buttons);
    EXPECT_EQ(s.x, e.x);
    EXPECT_EQ(s.y, e.y);
  }
  mouse::pressButton(mouse::kLeftButton);
  mouse::resetDriver();
  EXPECT_EQ(mouse::pointerState().x, 320);  // the press made before the reset is not reported
}

TEST_F(Mouse, MotionCountersAreClearedWhenRead) {
  start(true);
  mouse::resetDriver();  // centre of 640 x 480
  mouse::movePointer(330, 230);
  mouse::movePointer(335, 250);
  mouse::Motion motion = mouse::motionCounters();
  EXPECT_EQ(motion.x, 15);
  EXPECT_EQ(motion.y, 10);
  motion = mouse::motionCounters();
  EXPECT_EQ(motion.x, 0);
  EXPECT_EQ(motion.y, 0);
  mouse::setPointerPosition(5, 5);  // placing the pointer is no motion
  EXPECT_EQ(mouse::motionCounters().x, 0);
}

TEST_F(Mouse, HideLevelAndClamping) {
  start(true);
  host::MouseArea& a = host::machine()->mouse;
  mouse::resetDriver();
  EXPECT_EQ(a.hideLevel, 1);
  mouse::showPointer();
  mouse::showPointer();
  EXPECT_EQ(a.hideLevel, 0);  // not below 0
  mouse::hidePointer();
  mouse::hidePointer();
  mouse::showPointer();
  EXPECT_EQ(a.hideLevel, 1);  // two hides need two shows

  mouse::setPointerPosition(-5, 9999);
  EXPECT_EQ(mouse::pointerState().x, 0);
  EXPECT_EQ(mouse::pointerState().y, 479);
  mouse::movePointer(700, -1);
  EXPECT_EQ(mouse::pointerState().x, 639);
  EXPECT_EQ(mouse::pointerState().y, 0);

  std::uint16_t masks[32] = {};
  masks[16] = 0x8000;
  mouse::setPointerShape(masks, 7, 8);
  EXPECT_EQ(a.shape[16], 0x8000);
  EXPECT_EQ(a.hotX, 7);
  EXPECT_EQ(a.hotY, 8);
}

TEST_F(Mouse, WithoutAMouseNothingIsReported) {
  start(false);
  EXPECT_FALSE(mouse::driverPresent());
  EXPECT_EQ(mouse::resetDriver().status, 0);
  mouse::movePointer(100, 100);
  mouse::pressButton(mouse::kLeftButton);
  EXPECT_EQ(mouse::pointerState().buttons, 0);
  EXPECT_EQ(mouse::pointerState().x, 0);
  EXPECT_EQ(mouse::pressInfo(0).count, 0);
}

}  // namespace
