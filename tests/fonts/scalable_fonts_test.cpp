// The scalable-font interface: the font context of a selection, widths and pair values against the
// AFM metrics of the shipped faces, glyph ink boxes, and the typeface list with its substitutions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document/fonts/scalable_fonts.h"
#include "tests/fonts/font_session.h"
#include "tests/scaler/afm.h"

namespace {

using fonttest::FontSession;

// PC characters whose AFM glyph name is easy to give.
std::string glyphName(int c) {
  static const char* digits[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  if (c == ' ') return "space";
  if (c >= '0' && c <= '9') return digits[c - '0'];
  return std::string(1, static_cast<char>(c));
}

// The width the AFM gives, in twips at `size` points: the kit's design-unit value (the width at 250
// points in 1/2540 inch, rounded) through raw x size x 1440 / 250 / 2540.
int afmTwips(int wx, int size) {
  const long raw = std::lround(wx * 250.0 * 2540.0 / (72.0 * 1000.0));
  return static_cast<int>(raw * size * 1440 / 250 / 2540);
}

Afm afmOf(std::uint32_t fontId) { return readAfm(scaler::resolvedFace(fontId).metricsFile); }

TEST_F(FontSession, ContextOfASelection) {
  startPrint(300);
  const FontContext& fc = ifFontContext();
  EXPECT_EQ(fc.xres, 11812u);
  EXPECT_EQ(fc.format, 0xC000);
  EXPECT_EQ(fc.ssnum, 0x5444);
  ifSet(2500, 12, kStyleItalicFace, 96, {300, 300}, 1);
  EXPECT_EQ(fc.font_id, 92500u);
  EXPECT_EQ(fc.point_size, 96);
  EXPECT_EQ(fc.shear.x, 0x2C74);
  EXPECT_EQ(fc.shear.y, 0xFC1C);
  EXPECT_EQ(fc.xbold, 0);
  ifSet(2244, 12, kStyleSubscript | kStyleBoldFace, 96, {300, 600}, 1);
  EXPECT_EQ(fc.point_size, 64);
  EXPECT_EQ(fc.set_size, 64);
  EXPECT_EQ(fc.shear.x, 0);
  EXPECT_EQ(fc.shear.y, 0x10000);
  EXPECT_EQ(fc.xbold, 200);
  EXPECT_EQ(fc.yres, 600u * 39375 / 1000);
  ifSet(2500, 12, 0, 96, {300, 300}, 0);  // small capitals' reduced letters
  EXPECT_EQ(fc.point_size, 64);
  ifSet(20, 12, 0, 96, {300, 300}, 1);
  EXPECT_EQ(fc.font_id, 92500u);
  ifSet(3, 12, 0, 96, {300, 300}, 1);  // no driver loaded: not the alternative
  EXPECT_EQ(fc.font_id, 92244u);

  fontSelect(0, 0, 0, nullptr);  // screen
  EXPECT_EQ(ifFontContext().format, 0);
  EXPECT_EQ(ifFontContext().xres, 80u * 39375 / 1000);
  EXPECT_EQ(ifFontContext().xspot, (80u << 16) / 66);
}

TEST_F(FontSession, WidthsFollowTheAfmAtEverySizeAndResolution) {
  struct Face {
    int typeface;
    std::uint32_t fontId;
  };
  for (const Face face : {Face{2500, 92500}, {2244, 92244}, {4021, 94021}}) {
    startPrint(300);
    const Afm afm = afmOf(face.fontId);
    ASSERT_FALSE(afm.chars.empty()) << face.fontId;
    for (int size : {6, 10, 12, 37, 144}) {
      for (int dpi : {75, 80, 300, 600}) {
        ifSet(face.typeface, size, 0, size * 8, {dpi, dpi}, 1);
        std::uint16_t table[256];
        getIFWidth(face.typeface, size, 0, table);
        for (int c : {' ', 'A', 'M', 'W', 'g', 'i', 'm', '0', '7'}) {
          const auto found = afm.chars.find(glyphName(c));
          ASSERT_NE(found, afm.chars.end()) << glyphName(c);
          EXPECT_EQ(table[c], afmTwips(found->second.width, size))
              << face.typeface << " " << size << "pt " << dpi << "dpi '" << char(c) << "'";
        }
        EXPECT_EQ(ifWidth('M', size), table['M']);
      }
    }
  }
}

TEST_F(FontSession, PairValuesFollowTheAfm) {
  startPrint(300);
  const Afm afm = afmOf(92500);
  int checked = 0;
  for (const auto& [pair, value] : afm.pairs) {
    if (pair.first.size() != 1 || pair.second.size() != 1) continue;
    for (int size : {10, 24}) {
      ifSet(2500, size, 0, size * 8, {300, 300}, 1);
      const long raw = std::lround(value * 250.0 * 2540.0 / 72000.0);
      EXPECT_EQ(ifKernPair(pair.first[0], pair.second[0], size), static_cast<int>(raw * size * 1440 / 250 / 2540))
          << pair.first << pair.second;
    }
    ++checked;
  }
  ASSERT_GT(checked, 0);
  ifSet(2500, 12, 0, 96, {300, 300}, 1);
  EXPECT_LT(ifKernPair('A', 'V', 12), 0);
  EXPECT_EQ(ifKernPair(0x80, 'V', 12), 0);
  EXPECT_EQ(ifKernPair('A', 0xC4, 12), 0);
}

// The ink of the last image put, in pixels from the pen: x to the right, y up from the baseline;
// right and top exclusive.
struct Ink {
  int left = 1 << 20, right = -(1 << 20), bottom = 1 << 20, top = -(1 << 20);
};
Ink inkOfLastImage(int penX, int penY) {
  Ink ink;
  const auto& put = fonttest::gImages.back();
  const int w = put.image[0] | put.image[1] << 8;
  const int h = put.image[2] | put.image[3] << 8;
  const int stride = (w + 7) / 8;
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      if (!(put.image[4 + row * stride + col / 8] & (0x80 >> (col % 8)))) continue;
      const int x = put.x + col - penX;
      const int y = penY - (put.y + row);
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x + 1);
      ink.bottom = std::min(ink.bottom, y);
      ink.top = std::max(ink.top, y + 1);
    }
  }
  return ink;
}

