// Widths and pair values against the faces' AFM files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "tests/scaler/afm.h"
#include "tests/scaler/kit_support.h"

namespace {

using namespace scaler_test;

// The kit's unit from AFM units (1/1000 em): the width at 250 points in 1/2540 inch, rounded.
int kitUnitsOfAfm(int afmUnits) { return static_cast<int>(std::lround(afmUnits * 250.0 * 2540.0 / 72000.0)); }

// The font layer's conversion to twips at a size: 32-bit, divisions in this order, truncating.
std::int32_t twips(std::int32_t raw, std::int32_t size) { return raw * size * 1440 / 250 / 2540; }

// PC characters above 127 with the AFM names of their glyphs.
struct PcGlyph {
  int code;
  const char* name;
};
constexpr std::array<PcGlyph, 11> kUpperGlyphs = {{{128, "Ccedilla"}, {129, "udieresis"}, {130, "eacute"},
                                                   {156, "sterling"}, {159, "florin"}, {168, "questiondown"},
                                                   {171, "onehalf"}, {225, "germandbls"}, {241, "plusminus"},
                                                   {246, "divide"}, {248, "degree"}}};

class Metrics : public testing::TestWithParam<std::uint32_t> {
 protected:
  void SetUp() override { ASSERT_EQ(startShippedKit(), 0); }
};

TEST_P(Metrics, WidthsAreTheAfmWidthsAtEverySizeAndResolution) {
  const std::uint32_t id = GetParam();
  const auto files = scaler::resolvedFace(id);
  ASSERT_FALSE(files.metricsFile.empty()) << "font " << id << " is not installed with its AFM";
  const Afm afm = readAfm(files.metricsFile);
  ASSERT_FALSE(afm.chars.empty());

  std::vector<std::pair<int, std::string>> expected;
  for (int c = 32; c < 127; ++c) expected.emplace_back(c, std::string(asciiGlyphName(c)));
  for (const PcGlyph& g : kUpperGlyphs) expected.emplace_back(g.code, g.name);

  struct Resolution {
    int x, y;
  };
  for (const Resolution r : {Resolution{80, 80}, {96, 96}, {300, 300}, {600, 600}, {1200, 1200}, {300, 150}}) {
    SCOPED_TRACE(testing::Message() << r.x << " x " << r.y << " dpi");
    ASSERT_EQ(scaler::CGIFfont(contextFor(id, 12, r.x, r.y)), 0);
    std::array<std::uint16_t, 256> widths{};
    ASSERT_EQ(scaler::CGIFwidth(0, widths), 0);
    for (const auto& [code, name] : expected) {
      const auto ch = afm.chars.find(name);
      ASSERT_NE(ch, afm.chars.end()) << name;
      const int wx = ch->second.width;
      EXPECT_EQ(widths[code], kitUnitsOfAfm(wx)) << "character " << code << " " << name;
      for (const int size : {6, 10, 12, 24, 72, 144}) {
        const std::int32_t got = twips(widths[code], size);
        EXPECT_EQ(got, twips(kitUnitsOfAfm(wx), size)) << name << " at " << size;
        // Within a twip of the exact width in twips (20 per point).
        EXPECT_LE(std::abs(got - wx * size * 20 / 1000), 1) << name << " at " << size;
      }
    }
  }
}

TEST_P(Metrics, PairValuesAreTheAfmPairs) {
  const std::uint32_t id = GetParam();
  const Afm afm = readAfm(scaler::resolvedFace(id).metricsFile);
  ASSERT_EQ(scaler::CGIFfont(contextFor(id, 12, 300)), 0);
  int listed = 0;
  for (int first = 32; first < 127; ++first) {
    for (int second = 32; second < 127; ++second) {
      const auto pair = afm.pairs.find({std::string(asciiGlyphName(first)), std::string(asciiGlyphName(second))});
      const int expected = pair == afm.pairs.end() ? 0 : kitUnitsOfAfm(pair->second);
      listed += pair != afm.pairs.end();
      std::int16_t value = 1;
      ASSERT_EQ(scaler::CGIFkern(first, second, &value), 0);
      EXPECT_EQ(value, expected) << asciiGlyphName(first) << " " << asciiGlyphName(second);
    }
  }
  // The fixed-pitch faces list none.
  EXPECT_EQ(listed > 0, !afm.pairs.empty());
}

// The regular, italic, bold and bold italic faces of the three typefaces.
INSTANTIATE_TEST_SUITE_P(ShippedFaces, Metrics,
                         testing::Values(92500, 92501, 92502, 92503, 92244, 92245, 92246, 92247, 94021, 94022,
                                         94023, 94024));

TEST(PcCharacters, ControlCodesHaveNoWidthAndDrawNothing) {
  ASSERT_EQ(startShippedKit(), 0);
  ASSERT_EQ(scaler::CGIFfont(contextFor(kRoman, 12, 300)), 0);
  std::array<std::uint16_t, 256> widths{};
  ASSERT_EQ(scaler::CGIFwidth(0, widths), 0);
  // 9 tab, 13 line end; 20 and 21 are a pilcrow and a section sign in the PC set, which the face has,
  // but control codes in text.
  for (const int code : {0, 9, 13, 20, 21, 31}) {
    EXPECT_EQ(widths[code], 0) << code;
    const std::uint8_t* glyph = nullptr;
    ASSERT_EQ(scaler::CGIFchar(code, &glyph, 0), 0) << code;
    EXPECT_TRUE(inkBox(glyph).empty) << code;
  }
  // The box-drawing and shade characters are there.
  EXPECT_GT(widths[196], 0);
  EXPECT_GT(widths[176], 0);
}

TEST(PcCharacters, ACharacterTheFaceLacksHasNoWidthAndDrawsNothing) {
  // The symbol face has Greek capitals but no Latin letters.
  ASSERT_EQ(startKit(libraryFolderWith("symbol", "93100 | 93100 | - | Standard Symbols PS | Regular | -\n"), ""), 0);
  ASSERT_EQ(scaler::CGIFfont(contextFor(93100, 12, 300)), 0);
  std::array<std::uint16_t, 256> widths{};
  ASSERT_EQ(scaler::CGIFwidth(0, widths), 0);
  EXPECT_EQ(widths['A'], 0);
  EXPECT_GT(widths['('], 0);
  EXPECT_GT(widths[224], 0) << "alpha";
  const std::uint8_t* glyph = nullptr;
  ASSERT_EQ(scaler::CGIFchar('A', &glyph, 0), 0);
  EXPECT_EQ(scaler::glyphWord(glyph, scaler::kGlyphImage), 0);
  EXPECT_EQ(scaler::glyphWord(glyph, scaler::kGlyphImage + 2), 0);
  ASSERT_EQ(scaler::CGIFchar(224, &glyph, 0), 0);
  EXPECT_FALSE(inkBox(glyph).empty);
}

TEST(PcCharacters, WidthRangesStartAnywhere) {
  ASSERT_EQ(startShippedKit(), 0);
  ASSERT_EQ(scaler::CGIFfont(contextFor(kSans, 12, 300)), 0);
  std::array<std::uint16_t, 256> all{};
  ASSERT_EQ(scaler::CGIFwidth(0, all), 0);
  std::array<std::uint16_t, 3> some{};
  ASSERT_EQ(scaler::CGIFwidth('A', some), 0);
  EXPECT_EQ(some[0], all['A']);
  EXPECT_EQ(some[2], all['C']);
  std::array<std::uint16_t, 1> last{};
  EXPECT_EQ(scaler::CGIFwidth(255, last), 0);
}

}  // namespace
