// Tab stops as the ruler edits them: placing, dragging onto the tenth-inch grid, removing, the 16-stop
// limit, finding a marker, and the sorted write-back.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/commands/tabs/tab_stops.h"

namespace {

TabStops emptyStops(int width) {
  TabStops s{};
  s.width = width;
  for (int n = 0; n < 16; ++n) {
    s.positions[n] = static_cast<std::uint16_t>(width + 1);
    s.letters[n] = 'L';
  }
  return s;
}

TEST(TabStops, ClicksKeepTheGridValueDragsLandOnTenthsOrLeave) {
  TabStops s = emptyStops(2880);  // a 2-inch frame: a 160-pixel ruler
  ASSERT_TRUE(s.add(109, 'D'));   // 1.3625 inches
  EXPECT_EQ(s.positions[0], 1962);
  EXPECT_EQ(s.letters[0], 'D');
  s.drop(0, 109, 160);
  EXPECT_EQ(s.positions[0], 1872) << "rounded down to 144 twips";
  s.drop(0, 160, 160);
  EXPECT_EQ(s.positions[0], 2881) << "dragged off the ruler: removed";
  EXPECT_FALSE(s.anyUsed());
  s.drop(0, -1, 160);
  EXPECT_EQ(s.positions[0], 2881);
}

TEST(TabStops, TheSeventeenthStopIsRefusedAndAFreedSlotTakesTheNext) {
  TabStops s = emptyStops(5760);
  for (int n = 0; n < 16; ++n) ASSERT_TRUE(s.add(10 + 10 * n, 'L'));
  EXPECT_EQ(s.firstFree(), 16);
  EXPECT_FALSE(s.add(300, 'L'));
  s.drop(5, -1, 320);
  EXPECT_TRUE(s.add(300, 'D'));
  EXPECT_EQ(s.positions[5], 300 * 18);
}

TEST(TabStops, FindTakesHalfTheMarkerHeightEitherSide) {
  TabStops s = emptyStops(2880);
  s.add(40, 'L');
  s.add(42, 'D');
  struct Case {
    int pixel, found;
  } cases[] = {{36, 16}, {37, 0}, {43, 0}, {44, 1}, {45, 1}, {46, 16}};
  for (const Case& c : cases) EXPECT_EQ(s.find(c.pixel, 6), c.found) << c.pixel;
}

TEST(TabStops, WrittenBackSortedWithTheUnusedLast) {
  TabStops s = emptyStops(2880);
  s.positions[3] = 2000, s.letters[3] = 'D';
  s.positions[7] = 500;
  s.positions[9] = 2000;  // a tie: the first index comes first
  s.positions[12] = 3000;  // beyond the width: unused
  std::uint16_t p[16];
  std::uint8_t l[16];
  s.sortOut(p, l);
  EXPECT_EQ(p[0], 500);
  EXPECT_EQ(p[1], 2000);
  EXPECT_EQ(l[1], 'D');
  EXPECT_EQ(p[2], 2000);
  EXPECT_EQ(l[2], 'L');
  for (int n = 3; n < 16; ++n) {
    EXPECT_EQ(p[n], 2881) << n;
    EXPECT_EQ(l[n], 'L') << n;
  }
}

}  // namespace
