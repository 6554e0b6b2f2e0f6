// The straight-line layout and the steps the layouts share, checked against positions worked out here
// in floating point from the face's advance widths.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/input/cursors.h"
#include "tests/textart_layout/layout_session.h"
#include "textart/layout/text_layout.h"

namespace {

using tatest::gMessages;
using tatest::LayoutSession;

struct LineCase {
  const char* name;
  PointXY start, end;
  const char* text;
  char just;
  int spacing;
  int angle;  // object angle: the stored ends are the unturned ones turned by it
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Where the layout should put each origin on the unturned baseline, in floating point.
std::vector<std::pair<double, double>> expectedOrigins(const LineCase& c, int size) {
  const std::string text = c.text;
  const int n = static_cast<int>(text.size());
  const double dx = c.end.x - c.start.x, dy = c.end.y - c.start.y;
  const double length = std::floor(std::hypot(dx, dy));
  const double ux = dx / length, uy = dy / length;
  std::vector<double> w;
  double width = (n - 1) * c.spacing;
  for (char ch : text) {
    w.push_back(LayoutSession::widthAt(ch, size) * 1.0);
    width += w.back();
  }
  double spacing = c.spacing, extra = 0, start = 0;
  const int spaces = static_cast<int>(std::count(text.begin(), text.end(), ' '));
  if (c.just == 'C') start = (length - width) / 2;
  if (c.just == 'R') start = length - width;
  if (c.just == 'F' && spaces > 0) {
    spacing = 0;
    extra = std::trunc((length - width) / spaces);
  }
  if (c.just == 'F' && spaces == 0) spacing += std::trunc((length - width) / (n - 1));
  std::vector<std::pair<double, double>> out;
  double along = start;
  for (int i = 0; i < n; ++i) {
    out.emplace_back(c.start.x + ux * along, c.start.y + uy * along);
    along += w[static_cast<std::size_t>(i)] + spacing + (text[static_cast<std::size_t>(i)] == ' ' ? extra : 0);
  }
  return out;
}

class LineLayout : public LayoutSession, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineLayout, OriginsLieOnTheBaselineAtTheirAdvances) {
  const LineCase& c = GetParam();
  constexpr int kSize = 24;
  const BoxRect box{std::min(c.start.x, c.end.x), std::min(c.start.y, c.end.y), std::max(c.start.x, c.end.x),
                    std::max(c.start.y, c.end.y)};
  const Handle object = makeObject(kShapeLine, box, c.text, kSize, c.just);
  edit(object, [&](EffectObjectRef r) {
    r.setCharSpacing(c.spacing);
    r.setAngle(c.angle);
    const Fixed* sine = lockSineTable();
    const PackedPoint s = rotatePointInBox(c.start.x, c.start.y, c.angle, box, sine);
    const PackedPoint e = rotatePointInBox(c.end.x, c.end.y, c.angle, box, sine);
    r.setLineStart({pointX(s), pointY(s)});
    r.setLineEnd({pointX(e), pointY(e)});
  });
  PointXY storedStart, storedEnd;
  edit(object, [&](EffectObjectRef r) {
    storedStart = r.lineStart();
    storedEnd = r.lineEnd();
  });
  layoutEffectObject(object);
  EXPECT_TRUE(gMessages.empty());