TEST_F(FontSession, GlyphInkAt300Dpi) {
  startPrint(300);
  const AfmChar h = afmOf(92500).chars.at("H");
  const double pixelsPerUnit = 12.0 / 72.0 * 300.0 / 1000.0;  // 50 pixels per em
  ifSet(2500, 12, 0, 96, {300, 300}, 1);
  ifDrawChar('H', 100, 200, 0);
  ASSERT_EQ(fonttest::gImages.size(), 1u);
  EXPECT_EQ(fonttest::gImages.back().mode, 0x8001);
  const Ink upright = inkOfLastImage(100, 200);
  EXPECT_NEAR(upright.left, h.llx * pixelsPerUnit, 1.0);
  EXPECT_NEAR(upright.right, h.urx * pixelsPerUnit, 1.0);
  EXPECT_NEAR(upright.bottom, h.lly * pixelsPerUnit, 1.0);
  EXPECT_NEAR(upright.top, h.ury * pixelsPerUnit, 1.0);

  // Made-up italic: the top leans right by tan 10 degrees of the height, the foot stays.
  ifSet(2500, 12, kStyleItalicFace, 96, {300, 300}, 1);
  ifDrawChar('H', 100, 200, 0);
  const Ink slanted = inkOfLastImage(100, 200);
  EXPECT_NEAR(slanted.right - upright.right, upright.top * std::tan(10 * M_PI / 180), 1.5);
  EXPECT_NEAR(slanted.bottom, upright.bottom, 1.0);

  // Emboldening grows the ink to the right and up.
  ifSet(2500, 12, kStyleBoldFace, 96, {300, 300}, 1);
  ifDrawChar('H', 100, 200, 0);
  const Ink bold = inkOfLastImage(100, 200);
  EXPECT_NEAR(bold.left, upright.left, 1.0);
  EXPECT_GT(bold.right, upright.right);
  EXPECT_GE(bold.top, upright.top);

  // A quarter turn counter-clockwise: the glyph stands on its left side, left of the pen.
  ifSetRotation(0, 0x10000);
  startPrint(300);
  ifSet(2500, 12, 0, 96, {300, 300}, 1);
  ifDrawChar('H', 100, 200, 0);
  const Ink turned = inkOfLastImage(100, 200);
  EXPECT_NEAR(turned.top - turned.bottom, upright.right - upright.left, 1.0);
  EXPECT_NEAR(turned.right - turned.left, upright.top - upright.bottom, 1.0);
  EXPECT_NEAR(turned.right, -upright.bottom, 1.0);
  EXPECT_NEAR(turned.bottom, upright.left, 1.0);
}

