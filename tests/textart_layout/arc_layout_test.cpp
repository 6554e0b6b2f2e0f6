// The arc layout against the ellipse worked out here in floating point: centres on the shrunk ellipse,
// inside the sweep, one advance apart, turned along the tangent; centring, single characters, upright
// characters, texts too long and sizes too large.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document/fonts/font_layer.h"
#include "tests/textart_layout/layout_session.h"
#include "textart/layout/arc_layout.h"

namespace {

using tatest::gMessages;
using tatest::LayoutSession;

constexpr double kDegree = M_PI / 180;
constexpr BoxRect kBox{0, 0, 7200, 3600};
constexpr int kSize = 18;

// The ellipse the text runs on: the box shrunk by half an em.
struct Ellipse {
  double cx, cy, a, b;
};
Ellipse ellipseOf(const BoxRect& box, int size) {
  const int e = size * 20 / 2;
  const int l = box.left + e, t = box.top + e, r = box.right - e, b = box.bottom - e;
  const int cx = (r - l) / 2 + l, cy = (b - t) / 2 + t;
  return {double(cx), double(cy), double(cx - l), double(cy - t)};
}

struct ArcCase {
  int type;
  int sweep;
  char just;
};
void PrintTo(const ArcCase& c, std::ostream* os) { *os << "type " << c.type << " sweep " << c.sweep << " " << c.just; }

class ArcLayout : public LayoutSession, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(ArcLayout, CentresFollowTheEllipseInsideTheSweep) {
  const ArcCase c = GetParam();
  // A quarter of this ellipse is too short for the longer text.
  const std::string text = c.sweep < 180 ? "ON AN ARC" : "TEXT ON AN ARC";
  const Handle object = makeObject(c.type, kBox, text, kSize, c.just);
  edit(object, [&](EffectObjectRef r) { r.setArcSweep(c.sweep); });
  layoutEffectObject(object);
  EXPECT_TRUE(gMessages.empty());
  edit(object, [](EffectObjectRef r) { EXPECT_EQ(r.arcBandHeight(), kSize * 20); });

  const Ellipse e = ellipseOf(kBox, kSize);
  const double sign = c.type == kShapeLowerArc ? 1 : -1;  // the upper arc is the lower one mirrored
  const auto got = placements(object);
  int placed = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    const CharPlacement& p = got[i];
    if (p.x == kNotPlaced) continue;
    ++placed;
    const double x = p.x - e.cx, y = (p.y - e.cy) * sign;
    ASSERT_LE(std::fabs(x), e.a + 1);
    EXPECT_NEAR(std::fabs(y), e.b * std::sqrt(std::max(0.0, 1 - x * x / (e.a * e.a))), 3);
    // Angle about the centre, from the +x axis toward the bottom of the lower arc.
    const double polar = std::atan2(y, x) / kDegree;
    const double fromBottom = std::fabs(std::remainder(polar - 90, 360));
    EXPECT_LE(fromBottom, c.sweep / 2.0 + 3);

