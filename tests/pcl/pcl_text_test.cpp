// Text of the PCL back end: cursor commands, dropped characters, soft-font selection between the
// passes, underlines and the warning of too many fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/backends/pcl/pcl_job.h"
#include "print/backends/pcl/pcl_output.h"
#include "print/backends/pcl/pcl_text.h"
#include "print/backends/pcl/soft_fonts.h"
#include "tests/fonts/font_session.h"
#include "tests/pcl/pcl_decoder.h"

namespace {

std::string& out() { return pclCaptureBuffer(); }

struct Line {
  int x1, y1, x2, y2, width;
};
std::vector<Line> gLines;
int gWarnings = 0;
int gWarningAnswer = 13;

class PclText : public fonttest::FontSession {
 protected:
  void SetUp() override {
    FontSession::SetUp();
    startPrint(300);
    setPclWriter(capturePclBytes);
    gLines.clear();
    gWarnings = 0;
    gWarningAnswer = 13;
    PclTextServices services;
    services.addLine = [](int x1, int y1, int x2, int y2, int w) {
      gLines.push_back({x1, y1, x2, y2, w});
      return 0;
    };
    services.warnTooManyFonts = [] {
      ++gWarnings;
      return gWarningAnswer;
    };
    setPclTextServices(services);
    setPclPageOffsets({});
    clearSoftFontTable();
    resetPclTextPage();
    out().clear();
  }
  void TearDown() override {
    setPclTextServices({});
    setPclWriter(nullptr);
    FontSession::TearDown();
  }
  static void pass(int n) {
    pclJob().pass = n;
    forgetPclFont();
  }
};

TEST_F(PclText, CursorCommandsOnlyWhereTheTextJumps) {
  pass(1);
  FontMetrics metrics{};
  ASSERT_EQ(selectFontHP(2500, 12, 0, &metrics), 0);
  const int w = charWidthHP('A');
  drawCharHP(-1, -1, 0);
  ASSERT_EQ(drawCharHP(1440, 2880, 'A'), 0);
  ASSERT_EQ(drawCharHP(1440 + w, 2880, 'B'), 0) << "abuts: no command";
  ASSERT_EQ(drawCharHP(1440 + w + charWidthHP('B') + 1, 2880, 'C'), 0) << "one twip further";
  ASSERT_EQ(drawCharHP(3000, 4320, 'D'), 0) << "a new line";
  ASSERT_EQ(drawCharHP(100, 4320, 'E'), 0) << "left of the logical page: dropped";
  drawCharHP(-1, -1, 1);
  const std::string xC = std::to_string(twipsToDots(1440 + w + charWidthHP('B') + 1 - 360, 300));
  EXPECT_EQ(out(), "\033*p225x600YAB\033*p" + xC + "XC\033*p550X\033*p900YD");
}

TEST_F(PclText, SoftFontSelectedByItsEntryInTheOutputPass) {
  FontMetrics metrics{};
  pass(0);
  selectFontHP(2500, 12, 0, &metrics);
  drawCharHP(-1, -1, 0);
  drawCharHP(1440, 2880, 'H');
  selectFontHP(2244, 20, 0, &metrics);
  drawCharHP(2880, 2880, 'i');
  drawCharHP(-1, -1, 1);
  EXPECT_EQ(out(), "") << "nothing is written while collecting";
  ASSERT_EQ(downloadSoftFontsHP(true), 0);
  pass(1);
  out().clear();
  selectFontHP(2500, 12, 0, &metrics);
  drawCharHP(-1, -1, 0);
  drawCharHP(1440, 2880, 'H');
  selectFontHP(2244, 20, 0, &metrics);
  drawCharHP(2880, 2880, 'i');
  drawCharHP(-1, -1, 1);
  EXPECT_EQ(out(), "\033(0X\033*p225x600YH\033(8U\033(s3t12vpsb10H\033(1X\033*p525Xi");
}

TEST_F(PclText, UnderlinesAreCollectedPerBaseline) {
  pass(0);
  FontMetrics metrics{};
  selectFontHP(2500, 12, kStyleUnderline, &metrics);
  drawCharHP(-1, -1, 0);
  drawCharHP(1440, 2880, 'a');
  drawCharHP(1440 + charWidthHP('a'), 2880, 'b');
  drawCharHP(1440, 3600, 'c');
  drawCharHP(-1, -1, 1);
  ASSERT_EQ(gLines.size(), 2u);
  EXPECT_EQ(gLines[0].x1, 1440);
  EXPECT_EQ(gLines[0].y1, 2880 + 18);
  EXPECT_EQ(gLines[0].x2, 1440 + charWidthHP('a') + charWidthHP('b'));
  EXPECT_EQ(gLines[1].y1, 3600 + 18);
  EXPECT_EQ(gLines[1].width, 12240);
}

TEST_F(PclText, SixteenthFontWarnsOnceAndCancelStops) {
  pass(0);
  FontMetrics metrics{};
  for (int i = 0; i < 17; ++i) {
    selectFontHP(2500, 8 + i, 0, &metrics);
    drawCharHP(-1, -1, 0);
    ASSERT_EQ(drawCharHP(1440, 1440, 'x'), 0);
  }
  EXPECT_EQ(gWarnings, 1);
  resetPclTextPage();
  gWarningAnswer = 27;
  int rc = 0;
  for (int i = 0; i < 16 && rc == 0; ++i) {
    selectFontHP(2500, 8 + i, 0, &metrics);
    rc = drawCharHP(1440, 1440, 'x');
  }
  EXPECT_EQ(rc, 1);
  resetPclTextPage();
  setPclPageOffsets({kPclPrinter, 300, false, 12240, 15840, false, kDriverNoFontWarning});
  gWarnings = 0;
  for (int i = 0; i < 16; ++i) {
    selectFontHP(2500, 8 + i, 0, &metrics);
    drawCharHP(1440, 1440, 'x');
  }
  EXPECT_EQ(gWarnings, 0) << "the driver asks for no warning";
}

// A line of text in a soft font, through both passes, read back by the decoder.
TEST_F(PclText, DecodedTextStandsOnItsBaseline) {
  const std::string text = "Print";
  FontMetrics metrics{};
  for (int p = 0; p < 2; ++p) {
    pass(p);
    selectFontHP(2500, 14, 0, &metrics);
    drawCharHP(-1, -1, 0);
    int x = 2160;
    for (unsigned char c : text) {
      ASSERT_EQ(drawCharHP(x, 2880, c), 0);
      x += charWidthHP(c);
    }
    drawCharHP(-1, -1, 1);
    if (p == 0) {
      ASSERT_EQ(downloadSoftFontsHP(true), 0);
    }
  }
  out() += "\f";
  const auto decoded = pcltest::decodePcl(out());
  ASSERT_TRUE(decoded.errors.empty()) << decoded.errors.front();
  int x1, y1, x2, y2;
  ASSERT_TRUE(decoded.pages.at(0).inkBox(x1, y1, x2, y2));
  // 2160 twips = 450 dots from the sheet's edge; baseline 2880 twips = 600 dots.
  EXPECT_NEAR(x1, 450, 4);
  EXPECT_NEAR(y2, 600, 2) << "no descender in the word";
  EXPECT_NEAR(y1, 600 - 40, 5) << "cap height of 14 points";
}

}  // namespace
