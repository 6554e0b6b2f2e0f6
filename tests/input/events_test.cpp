// The event queue and the poller over the machine's keyboard and mouse.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "input_fixture.h"
#include "platform/bios/bios.h"
#include "platform/mouse/mouse.h"

namespace {

class EventsTest : public InputMachineTest {
 protected:
  void SetUp() override {
    InputMachineTest::SetUp();
    clearEventQueue();
    setInputServices({});
    setToolMode(0);
    setRulersVisible(0);
    setRulerMarkPos(0, 0);
    resetMouseButton();
  }

  std::vector<EventRecord> drain() {
    std::vector<EventRecord> events;
    EventRecord event;
    while (getEvent(&event)) events.push_back(event);
    return events;
  }
};

TEST_F(EventsTest, AFullQueueDropsTheSixteenthKey) {
  for (int i = 0; i < 16; ++i) {
    bios::stuffKey(static_cast<std::uint16_t>('a' + i));
    EXPECT_EQ(pollInput(1), 'a' + i);  // the poller still returns the key it read
  }
  const std::vector<EventRecord> events = drain();
  ASSERT_EQ(events.size(), 15u);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(events[i].type, kEventKey);
    EXPECT_EQ(events[i].code, 'a' + i);
    EXPECT_EQ(events[i].x, 0);
    EXPECT_EQ(events[i].y, 0);
  }
  for (int i = 0; i < 15; ++i) EXPECT_EQ(queueEvent(kEventKey, 'x', 0, 0, 0), 0);
  EXPECT_EQ(queueEvent(kEventKey, 'y', 0, 0, 0), -1);
}

TEST_F(EventsTest, KeyEventsCarryTheShiftState) {
  bios::setShiftFlags(4);
  bios::stuffKey(0x0301);  // Ctrl+A
  pollInput(1);
  bios::setShiftFlags(8);  // Alt held alone: a key event of code 0 at every poll
  pollInput(1);
  pollInput(1);
  bios::setShiftFlags(0);
  pollInput(1);  // nothing
  const std::vector<EventRecord> events = drain();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].code, 1);
  EXPECT_EQ(events[0].shift, 4);
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(events[i].type, kEventKey);
    EXPECT_EQ(events[i].code, 0);
    EXPECT_EQ(events[i].shift, 8);
  }
}

TEST_F(EventsTest, HeldButtonQueuesAPressEachPollAndOneRelease) {
  mouse::movePointer(200, 100);
  mouse::pressButton(mouse::kLeftButton);
  pollInput(1);
  pollInput(1);
  mouse::releaseButton(mouse::kLeftButton);
  pollInput(1);
  pollInput(1);
  pollInput(0);  // mouse not polled
  const std::vector<EventRecord> events = drain();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, kEventButtonDown);
  EXPECT_EQ(events[1].type, kEventButtonDown);
  EXPECT_EQ(events[2].type, kEventButtonUp);
  for (const EventRecord& event : events) {
    EXPECT_EQ(event.code, 0);
    EXPECT_EQ(event.x, 200);
    EXPECT_EQ(event.y, 100);
  }
  EXPECT_LE(events[0].time, events[2].time);
}

TEST_F(EventsTest, EventsLeaveInOrderAlsoAfterPutBack) {
  queueEvent(kEventKey, 'a', 0, 0, 0);
  queueEvent(kEventButtonDown, 0, 5, 6, 0);
  EventRecord first;
  ASSERT_EQ(getEvent(&first), 1);
  EXPECT_EQ(putBackEvent(&first), 0);  // goes to the end
  queueEvent(kEventKey, 'b', 0, 0, 2);
  const std::vector<EventRecord> events = drain();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, kEventButtonDown);
  EXPECT_EQ(events[0].y, 5);
  EXPECT_EQ(events[0].x, 6);
  EXPECT_EQ(events[1].code, 'a');
  EXPECT_EQ(events[2].code, 'b');
  EXPECT_EQ(events[2].shift, 2);
  EventRecord none;
  EXPECT_EQ(getEvent(&none), 0);
}

TEST_F(EventsTest, FlushAndWaitForRelease) {
  queueEvent(kEventKey, 'a', 0, 0, 0);
  bios::stuffKey('b');
  flushInput(1);
  EventRecord event;
  EXPECT_EQ(getEvent(&event), 0);
  EXPECT_EQ(readKey(), 0);

  // A held button: waitButtonRelease discards the presses and stops at the first other event.
  mouse::pressButton(mouse::kLeftButton);
  pollInput(1);
  getEvent(&event);
  EXPECT_EQ(event.type, kEventButtonDown);
  mouse::releaseButton(mouse::kLeftButton);
  waitButtonRelease();
  ASSERT_EQ(getEvent(&event), 1);
  EXPECT_EQ(event.type, kEventButtonUp);
  EXPECT_EQ(getEvent(&event), 0);
}

bool testPageView(PageViewRect* rect) {
  *rect = {100, 50, 400, 600};
  return true;
}

TEST_F(EventsTest, PointerTakesTheToolShapeOnlyInsideThePageView) {
  ASSERT_EQ(loadCursors(), kCursorsLoaded);
  setInputServices({testPageView});
  setToolMode(3);
  struct Step {
    int x, y, shape;
  };
  const Step steps[] = {{300, 200, 3}, {10, 10, kArrowCursor}, {50, 100, 3}, {49, 100, kArrowCursor}};
  for (const Step& step : steps) {
    mouse::movePointer(step.x, step.y);
    pollInput(1);
    EXPECT_EQ(getCursorShape(), step.shape) << step.x << "," << step.y;
  }
  setToolMode(0);  // the pointer tool leaves the shape alone
  mouse::movePointer(300, 200);
  pollInput(1);
  EXPECT_EQ(getCursorShape(), kArrowCursor);
}

TEST_F(EventsTest, RulerMarksFollowTheCreationCursorAndDrawingTwiceRemovesThem) {
  ASSERT_EQ(loadCursors(), kCursorsLoaded);
  host::MachineSegment* m = host::machine();
  setInputServices({testPageView});
  setRulersVisible(1);
  setToolMode(1);
  const std::vector<std::uint8_t> before(m->framebuffer, m->framebuffer + sizeof m->framebuffer);
  mouse::movePointer(300, 200);
  pollInput(1);
  EXPECT_EQ(getCursorShape(), 1);
  // A mark on each ruler: row 200 of the vertical band, column 300 of the horizontal band.
  const int width = m->video.screenWidth;
  EXPECT_NE(m->framebuffer[200 * width + 5], before[200 * width + 5]);
  EXPECT_NE(m->framebuffer[90 * width + 300], before[90 * width + 300]);
  toggleRulerMarks();  // off again
  EXPECT_EQ(std::vector<std::uint8_t>(m->framebuffer, m->framebuffer + sizeof m->framebuffer), before);
  std::int16_t clip[4];
  videoGetClip(clip);
  EXPECT_EQ(clip[2], m->video.screenWidth);  // the clip is put back
}

}  // namespace