  const auto expected = expectedOrigins(c, kSize);
  const auto got = placements(object);
  ASSERT_EQ(got.size(), expected.size());
  const double expectedAngle = std::fmod(360 - std::atan2(c.end.y - c.start.y, c.end.x - c.start.x) * 180 / M_PI, 360);
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    const double tolerance = 2.0 + static_cast<double>(i);  // truncation of each advance and of the turn
    EXPECT_NEAR(got[i].x, expected[i].first, tolerance);
    EXPECT_NEAR(got[i].y, expected[i].second, tolerance);
    EXPECT_EQ(got[i].size, kSize);
    EXPECT_NEAR(std::remainder(got[i].angle - expectedAngle, 360.0), 0, 1.01);
  }
  edit(object, [&](EffectObjectRef r) {
    EXPECT_EQ(r.lineStart(), storedStart);
    EXPECT_EQ(r.lineEnd(), storedEnd);
    EXPECT_EQ(r.justification(), c.just);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Baselines, LineLayout,
    ::testing::Values(LineCase{"left", {0, 1000}, {6000, 1000}, "HELLO", 'L', 0, 0},
                      LineCase{"centre", {0, 1000}, {6000, 1000}, "HELLO", 'C', 0, 0},
                      LineCase{"right", {0, 1000}, {6000, 1000}, "HELLO", 'R', 0, 0},
                      LineCase{"full_with_spaces", {0, 1000}, {6000, 1000}, "AB CD EF", 'F', 0, 0},
                      LineCase{"full_without_spaces", {0, 1000}, {6000, 1000}, "WORD", 'F', 0, 0},
                      LineCase{"negative_spacing", {0, 1000}, {6000, 1000}, "HELLO", 'L', -20, 0},
                      LineCase{"other_letter_as_left", {0, 1000}, {6000, 1000}, "HELLO", 'X', 0, 0},
                      LineCase{"down_the_page", {500, 500}, {3500, 2500}, "SLOPE", 'C', 0, 0},
                      LineCase{"leftward", {6000, 2000}, {1000, 2000}, "BACK", 'L', 0, 0},
                      LineCase{"turned_object", {1000, 3000}, {7000, 3000}, "TURNED", 'C', 10, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutSession, RightAnglesComeOutOneDegreeShort) {
  struct Case {
    PointXY start, end;
    int angle;
  };
  for (const Case c : {Case{{0, 0}, {0, 2000}, 271}, Case{{0, 2000}, {0, 0}, 89}, Case{{2000, 0}, {0, 0}, 179},
                       Case{{0, 0}, {2000, 0}, 0}}) {
    const Handle object = makeObject(kShapeLine, {0, 0, 2000, 2000}, "AB", 12);
    edit(object, [&](EffectObjectRef r) {
      r.setLineStart(c.start);
      r.setLineEnd(c.end);
    });
    layoutEffectObject(object);
    for (const CharPlacement& p : placements(object)) EXPECT_EQ(p.angle, c.angle);
  }
}

TEST_F(LayoutSession, UprightCharactersAdvanceByTheirEmOnAVerticalBaseline) {
  const Handle object = makeObject(kShapeLine, {1000, 0, 1000, 3000}, "ABC", 12, 'C', kObjectUpright);
  layoutEffectObject(object);
  const auto got = placements(object);
  // Measured length: three ems less the last one, centred on the 3000-twip line.
  const int first = (3000 - 2 * 240) / 2;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(got[static_cast<std::size_t>(i)].x, 1000);
    EXPECT_EQ(got[static_cast<std::size_t>(i)].y, first + 240 * i);
    EXPECT_EQ(got[static_cast<std::size_t>(i)].angle, 0);
  }
}

TEST_F(LayoutSession, KerningAppliesOnlyAboveTheThreshold) {
  struct Case {
    int size;
    std::uint8_t threshold;
    bool kerned;
  };
  for (const Case c : {Case{12, 10, true}, Case{10, 10, false}, Case{12, 255, false}, Case{12, 0, true}}) {
    SCOPED_TRACE(c.size * 1000 + c.threshold);
    const Handle object = makeObject(kShapeLine, {0, 1000, 6000, 1000}, "AV", c.size);
    edit(object, [&](EffectObjectRef r) { r.setKerning(c.threshold); });
    layoutEffectObject(object);
    const auto got = placements(object);
    const int pair = ifKernPair('A', 'V', c.size);
    ASSERT_LT(pair, 0);  // the face sets this pair closer
    EXPECT_EQ(got[1].x - got[0].x, widthAt('A', c.size) + (c.kerned ? pair : 0));
  }
}

TEST_F(LayoutSession, OneCharacterWithFullJustificationIsCentred) {
  const Handle object = makeObject(kShapeLine, {0, 1000, 4000, 1000}, "W", 20, 'F');
  layoutEffectObject(object);
  EXPECT_EQ(placements(object)[0].x, (4000 - widthAt('W', 20)) / 2);
  edit(object, [](EffectObjectRef r) { EXPECT_EQ(r.justification(), 'F'); });
}

TEST_F(LayoutSession, TextThatDoesNotFitIsNotPlaced) {
  struct Case {
    const char* name;
    int type;
    BoxRect box;
    std::string text;
    int size;
  };
  const Case cases[] = {
      {"longer than the line", kShapeLine, {0, 1000, 600, 1000}, "MUCH TOO LONG", 24},
      {"line of no length", kShapeLine, {500, 500, 500, 500}, "A", 12},
      {"polygon box too low", kShapePolygon, {0, 0, 4000, 200}, "A", 12},
      {"arc box too low", kShapeLowerArc, {0, 0, 4000, 200}, "A", 12},
      {"perspective box too low", kShapePerspective, {0, 0, 4000, 200}, "A", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMessages.clear();
    setToolMode(2);
    const Handle object = makeObject(c.type, c.box, c.text, c.size, 'C');
    layoutEffectObject(object);
    EXPECT_EQ(gMessages, std::vector<int>{kMessageTextDoesNotFit.id});
    for (const CharPlacement& p : placements(object)) {
      EXPECT_EQ(p.x, kNotPlaced);
      EXPECT_EQ(p.y, kNotPlaced);
    }
    EXPECT_EQ(getToolMode(), 2);
  }
}

TEST_F(LayoutSession, LayoutsReadAtMost79CharactersUpToAZeroByte) {
  const Handle object = makeObject(kShapeLine, {0, 1000, 30000, 1000}, std::string(100, 'i'), 6);
  layoutEffectObject(object);
  auto got = placements(object);
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].x != kNotPlaced, i < 79) << i;

  edit(object, [](EffectObjectRef r) {
    LockedPlacements entries(r.characters());
    CharPlacement p = entries.get(3);
    p.character = 0;
    entries.set(3, p);
  });
  layoutEffectObject(object);
  got = placements(object);
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].x != kNotPlaced, i < 3) << i;
}

TEST_F(LayoutSession, RemappingMovesPlacedEntriesWithTheBox) {
  const BoxRect oldBox{1000, 1000, 4999, 2999};
  const BoxRect newBox{2000, 500, 9999, 6499};
  const Handle object = makeObject(kShapePolygon, oldBox, "BOX", 12, 'C');
  layoutEffectObject(object);
  edit(object, [](EffectObjectRef r) {
    LockedPlacements entries(r.characters());
    CharPlacement p = entries.get(2);
    p.x = p.y = kNotPlaced;
    entries.set(2, p);
  });
  const auto before = placements(object);
  remapPlacements(object, newBox, oldBox);
  const auto after = placements(object);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(after[i].x, newBox.left + (before[i].x - oldBox.left) * 2.0, 1);
    EXPECT_NEAR(after[i].y, newBox.top + (before[i].y - oldBox.top) * 3.0, 1);
    EXPECT_EQ(after[i].angle, before[i].angle);
  }
  EXPECT_EQ(after[2].x, kNotPlaced);
  EXPECT_EQ(after[2].y, kNotPlaced);
}

}  // namespace
