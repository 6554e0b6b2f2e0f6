// The geometry of page objects: the click test, the drag of each handle, the ratio scaling.
#include <gtest/gtest.h>

#include "editor/objects/object_geometry.h"

namespace {

// Box corners count as inside. A slanted line is measured along one axis: the flat one has y 30 at
// x 60, so y 32 hits and 34 misses; the steep one has x 10 at y 50, so x 14 misses. The point
// (106, 52) is within a pixel of the extended flat line, but lies past the box grown by three.
TEST(ObjectGeometry, ClicksHitBoxesEdgesIncludedAndLinesWithinThree) {
  struct Case {
    const char* what;
    ObjectBox box;
    // For a line the box holds start point then end point, so its first corner may lie right of or
    // below its second.
    bool line;
    int x, y;
    bool hit;
  } cases[] = {
      {"box corner", {10, 10, 50, 30}, false, 10, 10, true},
      {"box far corner", {10, 10, 50, 30}, false, 50, 30, true},
      {"just outside a box", {10, 10, 50, 30}, false, 51, 20, false},
      {"horizontal line, 3 above", {10, 20, 90, 20}, true, 50, 17, true},
      {"horizontal line, 4 above", {10, 20, 90, 20}, true, 50, 16, false},
      {"horizontal line drawn right to left", {90, 20, 10, 20}, true, 50, 22, true},
      {"horizontal line past its end", {10, 20, 90, 20}, true, 91, 20, false},
      {"vertical line, 3 right", {40, 10, 40, 90}, true, 43, 50, true},
      {"vertical line, 4 right", {40, 10, 40, 90}, true, 44, 50, false},
      {"vertical line drawn upwards", {40, 90, 40, 10}, true, 38, 50, true},
      {"slanted, flat, on the line", {0, 0, 100, 50}, true, 60, 30, true},
      {"slanted, flat, 4 below", {0, 0, 100, 50}, true, 60, 34, false},
      {"slanted, drawn right to left", {100, 50, 0, 0}, true, 60, 32, true},
      {"slanted, drawn bottom to top", {0, 50, 100, 0}, true, 40, 31, true},
      {"slanted, steep, on the line", {0, 0, 20, 100}, true, 10, 50, true},
      {"slanted, steep, drawn upwards", {20, 100, 0, 0}, true, 12, 50, true},
      {"slanted, steep, 4 off", {0, 0, 20, 100}, true, 14, 50, false},
      {"slanted, outside the grown box", {0, 0, 100, 50}, true, 106, 52, false},
  };
  for (const Case& c : cases) EXPECT_EQ(objectHitAt(c.box, c.line, c.x, c.y), c.hit) << c.what;
}

// Handles 1 to 8 run clockwise from the top left corner, and 9 moves the whole box. Handle 1 gives
// left 10 + 5 = 15 and top 20 - 3 = 17.
TEST(ObjectGeometry, EachHandleMovesItsEdgesAndABoxComesBackInOrder) {
  const ObjectBox box{10, 20, 50, 60};
  struct Case {
    int handle;
    ObjectBox after;  // a drag of (5, -3)
  } cases[] = {
      {1, {15, 17, 50, 60}}, {2, {10, 17, 50, 60}}, {3, {10, 17, 55, 60}}, {4, {10, 20, 55, 60}},
      {5, {10, 20, 55, 57}}, {6, {10, 20, 50, 57}}, {7, {15, 20, 50, 57}}, {8, {15, 20, 50, 60}},
      {9, {15, 17, 55, 57}},
  };
  // Each drag starts from the same unchanged box, so the cases do not add up.
  for (const Case& c : cases) EXPECT_EQ(draggedBox(c.handle, false, box, 5, -3), c.after) << "handle " << c.handle;
  // The left edge dragged past the right one: the box is put in order.
  EXPECT_EQ(draggedBox(8, false, box, 50, 0), (ObjectBox{50, 20, 60, 60}));
  // A line keeps its drawing order: 1 the start, 2 the end, 3 both.
  const ObjectBox line{50, 50, 10, 10};
  // The start goes to x 50 + 60 = 110 while the end stays at 10; ordering them as for a box would
  // reverse the line.
  EXPECT_EQ(draggedBox(1, true, line, 60, 0), (ObjectBox{110, 50, 10, 10}));
  EXPECT_EQ(draggedBox(2, true, line, 1, 2), (ObjectBox{50, 50, 11, 12}));
  EXPECT_EQ(draggedBox(3, true, line, 1, 2), (ObjectBox{51, 52, 11, 12}));
}

TEST(ObjectGeometry, ScaleByRatioClampsToSixteenBitsAndAZeroDenominatorOnlyMultiplies) {
  EXPECT_EQ(scaleByRatio(100, 3, 2), 150);
  // -7 / 2 is -3.5, cut towards zero rather than down to -4.
  EXPECT_EQ(scaleByRatio(-7, 1, 2), -3);
  EXPECT_EQ(scaleByRatio(300, 7, 0), 2100);
  EXPECT_EQ(scaleByRatio(30000, 30000, 10), 32767);   // not the wrapped low 16 bits
  // The quotient is -90,000,000, so it stops at the lower limit.
  EXPECT_EQ(scaleByRatio(-30000, 30000, 10), -32768);
}

TEST(ObjectGeometry, TheBoxOnThePage) {
  // Edges are inclusive: a page 612 wide has columns 0 to 611, so a right edge of 612 is already
  // off it.
  EXPECT_TRUE(boxOnPage({0, 0, 611, 791}, 612, 792));
  EXPECT_FALSE(boxOnPage({0, 0, 612, 791}, 612, 792));
  EXPECT_FALSE(boxOnPage({-1, 0, 10, 10}, 612, 792));
  EXPECT_FALSE(boxOnPage({0, 0, 10, 792}, 612, 792));
}

}  // namespace