    // Turned along the tangent, in the direction the text runs (left to right across the bottom of the
    // lower arc); the upper arc's angles are the mirror image.
    const double t = std::atan2(y / e.b, x / e.a);
    const double tangent = sign * std::atan2(e.b * std::cos(t), e.a * std::sin(t)) / kDegree;
    EXPECT_NEAR(std::remainder(p.angle - tangent, 360), 0, 2);
    if (i > 0 && got[i - 1].x != kNotPlaced && c.just != 'F') {
      const int wa = widthAt(text[i - 1], kSize), wb = widthAt(text[i], kSize);
      const double advance = wa / 2 + wb / 2;
      // The walk sums whole-twip chords of a few twips each, each truncated, and places a character at
      // the first point that reaches its distance: centres come out at least one advance apart and at
      // most a sixth more (plus one chord, which is long near the ends of the ellipse).
      const double apart = std::hypot(p.x - got[i - 1].x, p.y - got[i - 1].y);
      EXPECT_GE(apart, advance - 2);
      EXPECT_LE(apart, advance * 7 / 6 + 20);
    }
  }
  EXPECT_GT(placed, 0);
  if (c.sweep >= 180) {
    EXPECT_EQ(placed, static_cast<int>(text.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    SweepsAndJustifications, ArcLayout,
    ::testing::Values(ArcCase{5, 180, 'L'}, ArcCase{5, 180, 'C'}, ArcCase{5, 180, 'R'}, ArcCase{5, 180, 'F'},
                      ArcCase{4, 180, 'L'}, ArcCase{4, 180, 'C'}, ArcCase{4, 180, 'R'}, ArcCase{4, 180, 'F'},
                      ArcCase{5, 90, 'L'}, ArcCase{5, 90, 'C'}, ArcCase{5, 90, 'R'}, ArcCase{4, 90, 'C'},
                      ArcCase{5, 270, 'L'}, ArcCase{5, 270, 'C'}, ArcCase{5, 270, 'R'}, ArcCase{4, 270, 'F'},
                      ArcCase{5, 360, 'L'}, ArcCase{5, 360, 'C'}, ArcCase{4, 360, 'R'}, ArcCase{5, 360, 'F'}));

TEST_F(LayoutSession, ArcCentringMirrorsASymmetricText) {
  for (const int type : {kShapeLowerArc, kShapeUpperArc}) {
    SCOPED_TRACE(type);
    const Handle object = makeObject(type, kBox, "MOOM", kSize, 'C');
    layoutEffectObject(object);
    const Ellipse e = ellipseOf(kBox, kSize);
    const auto got = placements(object);
    for (std::size_t i = 0; i < 2; ++i) {
      const CharPlacement& l = got[i];
      const CharPlacement& r = got[3 - i];
      EXPECT_NEAR(l.x - e.cx, e.cx - r.x, 4);
      EXPECT_NEAR(l.y, r.y, 3);
      EXPECT_NEAR(std::remainder(l.angle + r.angle, 360), 0, 1);
    }
  }
}

TEST_F(LayoutSession, OneCentredCharacterSitsAtTheArcsMiddle) {
  const Ellipse e = ellipseOf(kBox, kSize);
  for (const int type : {kShapeLowerArc, kShapeUpperArc}) {
    const Handle object = makeObject(type, kBox, "A", kSize, 'C');
    layoutEffectObject(object);
    const CharPlacement p = placements(object)[0];
    EXPECT_EQ(p.x, e.cx);
    EXPECT_EQ(p.y, type == kShapeLowerArc ? e.cy + e.b : e.cy - e.b);
    EXPECT_EQ(p.angle, 0);
  }
}

TEST_F(LayoutSession, SweepsCloseToAHalfAreAHalf) {
  const Handle half = makeObject(kShapeLowerArc, kBox, "HALF WAY", kSize, 'L');
  layoutEffectObject(half);
  for (const int sweep : {178, 182}) {
    const Handle object = makeObject(kShapeLowerArc, kBox, "HALF WAY", kSize, 'L');
    edit(object, [&](EffectObjectRef r) { r.setArcSweep(sweep); });
    layoutEffectObject(object);
    EXPECT_EQ(placements(object), placements(half)) << sweep;
  }
}

TEST_F(LayoutSession, UprightArcCharactersAreSpacedByTheWidthOfM) {
  const Handle object = makeObject(kShapeLowerArc, kBox, "iWiWi", kSize, 'C', kObjectUpright);
  layoutEffectObject(object);
  const auto got = placements(object);
  const int m = widthAt('M', kSize);
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_NE(got[i].x, kNotPlaced);
    EXPECT_EQ(got[i].angle, 0);
    if (i > 0) {
      const double apart = std::hypot(got[i].x - got[i - 1].x, got[i].y - got[i - 1].y);
      EXPECT_GE(apart, m - 2);
      EXPECT_LE(apart, m * 7 / 6 + 20);
    }
  }
}

TEST_F(LayoutSession, AFullTurnAroundALargePageIsLongerThan32767Twips) {
  const Handle object = makeObject(kShapeLowerArc, {0, 0, 16000, 16000}, "ONCE ROUND", 30, 'C');
  edit(object, [](EffectObjectRef r) { r.setArcSweep(360); });
  layoutEffectObject(object);
  EXPECT_TRUE(gMessages.empty());
  for (const CharPlacement& p : placements(object)) EXPECT_NE(p.x, kNotPlaced);
}

TEST_F(LayoutSession, ArcTextsTooLongOrTooLargeAreNotPlaced) {
  const Handle longText = makeObject(kShapeLowerArc, kBox, std::string(79, 'W'), kSize, 'C');
  layoutEffectObject(longText);
  EXPECT_EQ(gMessages, std::vector<int>{kMessageTextDoesNotFit.id});
  for (const CharPlacement& p : placements(longText)) EXPECT_EQ(p.x, kNotPlaced);

  // A 400-twip square takes characters up to 9 points; a larger one is refused without a message.
  gMessages.clear();
  const BoxRect small{0, 0, 400, 400};
  const Handle fits = makeObject(kShapeLowerArc, small, "A", 9, 'C');
  layoutEffectObject(fits);
  EXPECT_NE(placements(fits)[0].x, kNotPlaced);
  const Handle tooLarge = makeObject(kShapeLowerArc, small, "A", 10, 'C');
  layoutEffectObject(tooLarge);
  EXPECT_EQ(placements(tooLarge)[0].x, kNotPlaced);
  EXPECT_TRUE(gMessages.empty());
}

}  // namespace
