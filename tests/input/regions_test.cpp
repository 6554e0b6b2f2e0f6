// Hit-region lists: numbering, inclusive edges, enabling, capacity, and the region inverters.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "input_fixture.h"

namespace {

class RegionsTest : public InputMachineTest {
 protected:
  void SetUp() override {
    InputMachineTest::SetUp();
    clearEventQueue();
    list = createRegionList(3);
    ASSERT_NE(list, kNoHandle);
  }
  void TearDown() override {
    freeRegionList(list);
    InputMachineTest::TearDown();
  }
  std::vector<std::uint8_t> screen() {
    host::MachineSegment* m = host::machine();
    return {m->framebuffer, m->framebuffer + sizeof m->framebuffer};
  }
  Handle list = kNoHandle;
};

TEST_F(RegionsTest, HitsAreOneBasedFirstMatchWithInclusiveEdges) {
  EXPECT_EQ(addRegion(list, 10, 20, 30, 40), 1);  // y 10..30, x 20..40
  EXPECT_EQ(addRegion(list, 25, 35, 50, 60), 2);  // overlaps region 1
  struct Case {
    int y, x, expected;
  };
  const Case cases[] = {{10, 20, 1}, {30, 40, 1}, {28, 38, 1}, {50, 60, 2}, {31, 40, 2}, {9, 20, 0}, {51, 60, 0}};
  for (const Case& c : cases) EXPECT_EQ(hitRegion(list, packPoint(c.y, c.x)), c.expected) << c.y << "," << c.x;
  disableRegion(list, 1);
  EXPECT_EQ(hitRegion(list, packPoint(28, 38)), 2);
  EXPECT_EQ(hitRegion(list, packPoint(10, 20)), 0);
  enableRegion(list, 1);
  EXPECT_EQ(hitRegion(list, packPoint(28, 38)), 1);
}

// A press held over several polls acts once; a press outside every region gives 0, not "no press".
TEST_F(RegionsTest, APressedRegionCountsOncePerPress) {
  addRegion(list, 10, 20, 30, 40);
  bool held = false;
  const MouseState over{2, 25, 15}, outside{2, 100, 100}, up{0, 25, 15};
  EXPECT_EQ(pressedRegion(list, up, held), -1);
  EXPECT_EQ(pressedRegion(list, over, held), 1);
  EXPECT_EQ(pressedRegion(list, over, held), -1) << "still held";
  EXPECT_EQ(pressedRegion(list, up, held), -1);
  EXPECT_EQ(pressedRegion(list, outside, held), 0);
  EXPECT_EQ(pressedRegion(list, up, held), -1);
  EXPECT_EQ(pressedRegion(list, over, held), 1);
}

TEST_F(RegionsTest, AFullListRefusesMoreAndACountOfZeroEmptiesIt) {
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(addRegion(list, n, n, n, n), n);
  EXPECT_EQ(addRegion(list, 9, 9, 9, 9), -1);
  auto* block = static_cast<std::uint8_t*>(globalLock(list));
  EXPECT_EQ(regionAddress(block, 3)->y1, 3);
  EXPECT_EQ(regionAddress(block, 4), nullptr);
  *reinterpret_cast<std::uint16_t*>(block) = 0;
  globalUnlock(list);
  EXPECT_EQ(hitRegion(list, packPoint(1, 1)), 0);
  EXPECT_EQ(addRegion(list, 1, 1, 1, 1), 1);
}

TEST_F(RegionsTest, ClickRegionQueuesAPressJustInside) {
  addRegion(list, 100, 200, 120, 260);
  clickRegion(list, 1);
  clickRegion(list, 2);  // no such region: nothing
  EventRecord event;
  ASSERT_EQ(getEvent(&event), 1);
  EXPECT_EQ(event.type, kEventButtonDown);
  EXPECT_EQ(event.code, 1);
  EXPECT_EQ(event.y, 101);
  EXPECT_EQ(event.x, 201);
  EXPECT_EQ(event.shift, 0);
  EXPECT_EQ(getEvent(&event), 0);
}

TEST_F(RegionsTest, InvertingTwiceRestoresTheScreen) {
  addRegion(list, 10, 10, 25, 40);
  const std::vector<std::uint8_t> before = screen();
  invertRegion(list, 1);
  EXPECT_NE(screen(), before);
  invertRegion(list, 1);
  EXPECT_EQ(screen(), before);

  const Handle buffer = globalAlloc(0, 4096);
  setRegionImageBuffer(buffer);
  invertRegionImage(list, 1);
  EXPECT_NE(screen(), before);
  invertRegionImage(list, 1);
  EXPECT_EQ(screen(), before);

  // A region larger than the buffer is inverted row by row instead of overrunning it.
  addRegion(list, 0, 0, 479, 639);
  invertRegionImage(list, 2);
  EXPECT_NE(screen(), before);
  invertRegionImage(list, 2);
  EXPECT_EQ(screen(), before);
  setRegionImageBuffer(kNoHandle);
  globalFree(buffer);
}

}  // namespace
