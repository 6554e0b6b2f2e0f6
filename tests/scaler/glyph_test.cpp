// Glyph images: ink boxes against the AFM's character boxes, transforms, the raster bound and the cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/scaler/afm.h"
#include "tests/scaler/kit_support.h"

namespace {

using namespace scaler_test;

constexpr int kBlock = 219;  // the PC set's full block

struct Request {
  int points = 12;
  int setPoints = 12;
  int xdpi = 300;
  int ydpi = 300;
  scaler::Fixed2 shear{0, 0x10000};
  scaler::Fixed2 rotate{0x10000, 0};
  std::uint16_t bold = 0;
};

scaler::FontContext contextOf(std::uint32_t id, const Request& r) {
  scaler::FontContext fc = contextFor(id, r.points, r.xdpi, r.ydpi, r.setPoints);
  fc.shear = r.shear;
  fc.rotate = r.rotate;
  fc.xbold = fc.ybold = r.bold;
  return fc;
}

// The AFM box of a character as the request should render it, in pixels: grown to the right and
// upwards by the emboldening, slanted and turned in physical space, then scaled to each resolution.
struct Box {
  double left, right, bottom, top;
};
Box expectedBox(const AfmChar& ch, const Request& r) {
  const double grow = r.bold / 5.0;  // bold / 5000 em, in AFM units (1000 per em)
  const double slant = double(r.shear.x) / r.shear.y;
  const double length = std::hypot(double(r.rotate.x), double(r.rotate.y));
  const double c = r.rotate.x / length;
  const double s = r.rotate.y / length;
  Box box{1e9, -1e9, 1e9, -1e9};
  for (const double ax : {double(ch.llx), ch.urx + grow}) {
    for (const double ay : {double(ch.lly), ch.ury + grow}) {
      const double x = ax * r.setPoints / 72000.0;  // inches
      const double y = ay * r.points / 72000.0;
      const double slantedX = x + slant * y;
      const double px = (c * slantedX - s * y) * r.xdpi;
      const double py = (s * slantedX + c * y) * r.ydpi;
      box = {std::min(box.left, px), std::max(box.right, px), std::min(box.bottom, py), std::max(box.top, py)};
    }
  }
  return box;
}

void expectInkBox(std::uint32_t id, const Afm& afm, const char* name, int code, const Request& r) {
  ASSERT_EQ(scaler::CGIFfont(contextOf(id, r)), 0);
  const std::uint8_t* glyph = nullptr;
  ASSERT_EQ(scaler::CGIFchar(code, &glyph, 0), 0);
  const int width = scaler::glyphWord(glyph, scaler::kGlyphImage);
  EXPECT_EQ(scaler::glyphWord(glyph, scaler::kGlyphBytesPerRow), (width + 7) / 8);
  EXPECT_EQ(scaler::glyphWord(glyph, scaler::kGlyphRowCount), scaler::glyphWord(glyph, scaler::kGlyphImage + 2));
  const InkBox ink = inkBox(glyph);
  ASSERT_FALSE(ink.empty) << name;
  const Box want = expectedBox(afm.chars.at(name), r);
  EXPECT_NEAR(ink.left, want.left, 1.0) << name;
  EXPECT_NEAR(ink.right, want.right, 1.0) << name;
  EXPECT_NEAR(ink.bottom, want.bottom, 1.0) << name;
  EXPECT_NEAR(ink.top, want.top, 1.0) << name;
}

class Glyphs : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(startShippedKit(), 0);
    afm_ = readAfm(scaler::resolvedFace(kRoman).metricsFile);
    ASSERT_FALSE(afm_.chars.empty());
  }
  Afm afm_;
};

TEST_F(Glyphs, InkBoxesAreTheAfmBoxesScaled) {
  struct Row {
    const char* what;
    Request request;
  };
  const Row rows[] = {
      {"12 point at 300 dpi", {}},
      {"24 point at 300 dpi", {24, 24}},
      {"12 point at 600 dpi", {12, 12, 600, 600}},
      {"12 point at 300 x 150 dpi", {12, 12, 300, 150}},
      {"12 point set at 6 points", {12, 6}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const char letter : {'H', 'E', 'T', 'L', 'I'}) {
      expectInkBox(kRoman, afm_, std::string(1, letter).c_str(), letter, row.request);
    }
    expectInkBox(kRoman, afm_, "block", kBlock, row.request);
  }
}

