// Hit-testing over a table of points and shapes, turned ones included; the box refitted to new bounds;
// drag steps with their limits; objects kept on the page.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/qvp_edit/edit_session.h"
#include "textart/edit/mouse_edit.h"
#include "textart/edit/object_geometry.h"

namespace {

using edittest::EditSession;

TEST_F(EditSession, HitTestOverATableOfPointsAndShapes) {
  const Handle box = add(kShapePolygon, {1800, 1800, 5400, 3600});
  const Handle turned = add(kShapePolygon, {9000, 1800, 12600, 3600}, 45);
  const Handle flat = add(kShapeLine, {1800, 9000, 7200, 9000});
  const Handle upright = add(kShapeLine, {9000, 9000, 9000, 14400});
  const Handle shallow = add(kShapeLine, {1800, 16200, 7200, 18000});  // y = 16200 + (x - 1800) / 3
  const Handle steep = add(kShapeLine, {12600, 9000, 13500, 14400});  // x = 12600 + (y - 9000) / 6
  BoxRect tb;
  {
    LockedObject locked(turned);
    tb = locked.record().bounds();
  }
  // Lines are hit within 3 view pixels (54 twips) across their minor axis.
  struct Case {
    Handle object;
    int x, y;
    int hit;
  } const cases[] = {
      {box, 3000, 2500, 1},        {box, 1800, 1800, 1},        {box, 5400, 3600, 1},
      {box, 1799, 2500, 0},        {box, 3000, 3601, 0},        {turned, tb.left + 20, tb.top + 20, 1},
      {turned, tb.left - 1, tb.top, 0}, {turned, 10800, 2700, 1}, {flat, 3000, 9054, 1},
      {flat, 3000, 9055, 0},       {flat, 1800, 8946, 1},       {flat, 7201, 9000, 0},
      {upright, 9054, 12000, 1},   {upright, 8945, 12000, 0},   {upright, 9000, 14401, 0},
      {shallow, 4500, 17136, 1},   {shallow, 4500, 17172, 0},   {shallow, 4500, 17046, 1},
      {shallow, 1799, 16200, 0},   {steep, 13086, 11700, 1},    {steep, 13122, 11700, 0},
      {steep, 13014, 11700, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(hitTestObject(c.object, c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(EditSession, FindObjectTakesTheFrontmostInsideTheView) {
  const Handle back = add(kShapePolygon, {1800, 1800, 5400, 3600});
  const Handle front = add(kShapePolygon, {3600, 2700, 7200, 5400});
  ObjectRef ref;
  // Screen (24 + x / 18, 70 + y / 18).
  ASSERT_EQ(lfFindObjectAt(at(24 + 4500 / 18, 70 + 3000 / 18), ref), 1);
  EXPECT_EQ(ref.handle, front);
  EXPECT_EQ(ref.index, 1);
  EXPECT_EQ(ref.type, kShapePolygon);
  ASSERT_EQ(lfFindObjectAt(at(24 + 2000 / 18, 70 + 2000 / 18), ref), 1);
  EXPECT_EQ(ref.handle, back);
  EXPECT_EQ(lfFindObjectAt(at(24 + 9000 / 18, 70 + 9000 / 18), ref), 0);
  EXPECT_EQ(ref.handle, kNoHandle);
  EXPECT_EQ(lfFindObjectAt(at(10, 100), ref), 0);  // the ruler, left of the view
}

// Unturned, the box is the new bounds; turned, bounds of the same size (a move) shift the box with them.
TEST_F(EditSession, FittedBoxFollowsTheNewBounds) {
  const BoxRect box{1800, 1800, 5400, 3600}, target{1000, 1000, 6000, 5000};
  EXPECT_EQ(fitBoxToBounds(box, target, 0), target);
  EXPECT_EQ(fitBoxToBounds(box, target, 360), target);
  for (int angle : {30, 45, 90, 135, 300}) {
    const BoxRect b = rotatedBoundingBox(box, angle);
    const BoxRect moved{static_cast<std::int16_t>(b.left + 500), static_cast<std::int16_t>(b.top + 300),
                        static_cast<std::int16_t>(b.right + 500), static_cast<std::int16_t>(b.bottom + 300)};
    const BoxRect fitted = fitBoxToBounds(box, moved, angle);
    EXPECT_NEAR(fitted.left, box.left + 500, 1) << angle;
    EXPECT_NEAR(fitted.top, box.top + 300, 1) << angle;
    EXPECT_NEAR(fitted.right, box.right + 500, 1) << angle;
    EXPECT_NEAR(fitted.bottom, box.bottom + 300, 1) << angle;
  }
}

// Handle 5 grows the bounds; a box of 14 view units is refused and one of 15 allowed; the inside moves
// the whole box; a line's first end may pass its second.
TEST_F(EditSession, DragStepsResizeMoveAndRefuse) {
  const Handle h = add(kShapePolygon, {1800, 1800, 3600, 3600}, 30);
  select(h);
  BoxRect work{100, 100, 200, 200};
  PointXY ends[2];
  ASSERT_TRUE(lfDragStep(5, 50, 30, work, ends));
  EXPECT_EQ(work, (BoxRect{100, 100, 250, 230}));
  {
    LockedObject locked(h);
    EXPECT_EQ(locked.record().bounds(), (BoxRect{1800, 1800, 4500, 4140}));
    EXPECT_EQ(locked.record().angle(), 30);
  }
  work = {100, 100, 200, 200};
  EXPECT_FALSE(lfDragStep(4, -86, 0, work, ends));  // 14 wide
  EXPECT_EQ(work, (BoxRect{100, 100, 200, 200}));
  EXPECT_TRUE(lfDragStep(4, -85, 0, work, ends));   // 15 wide
  EXPECT_FALSE(lfDragStep(kHandleRegionBox, -101, 0, work, ends));  // off the page's left edge
  EXPECT_TRUE(lfDragStep(kHandleRegionBox, -100, 5, work, ends));
  EXPECT_EQ(work, (BoxRect{0, 105, 15, 205}));

  const Handle line = add(kShapeLine, {1800, 1800, 3600, 1800});
  select(line);
  ends[0] = {100, 100};
  ends[1] = {200, 100};
  ASSERT_TRUE(lfDragStep(1, 150, 0, work, ends));
  EXPECT_EQ(work, (BoxRect{200, 100, 250, 100}));
  LockedObject locked(line);
  EXPECT_EQ(locked.record().lineStart(), (PointXY{4500, 1800}));
  EXPECT_EQ(locked.record().lineEnd(), (PointXY{3600, 1800}));
  EXPECT_EQ(locked.record().bounds(), (BoxRect{3600, 1800, 4500, 1800}));
}

// On a page of 12000 x 15000 twips (600 x 750 view units of 20 twips).
TEST_F(EditSession, ObjectsAreKeptOnThePage) {
  viewState().twipsPerPixelX = viewState().twipsPerPixelY = 20;
  lfSetPageWidth(600);
  lfSetPageHeight(750);
  struct LineCase {
    PointXY from, to, keptFrom, keptTo;
  } const lines[] = {
      {{100, 9000}, {20000, 500}, {1, 9000}, {11999, 500}},
      {{500, 20000}, {400, 100}, {500, 14999}, {400, 1}},
      {{1000, 1000}, {3000, 2000}, {1000, 1000}, {3000, 2000}},
  };
  for (const LineCase& c : lines) {
    const BoxRect box = normalizeRect({c.from.x, c.from.y, c.to.x, c.to.y});
    const Handle h = add(kShapeLine, box);
    edit(h, [&](EffectObjectRef& r) {
      r.setLineStart(c.from);
      r.setLineEnd(c.to);
    });
    keepObjectOnPage(h);
    LockedObject locked(h);
    EXPECT_EQ(locked.record().lineStart(), c.keptFrom) << c.from.x;
    EXPECT_EQ(locked.record().lineEnd(), c.keptTo) << c.from.x;
  }

  // A turned polygon whose left corner lies 200 twips off the page moves 200 right, its characters too.
  BoxRect box{2000, 3000, 6000, 5000};
  const int left = rotatedBoundingBox(box, 45).left;
  box.left = static_cast<std::int16_t>(box.left - left - 200);
  box.right = static_cast<std::int16_t>(box.right - left - 200);
  const Handle turned = add(kShapePolygon, box, 45);
  const std::vector<CharPlacement> before = placements(turned);
  keepObjectOnPage(turned);
  const std::vector<CharPlacement> after = placements(turned);
  {
    LockedObject locked(turned);
    EXPECT_NEAR(locked.record().bounds().left, 0, 2);  // turned back and forth: a twip or two of rounding
    EXPECT_NEAR(locked.record().box().left - box.left, 200, 2);
    EXPECT_NEAR(locked.record().box().top, box.top, 2);
  }
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].x == kNotPlaced) continue;
    EXPECT_EQ(after[i].x, before[i].x + 200) << i;
    EXPECT_EQ(after[i].y, before[i].y) << i;
  }

  // A tiny box grows to 16 x 17 view units.
  const Handle tiny = add(kShapePolygon, {1000, 1000, 1100, 1100});
  keepObjectOnPage(tiny);
  LockedObject locked(tiny);
  EXPECT_EQ(locked.record().box(), (BoxRect{1000, 1000, 1320, 1340}));
}

}  // namespace
