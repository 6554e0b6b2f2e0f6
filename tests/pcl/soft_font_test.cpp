// Soft fonts: the descriptors byte for byte, the table of fonts a page uses, and fonts made from the
// shipped typefaces, downloaded and printed through the decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/backends/pcl/pcl_job.h"
#include "print/backends/pcl/pcl_output.h"
#include "print/backends/pcl/pcl_progress.h"
#include "print/backends/pcl/soft_fonts.h"
#include "tests/fonts/font_session.h"
#include "tests/pcl/pcl_decoder.h"

namespace {

std::string& out() { return pclCaptureBuffer(); }

int word(const std::string& data, std::size_t at) {
  return static_cast<std::uint8_t>(data[at]) << 8 | static_cast<std::uint8_t>(data[at + 1]);
}

TEST(SoftFontDescriptors, FontNames) {
  struct Case {
    int font, size;
    std::uint16_t style;
    const char* name;
  } cases[] = {
      {2500, 12, 0, "2500CG12"},
      {2500, 12, 0xC0, "2500CG12IB"},
      {2244, 9, 0x104, "2244CG9MC"},
      {2500, 144, 0x8208, "2500CG144UXR"},
      {2500, 144, 0x7FFC, "2500CG144MUsSIB"},  // no letter is added past 14 characters
  };
  for (const auto& c : cases) EXPECT_EQ(softFontName(c.font, c.size, c.style), c.name);
}

TEST(SoftFontDescriptors, PaddedWidths) {
  struct Case {
    int bytes, dots;
  } cases[] = {{1, 8}, {29, 232}, {30, 256}, {31, 256}, {32, 256}, {45, 360}, {46, 384}, {47, 384}, {48, 384}};
  for (const auto& c : cases) EXPECT_EQ(paddedGlyphWidth(c.bytes), c.dots) << c.bytes;
}

TEST(SoftFontDescriptors, FontDescriptorFields) {
  const auto d = fontDescriptor({40, 12, 45}, false, 10, 12, "2500CG12");
  const std::string s(d.begin(), d.end());
  EXPECT_EQ(word(s, 0), 64);
  EXPECT_EQ(d[2], 0) << "bitmap format";
  EXPECT_EQ(d[3], 2) << "every code but the controls prints";
  EXPECT_EQ(word(s, 6), 40);
  EXPECT_EQ(word(s, 8), 45);
  EXPECT_EQ(word(s, 10), 52);
  EXPECT_EQ(d[12], 0);
  EXPECT_EQ(d[13], 1);
  EXPECT_EQ(word(s, 14), 2);
  EXPECT_EQ(word(s, 16), 40);
  EXPECT_EQ(word(s, 18), 200) << "12 points in quarter dots (12 x 300 / 72 x 4), as soft-font readers take the size";
  EXPECT_EQ(word(s, 20), 25);
  EXPECT_EQ(d[25], 5);
  EXPECT_EQ(d[31], 3);
  EXPECT_EQ(word(s, 32), 208) << "the text height: the cell";
  EXPECT_EQ(word(s, 34), 40);
  EXPECT_EQ(s.substr(48, 9), std::string("2500CG12\0", 9));
  EXPECT_EQ(fontDescriptor({1, 1, 1}, true, 1, 10, "x")[12], 1) << "landscape orientation";
}

TEST(SoftFontDescriptors, CharacterBlocks) {
  struct Case {
    const char* name;
    int bytes, rows;
    std::vector<int> blockRows;
  } cases[] = {
      {"small", 3, 10, {10}},
      {"just below the split", 100, 159, {159}},
      {"20000 bytes in two halves", 100, 200, {100, 100}},
      {"odd rows", 100, 201, {100, 101}},
      {"too big for two blocks", 100, 700, {233, 233, 234}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(c.bytes) * c.rows, 0xAA);
    GlyphImage glyph{c.bytes, c.rows, 24, 400, bits.data()};
    setPclWriter(capturePclBytes);
    out().clear();
    ASSERT_EQ(sendGlyphHP(65, glyph, false, 33), 0);
    std::size_t at = 0;
    ASSERT_EQ(out().substr(0, 6), "\033*c65E") << c.name;
    at = 6;
    for (std::size_t block = 0; block < c.blockRows.size(); ++block) {
      const std::size_t data = static_cast<std::size_t>(c.blockRows[block]) * c.bytes + (block == 0 ? 16 : 2);
      const std::string head = "\033(s" + std::to_string(data) + "W";
      ASSERT_EQ(out().substr(at, head.size()), head) << c.name << " block " << block;
      at += head.size();
      if (block == 0) {
        const std::string d = out().substr(at, 16);
        EXPECT_EQ(d[0], 4);
        EXPECT_EQ(d[1], 0);
        EXPECT_EQ(d[2], 14);
        EXPECT_EQ(d[3], 1);
        EXPECT_EQ(word(d, 6), 2) << "left offset (24 + 8) / 16";
        EXPECT_EQ(word(d, 8), 25) << "top offset (400 + 8) / 16";
        EXPECT_EQ(word(d, 10), 8 * c.bytes);
        EXPECT_EQ(word(d, 12), c.rows);
        EXPECT_EQ(word(d, 14), 132);
      } else {
        EXPECT_EQ(out().substr(at, 2), std::string("\4\1", 2)) << c.name;
      }
      at += data;
    }
    EXPECT_EQ(at, out().size()) << c.name;
  }
  setPclWriter(nullptr);
}

TEST(SoftFontDescriptors, PaddedRowsCarryZeroBytes) {
  std::vector<std::uint8_t> bits(30 * 2, 0xFF);
  GlyphImage glyph{30, 2, 0, 32, bits.data()};
  setPclWriter(capturePclBytes);
  out().clear();
  ASSERT_EQ(sendGlyphHP(66, glyph, false, 10), 0);
  const std::string head = "\033*c66E\033(s" + std::to_string(16 + 2 * 32) + "W";
  ASSERT_EQ(out().substr(0, head.size()), head);
  const std::string rows = out().substr(head.size() + 16);
  EXPECT_EQ(rows, std::string(30, '\xFF') + std::string(2, '\0') + std::string(30, '\xFF') + std::string(2, '\0'));
  setPclWriter(nullptr);
}

TEST(SoftFontTable, EntriesAndCharacters) {
  clearSoftFontTable();
  assignFontEntryHP(2500, 12, 0);
  EXPECT_EQ(findFontEntryHP(2500, 12, 0), kNoSoftFont) << "free until a character is marked";
  assignFontEntryHP(2244, 10, 0);
  markCharUsedHP('A');
  EXPECT_EQ(findFontEntryHP(2244, 10, 0), 0) << "the unused entry was taken again";
  assignFontEntryHP(2500, 12, 0);
  markCharUsedHP('B');
  assignFontEntryHP(2244, 10, 0);
  markCharUsedHP('C');
  EXPECT_EQ(findFontEntryHP(2500, 12, 0), 1);
  const auto& entry = softFontTable().entries[0];
  EXPECT_TRUE(hasCharacter(entry.characters, 'A') && hasCharacter(entry.characters, 'C'));
  EXPECT_FALSE(hasCharacter(entry.characters, 'B'));
  for (int i = 2; i < kSoftFontEntries; ++i) {
    assignFontEntryHP(3000 + i, 12, 0);
    markCharUsedHP('x');
  }
  assignFontEntryHP(4000, 12, 0);
  EXPECT_EQ(softFontTable().current, kNoSoftFont) << "all 32 in use";
  markCharUsedHP('y');
  EXPECT_EQ(findFontEntryHP(4000, 12, 0), kNoSoftFont);
}

TEST(SoftFontTable, PlainMidSizesBecomePermanentExceptOnTheLastPage) {
  struct Case {
    int size;
    std::uint16_t style;
    bool lastPage, permanent;
  } cases[] = {{12, 0, false, true}, {10, 0, false, true}, {14, 0, false, true}, {9, 0, false, false},
               {15, 0, false, false}, {12, 0x80, false, false}, {12, 0, true, false}};
  for (const auto& c : cases) {
    clearSoftFontTable();
    documentCharacterSet() = {};
    setCharacter(documentCharacterSet(), 'z');
    assignFontEntryHP(2500, c.size, c.style);
    markCharUsedHP('a');
    hpModifyPermanent(0, c.lastPage);
    const auto& entry = softFontTable().entries[0];
    EXPECT_EQ(entry.permanent, c.permanent) << c.size << " " << c.style << " " << c.lastPage;
    EXPECT_EQ(hasCharacter(entry.characters, 'z'), c.permanent) << "a kept font carries the document's characters";
  }
}

// Fonts made from the shipped typefaces with the scalable-font kit.
class SoftFontDownload : public fonttest::FontSession {
 protected:
  void SetUp() override {
    FontSession::SetUp();
    setPclWriter(capturePclBytes);
    out().clear();
    setPclPageOffsets({});
    clearSoftFontTable();
    documentCharacterSet() = {};
    startPrint(300);
  }
  void TearDown() override {
    setPclWriter(nullptr);
    FontSession::TearDown();
  }
  static void use(int font, int size, std::uint16_t style, const std::string& text) {
    assignFontEntryHP(font, size, style);
    for (unsigned char c : text) markCharUsedHP(c);
  }
};

TEST_F(SoftFontDownload, DownloadedFontPrintsItsGlyphs) {
  const std::string text = "Hello \x82t\x82";  // with é, a PC-set accented letter
  use(2500, 12, 0, text);
  ASSERT_EQ(downloadSoftFontsHP(true), 0);
  EXPECT_EQ(out().substr(0, 5), "\033*c0D");
  EXPECT_NE(out().find("\033*c0d4F"), std::string::npos);
  EXPECT_EQ(out().find("\033*c32E"), std::string::npos) << "the space is not sent";
  // Spaces of soft fonts are never sent: the next character is placed instead.
  const std::string printed = "Hello\x82t\x82";
  out() += "\033(0X\033*p300x600Y" + printed + "\f";
  const auto decoded = pcltest::decodePcl(out());
  ASSERT_TRUE(decoded.errors.empty()) << decoded.errors.front();
  ASSERT_EQ(decoded.fonts.count(0), 1u);
  EXPECT_EQ(decoded.fonts.at(0).name, "2500CG12");
  EXPECT_EQ(decoded.fonts.at(0).glyphs.size(), 6u) << "H e l o t \x82";
  ASSERT_EQ(decoded.text.at(0).size(), printed.size()) << "every character printed, é included";
  // The characters advance by the font layer's widths (within a dot of rounding per character).
  FontMetrics metrics{};
  fontSelect(2500, 12, 0, &metrics);
  int width = 0;
  for (unsigned char c : printed) width += fontCharWidth(c);
  const auto& last = decoded.text[0].back();
  EXPECT_NEAR(last.x - 300, twipsToDots(width - fontCharWidth(0x82), 300), static_cast<int>(printed.size()));
  // The ink of "H": a cap height of about 0.66 em (33 dots at 12 points) above the baseline at 600.
  int x1, y1, x2, y2;
  ASSERT_TRUE(decoded.pages.at(0).inkBox(x1, y1, x2, y2));
  EXPECT_NEAR(x1, 75 + 300, 3);
  EXPECT_NEAR(y1, 600 - 34, 4);
  EXPECT_LE(y2, 600 + 12);
}

TEST_F(SoftFontDownload, KeptFontsStayAndOthersGoAtPageEnd) {
  documentCharacterSet() = {};
  for (unsigned char c : std::string("Text of the whole document")) setCharacter(documentCharacterSet(), c);
  use(2500, 12, 0, "Te");
  use(2500, 20, 0x80, "Head");
  ASSERT_EQ(downloadSoftFontsHP(false), 0);
  ASSERT_EQ(writePageEndHP(1), 0);
  EXPECT_NE(out().find("\033*c1d2F"), std::string::npos);
  EXPECT_EQ(out().find("\033*c0d2F"), std::string::npos);
  const auto first = pcltest::decodePcl(out());
  ASSERT_EQ(first.fonts.count(0), 1u);
  EXPECT_EQ(first.fonts.count(1), 0u) << "deleted at page end";
  EXPECT_EQ(first.fonts.at(0).glyphs.count('w'), 1u) << "the kept font has every document character";
  // The next page uses the kept font again: nothing is sent for it.
  out().clear();
  use(2500, 12, 0, "x");
  EXPECT_EQ(findFontEntryHP(2500, 12, 0), 0);
  ASSERT_EQ(downloadSoftFontsHP(true), 0);
  EXPECT_EQ(out(), "");
}

TEST_F(SoftFontDownload, SpacesOnlyGiveAFontWithTheFullStop) {
  use(2244, 16, 0, "   ");
  ASSERT_EQ(downloadSoftFontsHP(true), 0);
  const auto decoded = pcltest::decodePcl(out());
  ASSERT_EQ(decoded.fonts.count(0), 1u);
  ASSERT_EQ(decoded.fonts.at(0).glyphs.size(), 1u);
  EXPECT_EQ(decoded.fonts.at(0).glyphs.begin()->first, '.');
}

TEST_F(SoftFontDownload, SmallCapitalsAreReducedCapitals) {
  use(2500, 24, kStyleSmallCapitals, "Aa");
  ASSERT_EQ(downloadSoftFontsHP(true), 0);
  const auto decoded = pcltest::decodePcl(out());
  const auto& glyphs = decoded.fonts.at(0).glyphs;
  ASSERT_EQ(glyphs.size(), 2u);
  const auto& capital = glyphs.at('A');
  const auto& small = glyphs.at('a');
  EXPECT_NEAR(small.height, capital.height * 2 / 3, 2);
  EXPECT_LT(small.deltaX, capital.deltaX);
}

TEST_F(SoftFontDownload, AStopDuringTheDownloadEndsIt) {
  setPclProgress({nullptr, nullptr, [] { return 1; }});
  use(2500, 12, 0, "Hi");
  EXPECT_EQ(downloadSoftFontsHP(true), 1);
  setPclProgress({});
}

}  // namespace
