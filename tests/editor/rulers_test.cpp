// The rulers in each unit at each scale, the grid dots, and the grid step of a damaged document.
#include <cmath>

#include "editor/workspace/workspace.h"
#include "foundation/resources/resource_file.h"
#include "foundation/video/video_binding.h"
#include "tests/editor/editor_fixture.h"

namespace {

constexpr const char* kEmptyPage = "document\npage\n";
constexpr std::uint8_t kRulerInk = 0, kRulerPaper = 7;

// Digit d of the ruler digits resource: seven rows of five pixels, 1 = ink.
std::array<std::uint8_t, 7> digitRows(int d) {
  std::uint16_t count = 0, length = 0;
  int error = 0;
  const Handle h = getResource(kRulerDigitsResource, &count, &length, &error);
  std::array<std::uint8_t, 7> rows{};
  const auto* bytes = static_cast<const std::uint8_t*>(globalLock(h));
  for (int r = 0; r < 7; ++r) rows[r] = bytes[2 + 11 * d + 4 + r];
  globalUnlock(h);
  globalFree(h);
  return rows;
}

struct RulerProbe {
  ViewScale scale;
  int unit;
  int resolution;   // dots per inch of the scale
  double unitDots;  // pixels per unit
  int ticks;        // ticks per unit
  int halfTick;     // the length of the tick halfway through a unit
  int label;        // the label of the first whole unit
  const char* name;
};
void PrintTo(const RulerProbe& p, std::ostream* os) { *os << p.name; }

class RulerTest : public EditorViewTest, public ::testing::WithParamInterface<RulerProbe> {
 protected:
  // The horizontal ruler's band: bitmap column s, row r (r 0 is the band's top row).
  static std::uint8_t hPixel(int s, int r) { return pixel(pageView().viewLeft + s, pageView().viewTop - 16 + r); }
  static std::uint8_t vPixel(int r, int s) { return pixel(pageView().viewLeft - 16 + r, pageView().viewTop + s); }

  // The tick at column s is `length` pixels long, standing on the band's inner edge.
  static void expectTick(bool vertical, int s, int length) {
    SCOPED_TRACE((vertical ? "vertical tick at " : "horizontal tick at ") + std::to_string(s));
    auto at = [&](int r) { return vertical ? vPixel(r, s) : hPixel(s, r); };
    for (int r = 15 - length; r <= 15; ++r) EXPECT_EQ(at(r), kRulerInk) << "row " << r;
    EXPECT_EQ(at(14 - length), kRulerPaper) << "row " << 14 - length;
  }

  // Digit d drawn with its top-left corner at band column x, row y (or x, y swapped when vertical). On
  // the vertical ruler the short ticks run into the digits' columns, so only their ink is checked there.
  static void expectDigit(bool vertical, int x, int y, int d) {
    SCOPED_TRACE("digit " + std::to_string(d) + " at " + std::to_string(x) + "," + std::to_string(y));
    const auto rows = digitRows(d);
    for (int j = 0; j < 7; ++j) {
      for (int i = 0; i < 5; ++i) {
        const bool ink = rows[j] & (0x80 >> i);
        const std::uint8_t p = vertical ? vPixel(x + i, y + j) : hPixel(x + i, y + j);
        if (ink || !vertical) {
          EXPECT_EQ(p, ink ? kRulerInk : kRulerPaper) << "pixel " << i << "," << j;
        }
      }
    }
  }
};

}  // namespace

