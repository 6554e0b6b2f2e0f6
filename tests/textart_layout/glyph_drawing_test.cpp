// Glyphs of effect objects drawn into a 1-bit bitmap (1 = white): ink lands where the placements say
// (compared with the font layer drawing the same character at the pen position worked out here), turned
// with the object, shadows before glyphs, patterns filling the glyphs, and the entries that are skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/fonts/font_layer.h"
#include "foundation/services/program_services.h"
#include "tests/textart_layout/layout_session.h"
#include "textart/layout/glyph_drawing.h"

namespace {

using tatest::LayoutSession;

constexpr double kDegree = M_PI / 180;
constexpr int kWidth = 800, kHeight = 600;

struct InkBox {
  int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
  bool empty() const { return right < left; }
  void add(int x, int y) {
    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  }
  void add(const InkBox& b) {
    if (!b.empty()) add(b.left, b.top), add(b.right, b.bottom);
  }
};

struct Bitmap {
  std::vector<std::uint8_t> white = std::vector<std::uint8_t>(kWidth * kHeight, 1);
  InkBox ink() const {
    InkBox b;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (!white[static_cast<std::size_t>(y * kWidth + x)]) b.add(x, y);
    return b;
  }
};

struct PutCall {
  int x, y;
  std::uint16_t mode;
  int width, height;
  std::uint16_t pointSize;
};
Bitmap* gTarget = nullptr;
std::vector<PutCall> gCalls;

// Mode 8001h puts the glyph's ink down (inverted source, AND); mode 0 ORs the pattern copy's white back.
void putImage(int x, int y, const void* image, std::uint16_t mode, std::uint16_t) {
  const auto* p = static_cast<const std::uint8_t*>(image);
  const int w = p[0] | p[1] << 8, h = p[2] | p[3] << 8, row = (w + 7) / 8;
  gCalls.push_back({x, y, mode, w, h, ifFontContext().point_size});
  if (!gTarget) return;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const int px = x + c, py = y + r;
      if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
      const bool set = p[4 + r * row + c / 8] & (0x80 >> (c % 8));
      auto& dst = gTarget->white[static_cast<std::size_t>(py * kWidth + px)];
      if (mode == 0x8001 && set) dst = 0;
      if (mode == 0 && set) dst = 1;
    }
}

class GlyphDrawing : public LayoutSession {
 protected:
  void SetUp() override {
    LayoutSession::SetUp();
    ProgramServices services = programServices();
    services.putMonoImage = putImage;
    setProgramServices(services);
    gCalls.clear();
    gTarget = nullptr;
  }
  void TearDown() override {
    gTarget = nullptr;
    LayoutSession::TearDown();
  }

  static InkBox drawn(Handle object) {
    Bitmap bitmap;
    gTarget = &bitmap;
    LockedObject locked(object);
    drawEffectObject(locked.record());
    gTarget = nullptr;
    return bitmap.ink();
  }

  // The font layer's own drawing of one character with its pen at (x, y) pixels, turned by `angle`.
  static InkBox reference(int c, double x, double y, int size, int angle) {
    Bitmap bitmap;
    gTarget = &bitmap;
    IfTextArtSettings settings;
    settings.on = true;
    settings.rotate = {static_cast<std::int32_t>(std::lround(std::cos(angle * kDegree) * 65536)),
                       static_cast<std::int32_t>(std::lround(std::sin(angle * kDegree) * 65536))};
    ifSetTextArt(settings);
    ifSetRotation(0, 0x10000);
    FontMetrics m;
    fontClear();
    fontSelect(kDefaultTypeface, size, 0, &m);
    ifDrawChar(c, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), 0);
    gTarget = nullptr;
    return bitmap.ink();
  }
};

void expectWithinAPixel(const InkBox& got, const InkBox& want) {
  ASSERT_FALSE(got.empty());
  EXPECT_NEAR(got.left, want.left, 1);
  EXPECT_NEAR(got.top, want.top, 1);
  EXPECT_NEAR(got.right, want.right, 1);
  EXPECT_NEAR(got.bottom, want.bottom, 1);
}

TEST_F(GlyphDrawing, InkLandsAtThePlacementsTurnedWithTheObject) {
  for (const int angle : {0, 90, 30}) {
    SCOPED_TRACE(angle);
    const BoxRect box{3000, 4000, 7000, 4000};  // on the page at every angle
    const Handle object = makeObject(kShapeLine, box, "HIT", 30);
    edit(object, [&](EffectObjectRef r) {
      // Turned as the rotate command turns a line: its stored ends turn with it.
      r.setAngle(angle);
      const Fixed* sine = lockSineTable();
      const PackedPoint s = rotatePointInBox(box.left, box.top, angle, box, sine);
      const PackedPoint e = rotatePointInBox(box.right, box.bottom, angle, box, sine);
      r.setLineStart({pointX(s), pointY(s)});
      r.setLineEnd({pointX(e), pointY(e)});
    });
    layoutEffectObject(object);
    const InkBox got = drawn(object);

    // Each pen: the placement turned clockwise about the box centre, in pixels of 18 twips.
    const double cx = (box.right - box.left) / 2 + box.left, cy = (box.bottom - box.top) / 2 + box.top;
    InkBox want;
    for (const CharPlacement& p : placements(object)) {
      const double dx = p.x - cx, dy = p.y - cy;
      const double x = cx + dx * std::cos(angle * kDegree) - dy * std::sin(angle * kDegree);
      const double y = cy + dx * std::sin(angle * kDegree) + dy * std::cos(angle * kDegree);
      want.add(reference(p.character, x / 18, y / 18, 30, p.angle - angle));
    }
    expectWithinAPixel(got, want);
    if (angle == 90) {
      EXPECT_GT(got.bottom - got.top, got.right - got.left);  // the text runs down the page
    }
  }
}

