// The perspective layout against the trapezoid worked out here in floating point: corners, sizes shrinking
// or growing along the band, letters on the bottom edge, and what is left out.
#include <gtest/gtest.h>

#include <cmath>

#include "document/fonts/font_layer.h"
#include "tests/textart_layout/layout_session.h"
#include "textart/layout/trapezoid_layout.h"

namespace {

using tatest::gMessages;
using tatest::LayoutSession;

constexpr double kDegree = M_PI / 180;

// The whole-degree angle of the bottom edge, rounded up away from the +x axis as the table search does.
int edgeAngle(double dx, double dy) {
  const double degrees = std::ceil(std::asin(std::fabs(dy) / std::hypot(dx, dy)) / kDegree - 1e-9);
  return dy < 0 ? 360 - static_cast<int>(degrees) : static_cast<int>(degrees);
}

struct Trapezoid {
  double blx, bly, brx, bry;
};

double distanceFromEdge(const Trapezoid& t, double x, double y) {
  const double dx = t.brx - t.blx, dy = t.bry - t.bly;
  return std::fabs(dx * (y - t.bly) - dy * (x - t.blx)) / std::hypot(dx, dy);
}

class Perspective : public LayoutSession {
 protected:
  Handle laidOut(BoxRect box, const char* text, int size, int direction, std::uint16_t flags) {
    const Handle object = makeObject(kShapePerspective, box, text, size, 'C', flags);
    edit(object, [&](EffectObjectRef r) { r.setPerspectiveDirection(direction); });
    layoutEffectObject(object);
    return object;
  }
  static PointXY corner(Handle object, int i) {
    PointXY p;
    edit(object, [&](EffectObjectRef r) { p = r.perspectiveCorner(i); });
    return p;
  }
};

TEST_F(Perspective, TiltedLettersShrinkAlongTheBottomEdge) {
  const BoxRect box{0, 0, 4000, 1000};
  const Handle object = laidOut(box, "PERSPECTIVE", 10, 0, 0);
  EXPECT_TRUE(gMessages.empty());

  // The right side is the object's 10 points about the middle; the edge's slope is that of its whole angle.
  const int a = edgeAngle(4000, -400);
  const double t = std::trunc(4000 * std::tan(a * kDegree));
  EXPECT_EQ(corner(object, 0), (PointXY{0, 1000}));
  EXPECT_EQ(corner(object, 1), (PointXY{4000, static_cast<std::int16_t>(1000 + t)}));
  EXPECT_EQ(corner(object, 2), (PointXY{0, 0}));
  EXPECT_EQ(corner(object, 3), (PointXY{4000, 400}));
  const Trapezoid edge{0, 1000, 4000, 1000 + t};

  const auto got = placements(object);
  // The first letter is as tall as the left side measured across the edge's direction.
  EXPECT_NEAR(got[0].size, 1000 * std::cos(a * kDegree) / 20, 1);
  int placed = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    if (got[i].x == kNotPlaced) continue;
    ++placed;
    EXPECT_EQ(std::remainder(got[i].angle + a, 360.0), 0);
    EXPECT_LE(distanceFromEdge(edge, got[i].x, got[i].y), 2.5);
    EXPECT_GE(got[i].size, 10);
    if (i > 0) {
      EXPECT_LE(got[i].size, got[i - 1].size);
    }
    if (i > 0 && got[i - 1].x != kNotPlaced) {
      // Along the edge, each letter sits one advance (at the previous letter's size) further on.
      const double along = std::hypot(got[i].x - got[i - 1].x, got[i].y - got[i - 1].y);
      const int advance = widthAt(got[i - 1].character, got[i - 1].size) -
                          (-ifKernPair(got[i - 1].character, got[i].character, got[i - 1].size));
      EXPECT_NEAR(along, advance, 3);
    }
    // Its cell ends inside the box.
    const double right = got[i].x + widthAt(got[i].character, got[i].size) * std::cos(a * kDegree);
    EXPECT_LE(right, box.right + 1);
  }
  EXPECT_GT(placed, 3);
}