// The full block is a square of one em with ink in every corner, so that any transform of it has a
// known box.
TEST_F(Glyphs, ShearRotationAndEmboldeningMoveTheInkBox) {
  struct Row {
    const char* what;
    Request request;
  };
  const scaler::Fixed2 italic{0x2C74, 0xFC1C};
  const Row rows[] = {
      {"a quarter turn", {.rotate = {0, 0x10000}}},
      {"a half turn", {.rotate = {-0x10000, 0}}},
      {"three quarter turns", {.rotate = {0, -0x10000}}},
      {"30 degrees", {.rotate = {56756, 32768}}},
      {"a quarter turn at 300 x 150 dpi", {.ydpi = 150, .rotate = {0, 0x10000}}},
      {"a 10-degree slant", {.shear = italic}},
      {"a 10-degree slant at 300 x 150 dpi", {.ydpi = 150, .shear = italic}},
      {"emboldened", {.points = 24, .setPoints = 24, .bold = 200}},
      {"emboldened, slanted and turned", {.points = 24, .setPoints = 24, .shear = italic, .rotate = {0, 0x10000}, .bold = 200}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    expectInkBox(kRoman, afm_, "block", kBlock, row.request);
  }
}

TEST(RasterBound, AGlyphLargerThanTheRasterBufferIsRefused) {
  // 'H' at 12 points and 300 dpi takes 5 bytes by 33 rows; a full stop takes a few bytes.
  ASSERT_EQ(startShippedKit(57072, 100), 0);
  ASSERT_EQ(scaler::CGIFfont(contextFor(kRoman, 12, 300)), 0);
  const std::uint8_t* glyph = nullptr;
  EXPECT_EQ(scaler::CGIFchar('H', &glyph, 0), scaler::kCgGlyphTooLarge);
  EXPECT_EQ(scaler::CGIFchar('.', &glyph, 0), 0);
  EXPECT_FALSE(inkBox(glyph).empty);

  // Far beyond the default buffer: refused before anything is rendered.
  ASSERT_EQ(startShippedKit(), 0);
  ASSERT_EQ(scaler::CGIFfont(contextFor(kRoman, 400, 10000)), 0);
  EXPECT_EQ(scaler::CGIFchar('H', &glyph, 0), scaler::kCgGlyphTooLarge);
}

TEST(GlyphCache, AHitReturnsTheSameImageAndEveryPartOfTheSelectionCounts) {
  ASSERT_EQ(startShippedKit(), 0);
  ASSERT_EQ(scaler::CGIFfont(contextFor(kRoman, 12, 300)), 0);
  const std::uint8_t* first = nullptr;
  ASSERT_EQ(scaler::CGIFchar('H', &first, 0), 0);
  const InkBox small = inkBox(first);
  const scaler::CacheStats before = scaler::glyphCacheStats();
  const std::uint8_t* again = nullptr;
  ASSERT_EQ(scaler::CGIFchar('H', &again, 0), 0);
  EXPECT_EQ(again, first);
  EXPECT_EQ(scaler::glyphCacheStats().hits, before.hits + 1);

  // Each of these selections must render anew, not reuse the 12-point image.
  struct Row {
    const char* what;
    scaler::FontContext context;
  };
  auto with = [](auto change) {
    scaler::FontContext fc = contextFor(kRoman, 12, 300);
    change(fc);
    return fc;
  };
  const Row rows[] = {
      {"point size", with([](auto& fc) { fc.point_size = 24 * 8; })},
      {"set size", with([](auto& fc) { fc.set_size = 24 * 8; })},
      {"x resolution", with([](auto& fc) { fc.xres = 600 * 39375 / 1000; })},
      {"y resolution", with([](auto& fc) { fc.yres = 600 * 39375 / 1000; })},
      {"shear", with([](auto& fc) { fc.shear = {0x2C74, 0xFC1C}; })},
      {"rotation", with([](auto& fc) { fc.rotate = {0, 0x10000}; })},
      {"emboldening", with([](auto& fc) { fc.xbold = fc.ybold = 200; })},
      {"face", with([](auto& fc) { fc.font_id = kSans; })},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(scaler::CGIFfont(row.context), 0);
    const std::uint8_t* glyph = nullptr;
    const std::size_t misses = scaler::glyphCacheStats().misses;
    ASSERT_EQ(scaler::CGIFchar('H', &glyph, 0), 0);
    EXPECT_EQ(scaler::glyphCacheStats().misses, misses + 1);
    const InkBox box = inkBox(glyph);
    EXPECT_FALSE(box.left == small.left && box.right == small.right && box.top == small.top &&
                 box.bottom == small.bottom && box.pixels == small.pixels);
  }
}

TEST(GlyphCache, StaysWithinThePoolAndDropsTheLeastRecentlyUsed) {
  constexpr std::uint32_t kPool = 2000;
  ASSERT_EQ(startShippedKit(kPool), 0);
  ASSERT_EQ(scaler::CGIFfont(contextFor(kRoman, 24, 300)), 0);
  const std::uint8_t* glyph = nullptr;
  ASSERT_EQ(scaler::CGIFchar('A', &glyph, 0), 0);
  const InkBox a = inkBox(glyph);
  for (char c = 'B'; c <= 'Z'; ++c) {
    ASSERT_EQ(scaler::CGIFchar(c, &glyph, 0), 0);
    EXPECT_LE(scaler::glyphCacheStats().bytes, kPool);
  }
  EXPECT_LT(scaler::glyphCacheStats().entries, 26u);
  const std::size_t misses = scaler::glyphCacheStats().misses;
  ASSERT_EQ(scaler::CGIFchar('A', &glyph, 0), 0);
  EXPECT_EQ(scaler::glyphCacheStats().misses, misses + 1);
  EXPECT_EQ(inkBox(glyph).pixels, a.pixels);

  // With no cache pool every glyph is rendered, and still delivered.
  ASSERT_EQ(startShippedKit(0), 0);
  ASSERT_EQ(scaler::CGIFfont(contextFor(kRoman, 24, 300)), 0);
  ASSERT_EQ(scaler::CGIFchar('A', &glyph, 0), 0);
  EXPECT_EQ(inkBox(glyph).pixels, a.pixels);
  EXPECT_EQ(scaler::glyphCacheStats().entries, 0u);
}

}  // namespace