TEST_F(FontSession, TypefaceListQueries) {
  startPrint(300);
  EXPECT_STREQ(ifFontName(2244), "Sans");
  EXPECT_STREQ(ifFontName(2503), "Roman");  // a style face names its typeface
  EXPECT_STREQ(ifFontName(1234), "IF FONT PROBLEM");
  EXPECT_EQ(ifFindTypeface(4021), 2);
  EXPECT_EQ(ifFindTypeface(2501), -1);  // style faces are not listed
  EXPECT_EQ(ifFontList({}, 0, 0), 3);
  EXPECT_EQ(ifFontList({}, 1, 1), 2244);
  char one[1];
  EXPECT_EQ(ifFontList(one, 4021, 1), 2);
  std::string rows(3 * 8, '.');
  EXPECT_EQ(ifFontList(rows, 8, 0), 3);
  EXPECT_EQ(rows, "Roman...Sans....Fixed...");
  std::string small(10, '.');
  ifFontList(small, 8, 0);  // rows that do not fit are cut, never written past
  EXPECT_EQ(small, "Roman...Sa");
  EXPECT_EQ(ifSizeList({}, 3), 8);
  std::string sizes(139 * 4, ' ');
  EXPECT_EQ(ifSizeList(sizes, 4), 139);
  EXPECT_EQ(sizes.substr(0, 8), "  6   7 ");
  EXPECT_EQ(sizes.substr(138 * 4, 4), "144 ");
}

struct RemapCase {
  const char* name;
  int id;
  std::uint16_t flags;
  int result;
  int newId;
  std::uint16_t newFlags;
};

class StyleFaceTest : public FontSession {
 protected:
  std::string typefaceList() const override {
    return "typeface \"Roman\" 2500 italic=2501\n"
           "typeface \"Sans\" 2244 bold=2246\n"
           "typeface \"Fixed\" 4021 italic=4022 bold=4023 bolditalic=4024\n";
  }
};

TEST_F(StyleFaceTest, MissingStyleFacesStayMadeUp) {
  startPrint(300);
  constexpr std::uint16_t kBI = kStyleBoldFace | kStyleItalicFace;
  for (const RemapCase c : {RemapCase{"italic face, bold made up", 2500, kBI, 1, 2501, kStyleBoldFace},
                            {"bold face, italic made up", 2244, kBI, 1, 2246, kStyleItalicFace},
                            {"bold italic face", 4021, kBI | kStyleUnderline, 1, 4024, kStyleUnderline},
                            {"no bold face", 2500, kStyleBoldFace, 0, 2500, kStyleBoldFace},
                            {"italic face", 2500, kStyleItalicFace, 1, 2501, 0},
                            {"not listed", 2501, kStyleBoldFace, 0, 2501, kStyleBoldFace}}) {
    int id = c.id;
    int size = 12;
    std::uint16_t flags = c.flags;
    EXPECT_EQ(ifFontRemap(2, id, size, flags), c.result) << c.name;
    EXPECT_EQ(id, c.newId) << c.name;
    EXPECT_EQ(flags, c.newFlags) << c.name;
  }
  EXPECT_NE(debugText().find("ifFontRemap: EXCEPTION -- Exhausted IF.LST entries"), std::string::npos);

  // Unavailable fonts: scalable to the first typeface, driver fonts to 2500 or 2244 of at least 6 points.
  int id = 9999, size = 12;
  std::uint16_t flags = 0;
  EXPECT_EQ(ifFontRemap(1, id, size, flags), 1);
  EXPECT_EQ(id, 2500);
  id = 16;
  size = 4;
  ifFontRemap(1, id, size, flags);
  EXPECT_EQ(id, 2500);
  EXPECT_EQ(size, 6);
  id = 15;
  ifFontRemap(1, id, size, flags);
  EXPECT_EQ(id, 2244);
  EXPECT_EQ(ifFontRemap(3, id, size, flags), 0);
  EXPECT_NE(debugText().find("ifFontRemap: EXCEPTION -- unknown action sent down"), std::string::npos);
}

class ShortListTest : public FontSession {
 protected:
  void SetUp() override {
    FontSession::SetUp();
    // 100 bytes: two entries and 4 bytes that are not an entry.
    auto bytes = compileTypefaceList("typeface \"A\" 2500\ntypeface \"B\" 2244\ntypeface \"C\" 4021\n");
    bytes.resize(100);
    std::ofstream(folder + "/IF.LST", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), 100);
  }
};

TEST_F(ShortListTest, PartEntriesAreIgnored) {
  startPrint(300);
  EXPECT_EQ(ifFontList({}, 0, 0), 2);
  EXPECT_EQ(ifFindTypeface(4021), -1);
}

TEST_F(FontSession, MissingListIsFatal) {
  static int shown = 0;
  ProgramServices services = programServices();
  services.showErrorMessage = [](int id, const char*) { shown = id; };
  setProgramServices(services);
  std::filesystem::remove(folder + "/IF.LST");
  EXPECT_THROW(startPrint(300), std::runtime_error);
  EXPECT_EQ(shown, 2501);
}

}  // namespace