TEST_F(Perspective, UprightLettersStandOnTheBottomEdgeAtTheLocalHeight) {
  const Handle object = laidOut({0, 0, 6000, 1400}, "UPRIGHT", 12, 0, kObjectUpright);
  const PointXY bl = corner(object, 0), br = corner(object, 1), tl = corner(object, 2);
  const Trapezoid edge{static_cast<double>(bl.x), static_cast<double>(bl.y), static_cast<double>(br.x),
                       static_cast<double>(br.y)};
  const double midY = std::trunc((bl.y + tl.y) / 2.0);
  const auto got = placements(object);
  EXPECT_EQ(got[0].size, 70);  // the full left side, in points
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(got[i].x, kNotPlaced);
    EXPECT_EQ(got[i].angle, 0);
    EXPECT_LE(distanceFromEdge(edge, got[i].x, got[i].y), 2.5);
    if (i > 0) {
      EXPECT_NEAR(got[i].size, (got[i].y - midY) / 10, 1);
    }
  }
}

TEST_F(Perspective, GrowingBandsStartAtTheObjectSize) {
  const Handle object = laidOut({0, 0, 6000, 1400}, "GROWING", 12, 1, 0);
  const auto got = placements(object);
  EXPECT_EQ(got[0].size, 12);
  for (std::size_t i = 1; i < got.size(); ++i) {
    if (got[i].x != kNotPlaced) {
      EXPECT_GE(got[i].size, got[i - 1].size) << i;
    }
  }
  EXPECT_GT(got.back().size, 12);
}

TEST_F(Perspective, TheTallSideIsCutTo2880Twips) {
  const BoxRect box{0, 0, 4000, 3500};
  const Handle tilted = laidOut(box, "AB", 10, 0, 0);
  EXPECT_EQ(corner(tilted, 0), (PointXY{0, 3500}));
  EXPECT_EQ(corner(tilted, 2), (PointXY{0, 620}));
  const Handle upright = laidOut(box, "AB", 10, 0, kObjectUpright);
  EXPECT_EQ(corner(upright, 0), (PointXY{0, 3190}));
  EXPECT_EQ(corner(upright, 2), (PointXY{0, 310}));
}

TEST_F(Perspective, LettersPastTheBoxAreLeftOut) {
  const BoxRect box{0, 0, 2000, 600};
  const Handle object = laidOut(box, "A TEXT MUCH LONGER THAN ITS BOX", 10, 0, 0);
  const auto got = placements(object);
  EXPECT_NE(got[0].x, kNotPlaced);
  EXPECT_EQ(got.back().x, kNotPlaced);
  for (const CharPlacement& p : got) {
    if (p.x == kNotPlaced) continue;
    EXPECT_GE(p.x, box.left);
    EXPECT_LE(p.x + widthAt(p.character, p.size) * 0.99, box.right + 1);
  }
}

TEST_F(Perspective, EdgesAQuarterTurnApartLayNothingOut) {
  // The band's edges meet at a right angle: no letter can be sized along it.
  const Handle object = laidOut({0, 0, 1000, 2880}, "AB", 45, 0, 0);
  EXPECT_EQ(gMessages, std::vector<int>{kMessageCannotLayOut.id});
  for (const CharPlacement& p : placements(object)) EXPECT_EQ(p.x, kNotPlaced);
}

TEST_F(Perspective, SizesAbove144LeftByTheLoopUnplaceEverything) {
  // The letters the loop never reaches keep the size they were made with.
  const Handle object = makeObject(kShapePerspective, {0, 0, 2000, 600}, "A TEXT MUCH LONGER THAN ITS BOX", 150);
  edit(object, [](EffectObjectRef r) { r.setPerspectiveSize(10); });
  layoutEffectObject(object);
  EXPECT_EQ(gMessages, std::vector<int>{kMessageCannotLayOut.id});
  for (const CharPlacement& p : placements(object)) EXPECT_EQ(p.x, kNotPlaced);
}

}  // namespace