TEST_P(RulerTest, TicksAndDigitsStandWhereTheUnitPutsThem) {
  const RulerProbe p = GetParam();
  open(kEmptyPage, 1, p.scale);
  ASSERT_EQ(videoGetState()->resolutionX, p.resolution);
  editorState().workspace.measureUnit = p.unit;
  ikview::drawPage();
  for (const bool vertical : {false, true}) {
    const int unit = static_cast<int>(std::ceil(p.unitDots));
    expectTick(vertical, unit, 12);
    expectTick(vertical, static_cast<int>(std::ceil(2 * p.unitDots)), 12);
    expectTick(vertical, static_cast<int>(std::ceil(p.unitDots / 2)), p.halfTick);
    expectTick(vertical, static_cast<int>(std::ceil(p.unitDots / p.ticks)), 3);
    if (vertical) {
      expectDigit(true, 8, unit - 9, p.label % 10);
      if (p.label > 9) expectDigit(true, 2, unit - 9, p.label / 10);
    } else if (p.label < 10) {
      expectDigit(false, unit - 7, 2, p.label);
    } else {
      expectDigit(false, unit - 5, 2, p.label / 10);
      expectDigit(false, unit + 1, 2, p.label % 10);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    UnitsAndScales, RulerTest,
    ::testing::Values(RulerProbe{ViewScale::Normal, kUnitInches, 80, 80, 16, 9, 1, "InchesActual"},
                      RulerProbe{ViewScale::Enlarged, kUnitInches, 160, 160, 16, 9, 1, "InchesEnlarged"},
                      RulerProbe{ViewScale::Condensed, kUnitInches, 40, 40, 8, 6, 1, "InchesCondensed"},
                      RulerProbe{ViewScale::Normal, kUnitPicas, 80, 80, 6, 3, 6, "PicasActual"},
                      RulerProbe{ViewScale::Enlarged, kUnitPicas, 160, 160, 6, 3, 6, "PicasEnlarged"},
                      RulerProbe{ViewScale::Normal, kUnitCentimetres, 80, 8000 / 254.0, 2, 3, 1, "CentimetresActual"},
                      RulerProbe{ViewScale::Condensed, kUnitCentimetres, 40, 4000 / 254.0, 2, 3, 1, "CentimetresCondensed"}),
    [](const ::testing::TestParamInfo<RulerProbe>& info) { return std::string(info.param.name); });

TEST_F(EditorViewTest, RulerBitmapsFollowTheUnitAndTheScale) {
  open(kEmptyPage);
  ikview::drawPage();
  WorkspaceSettings& w = editorState().workspace;
  EXPECT_NE(w.hRulerBitmap, 0);
  EXPECT_EQ(w.hRulerUnit, kUnitInches);
  w.measureUnit = kUnitPicas;
  redrawRulersIfShown();
  EXPECT_EQ(w.hRulerUnit, kUnitPicas);
  EXPECT_EQ(w.vRulerUnit, kUnitPicas);
  zoomInCommand();
  // The bitmaps were freed by the scale change and built again at the new resolution: 15 inches long.
  EXPECT_EQ(globalSize(w.vRulerBitmap), 4u + 2u * 15 * 160);
  // Picas labels of two digits: 12 at the second inch.
  EXPECT_EQ(pixel(pageView().viewLeft + 320 - 5 + 2, pageView().viewTop - 16 + 2), kRulerInk);
}

TEST_F(EditorViewTest, GridDotsFollowThePageAndAZeroStepDrawsNone) {
  open("document grid-flags=1 grid-size=720\npage\n");
  ASSERT_EQ(editorState().workspace.gridStepX, 40);
  ikview::drawPage();
  const PageView& v = pageView();
  // The first dot is one step in: a plus sign centred on (left + 40, top + 40).
  const int x = v.viewLeft + 40, y = v.viewTop + 40;
  EXPECT_EQ(pixel(x, y), kInk);
  EXPECT_EQ(pixel(x - 1, y), kInk);
  EXPECT_EQ(pixel(x, y - 1), kInk);
  EXPECT_EQ(pixel(x - 1, y - 1), kPaper);
  EXPECT_EQ(pixel(x + 40, y + 40), kInk);
  EXPECT_EQ(pixel(x + 20, y + 20), kPaper);
  // Scrolled by 13 units, the dots stay on the page's grid.
  scrollView(1, 13);
  ikview::drawPage();
  EXPECT_EQ(pixel(x, y - 13), kInk);

  for (const char* description : {"document grid-flags=1 grid-size=0\npage\n", "document grid-flags=1 grid-size=-720\npage\n"}) {
    open(description);
    EXPECT_EQ(editorState().workspace.gridStepX, 0);
    ikview::drawPage();
    for (int k = 1; k < 10; ++k) EXPECT_EQ(pixel(v.viewLeft + k * 17, v.viewTop + k * 13), kPaper);
    EXPECT_EQ(snapToGrid(123, 0), 123);
    EXPECT_EQ(snapScreenToGrid(123, 0, 40, 16), 123);
  }
  EXPECT_EQ(snapToGrid(59, 40), 40);
  EXPECT_EQ(snapToGrid(60, 40), 80);
}

TEST_F(EditorViewTest, RulerDigitsNearTheBitmapsEdgesAreCut) {
  open(kEmptyPage);
  // Eight pixels to the unit: the first vertical label starts a row above the bitmap, and the
  // horizontal one at column 1; both are cut at the bitmap's edges and nothing outside it changes.
  for (const bool vertical : {true, false}) {
    const Handle h = buildRulerBitmap(1, 8, 4, 1, 1, 12, vertical);
    ASSERT_NE(h, 0);
    EXPECT_EQ(globalSize(h), vertical ? 4u + 2u * 12 : 4u + 2u * 16);
    const auto* b = static_cast<const std::uint8_t*>(globalLock(h));
    EXPECT_EQ(b[0] | b[1] << 8, vertical ? 16 : 12);
    EXPECT_EQ(b[4], 0x00) << "the frame's first row, under the cut digit";
    globalUnlock(h);
    globalFree(h);
  }
}

// Quarter-inch ticks at 80 pixels an inch (the tab ruler's): only the whole inches carry a label, the
// digit left of their tick; the quarters have their ticks alone.
TEST_F(EditorViewTest, RulerLabelsStandAtWholeUnitsOnly) {
  open(kEmptyPage);
  const Handle h = buildRulerBitmap(1, 80, 4, 1, 1, 240, false);
  ASSERT_NE(h, 0);
  const auto* b = static_cast<const std::uint8_t*>(globalLock(h));
  const auto ink = [&](int x0, int x1) {
    int n = 0;
    for (int y = 2; y <= 8; ++y)
      for (int x = x0; x <= x1; ++x) n += ((b[4 + y * 30 + x / 8] >> (7 - x % 8)) & 1) == 0;
    return n;
  };
  EXPECT_EQ(ink(12, 19), 0) << "no label at the first quarter";
  EXPECT_EQ(ink(52, 59), 0) << "none at the third";
  EXPECT_GT(ink(73, 79), 0) << "the 1 of the first inch";
  EXPECT_GT(ink(153, 159), 0) << "the 2 of the second";
  globalUnlock(h);
  globalFree(h);
}

TEST_F(EditorViewTest, PatternSpansTakeARowOfThePatternEach) {
  open(kEmptyPage);
  ikview::drawPage();
  std::uint8_t pattern[16];
  for (int i = 0; i < 16; ++i) pattern[i] = static_cast<std::uint8_t>(1 << (i % 8));  // one pixel a row
  // From row 21: the bytes from index 21 mod 8 = 5 onwards, eight of them, then again.
  drawPatternSpan(200, 21, 215, 36, pattern);
  for (int y = 21; y <= 36; ++y) {
    const int bit = (5 + (y - 21) % 8) % 8;  // the set bit of the row's byte
    for (int x = 200; x <= 215; ++x) {
      const bool set = ((x % 8) == 7 - bit);
      if (set) EXPECT_EQ(ikview::screenPixel(x, y), 9) << x << "," << y;
      else EXPECT_NE(ikview::screenPixel(x, y), 9) << x << "," << y;
    }
  }
}