TEST_F(GlyphDrawing, ArcPlacementsAreCharacterCentres) {
  const Handle object = makeObject(kShapeLowerArc, {720, 720, 10800, 7920}, "ARC", 30, 'C');
  layoutEffectObject(object);
  const InkBox got = drawn(object);
  InkBox want;
  for (const CharPlacement& p : placements(object)) {
    ASSERT_NE(p.x, kNotPlaced);
    // The pen: half the advance back along the baseline and 3/8 of the em below it, from the centre.
    const double w = widthAt(p.character, 30) / 2, h = 600 * 3 / 4 / 2;
    const double a = p.angle * kDegree;  // counterclockwise on the page
    const double x = p.x - w * std::cos(a) + h * std::sin(a);
    const double y = p.y + w * std::sin(a) + h * std::cos(a);
    want.add(reference(p.character, x / 18, y / 18, 30, p.angle));
  }
  expectWithinAPixel(got, want);
}

TEST_F(GlyphDrawing, EveryShadowPrecedesEveryGlyph) {
  const Handle object = makeObject(kShapeLine, {1440, 2880, 9000, 2880}, "AB", 20, 'L', kObjectShadow);
  layoutEffectObject(object);
  {
    LockedObject locked(object);
    drawEffectObject(locked.record());
  }
  // Each glyph is put twice: its ink, then its pattern-filled copy over it.
  ASSERT_EQ(gCalls.size(), 8u);
  for (std::size_t i = 0; i < gCalls.size(); ++i) EXPECT_EQ(gCalls[i].mode, i % 2 ? 0 : 0x8001) << i;
  // 10 % of 20 points is 40 twips, 2 pixels, right and down; the shadow is the same size.
  for (std::size_t i = 0; i < 4; i += 2) {
    EXPECT_EQ(gCalls[i].x, gCalls[i + 4].x + 2);
    EXPECT_EQ(gCalls[i].y, gCalls[i + 4].y + 2);
    EXPECT_EQ(gCalls[i].pointSize, gCalls[i + 4].pointSize);
  }

  gCalls.clear();
  edit(object, [](EffectObjectRef r) { r.setFlags(0); });
  {
    LockedObject locked(object);
    drawEffectObject(locked.record());
  }
  EXPECT_EQ(gCalls.size(), 4u);
}

TEST_F(GlyphDrawing, PatternsFillTheGlyphFromItsTopRow) {
  struct Case {
    const char* name;
    Pattern8 pattern;
  };
  const Case cases[] = {{"solid", {}},
                        {"white", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                        {"every other row", {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Handle object = makeObject(kShapeLine, {1440, 2880, 9000, 2880}, "M", 40);
    edit(object, [&](EffectObjectRef r) { r.setCharPattern(c.pattern); });
    layoutEffectObject(object);
    Bitmap bitmap;
    gTarget = &bitmap;
    gCalls.clear();
    {
      LockedObject locked(object);
      drawEffectObject(locked.record());
    }
    gTarget = nullptr;
    ASSERT_FALSE(gCalls.empty());
    const int top = gCalls.front().y;
    int inkRows = 0;
    for (int y = 0; y < kHeight; ++y) {
      bool ink = false;
      for (int x = 0; x < kWidth; ++x) ink = ink || !bitmap.white[static_cast<std::size_t>(y * kWidth + x)];
      if (!ink) continue;
      ++inkRows;
      if (c.pattern[1] == 0xFF) {
        EXPECT_EQ((y - top) % 2, 0) << y;
      }
    }
    if (c.pattern[0] == 0xFF) {
      EXPECT_EQ(inkRows, 0);
    } else {
      EXPECT_GT(inkRows, 10);
    }
  }
}

TEST_F(GlyphDrawing, SpacesUnplacedAndTinyEntriesDrawNothing) {
  const Handle object = makeObject(kShapeLine, {1440, 2880, 9000, 2880}, "A B C", 20);
  layoutEffectObject(object);
  edit(object, [](EffectObjectRef r) {
    r.setAngle(90);  // turned, a not-placed entry could land on the page
    LockedPlacements entries(r.characters());
    CharPlacement p = entries.get(2);
    p.x = p.y = kNotPlaced;
    entries.set(2, p);
    p = entries.get(4);
    p.size = 5;
    entries.set(4, p);
    p = entries.get(0);
    p.size = 200;
    entries.set(0, p);
  });
  {
    LockedObject locked(object);
    drawEffectObject(locked.record());
  }
  // Only the A is left, drawn at 144 points.
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0].pointSize, 144 * 8);
}

TEST_F(GlyphDrawing, ValuesTheScalerCannotTakeFromAFileStopNothing) {
  // A quarter-turn slant, no set width and a size of 0 would each make the scaler refuse the font,
  // which stops the program.
  const Handle object = makeObject(kShapeLine, {1440, 2880, 9000, 2880}, "AB", 12);
  edit(object, [](EffectObjectRef r) {
    r.setSlant(90);
    r.setCharWidth(0);
    LockedPlacements entries(r.characters());
    CharPlacement p = entries.get(0);
    p.size = 0;
    entries.set(0, p);
  });
  EXPECT_NO_THROW(layoutEffectObject(object));
  LockedObject locked(object);
  EXPECT_NO_THROW(drawEffectObject(locked.record()));
  EXPECT_EQ(gCalls.size(), 2u);  // the B; the A of size 0 is not drawn
}

}  // namespace
