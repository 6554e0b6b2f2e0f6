// HP-GL/2 shapes: the exact commands of each shape, the mode and transparency switches, numbers under
// a decimal-comma locale, and the shapes drawn by the decoder where they belong on the page.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "print/backends/hpgl/gl2_graphics.h"
#include "print/backends/pcl/pcl_output.h"
#include "tests/pcl/pcl_decoder.h"

namespace {

// The printer after initialisation, back in PCL mode with transparency 0, on a portrait Letter page.
class Gl2 : public ::testing::Test {
 protected:
  void SetUp() override {
    setPclWriter(capturePclBytes);
    gl2SetPageLength(15840);
    gl2SetXAdjust(0);
    gl2SetYAdjust(0);
    gl2SetLandscape(false);
    initGl2();
    enterPclMode();
    out().clear();
  }
  void TearDown() override { setPclWriter(nullptr); }
  static std::string& out() { return pclCaptureBuffer(); }
};

TEST_F(Gl2, InitialisationMakesOneUserUnitATwip) {
  initGl2();
  // The picture frame as long as the page (11 inches in decipoints), P1 half an inch above its foot.
  EXPECT_EQ(out(), "\033*c7920Y\033%3BBPINTR0SP0IPIWIP0,508SC0,0.705600,0,0.705600,2PU");
  EXPECT_TRUE(gl2ModeActive());
  EXPECT_EQ(currentSourceTransparency(), 0);
}

TEST_F(Gl2, LineSendsTransparencyAndModeOnceThenThePath) {
  ASSERT_EQ(setSourceTransparency(1), 0);
  ASSERT_EQ(gl2DrawLine(2, 0, 1000, 1000, 3000, 1000), 0);
  EXPECT_EQ(out(), "\033*v1N\033%3BSP1PW0.635000PUPA640,14120PD2640,14120PU");
  out().clear();
  ASSERT_EQ(setSourceTransparency(1), 0);
  ASSERT_EQ(gl2DrawLine(0, 1, 0, 0, 10, 10), 0);
  EXPECT_EQ(out().substr(0, 3), "SP0") << "a second shape in a row switches nothing";
  out().clear();
  ASSERT_EQ(setSourceTransparency(0), 0);
  EXPECT_EQ(out(), "\033%A\033*v0N") << "transparency 0 returns to PCL first";
}

TEST_F(Gl2, CoordinatesByOrientationAndAdjustment) {
  struct Case {
    const char* name;
    bool landscape;
    int pageLength, xAdjust, yAdjust;
    const char* start;
  } cases[] = {
      {"portrait", false, 15840, 0, 0, "PUPA640,14120"},
      {"landscape", true, 15840, 0, 0, "PUPA730,10520"},
      {"legal portrait", false, 20160, 0, 0, "PUPA640,18440"},
      {"crop page", false, 15840, 2520, -2160, "PUPA3160,11960"},
  };
  for (const auto& c : cases) {
    gl2SetLandscape(c.landscape);
    gl2SetPageLength(c.pageLength);
    gl2SetXAdjust(c.xAdjust);
    gl2SetYAdjust(c.yAdjust);
    out().clear();
    gl2DrawLine(2, 0, 1000, 1000, 3000, 1000);
    EXPECT_NE(out().find(c.start), std::string::npos) << c.name << ": " << out();
    enterPclMode();
  }
}

TEST_F(Gl2, RoundedRectangleIsAPolygonWithArcCorners) {
  ASSERT_EQ(gl2DrawRoundRect(nullptr, 1, 0, 1000, 1000, 3000, 2000, 0), 0);
  EXPECT_EQ(out(),
            "\033%3BSP1PW0.317500"
            "PUPA740,14120PM0PD2540,14120AR0,-100,-90PD2640,13220AR-100,0,-90"
            "PD740,13120AR0,100,-90PD640,14020AR100,0,-90PUPM2"
            "PUPA740,14120EPPU");
}

TEST_F(Gl2, EllipseIsACircleUnderAnUnevenScale) {
  ASSERT_EQ(gl2DrawEllipse(nullptr, 1, 0, 1000, 1000, 3000, 2000), 0);
  EXPECT_EQ(out(), "\033%3BSP1PW0.317500PUPA1640,13620SC0,0.705600,0,0.352800,2CI1000SC0,0.705600,0,0.705600,2");
}

TEST_F(Gl2, EllipseOfAFlatBoxSendsNothing) {
  EXPECT_EQ(gl2DrawEllipse(nullptr, 1, 0, 1000, 1000, 1001, 2000), 0);
  EXPECT_EQ(gl2DrawEllipse(nullptr, 1, 0, 1000, 1000, 3000, 1001), 0);
  EXPECT_EQ(out(), "");
}

TEST_F(Gl2, FillPatternStretchesEachCellDotFourTimesEachWay) {
  const std::uint8_t pattern[8] = {0xF0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(gl2DrawRect(pattern, 1, 0, 1000, 1000, 3000, 2000, kNoOutline), 0);
  const std::size_t start = out().find("RF1,32,32,");
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = out().find("FT11,1,1", start);
  ASSERT_NE(end, std::string::npos);
  const std::string values = out().substr(start + 10, end - start - 10);
  ASSERT_EQ(values.size(), 2 * 1024 - 1) << "1024 values, a comma between each two";
  std::string firstRow;
  for (int i = 0; i < 32; ++i) firstRow += values[2 * i];
  EXPECT_EQ(firstRow, "00000000000000001111111111111111");
  EXPECT_EQ(values.substr(2 * 4 * 32, 2), "1,") << "row 4 comes from the second pattern byte";
  EXPECT_EQ(out().substr(end), "FT11,1,1RA2640,13120");
  EXPECT_EQ(out().find("EA"), std::string::npos) << "no outline";
}

TEST_F(Gl2, WhiteFillUnderAPicture) {
  ASSERT_EQ(gl2FillWhite(1000, 1000, 3000, 2000), 0);
  EXPECT_EQ(out(), "\033%3BPUPA640,14120FT10,0RA2640,13120");
}

TEST_F(Gl2, AFailingWriteEndsTheShapeWithItsCode) {
  setPclWriter([](const std::uint8_t*, std::size_t) { return 7; });
  EXPECT_EQ(gl2DrawLine(2, 0, 1000, 1000, 3000, 1000), 7);
  EXPECT_EQ(gl2DrawRoundRect(nullptr, 1, 0, 1000, 1000, 3000, 2000, 0), 7);
}

// Numbers keep their decimal point under a locale that writes a decimal comma.
TEST_F(Gl2, NumbersIgnoreTheLocale) {
  const std::string folder = ::testing::TempDir() + "/ik_locales";
  std::filesystem::create_directories(folder);
  const std::string build = "localedef -i de_DE -f UTF-8 " + folder + "/de_DE.UTF-8 >/dev/null 2>&1";
  if (std::system(build.c_str()) != 0) GTEST_SKIP() << "no decimal-comma locale can be built here";
  setenv("LOCPATH", folder.c_str(), 1);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "locale not loadable";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  const std::string localeText = probe;
  gl2DrawEllipse(nullptr, 2, 0, 1000, 1000, 3000, 2000);
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  EXPECT_EQ(localeText, "0,5") << "the locale writes a decimal comma";
  EXPECT_NE(out().find("PW0.635000"), std::string::npos) << out();
  EXPECT_NE(out().find("SC0,0.705600,0,0.352800,2"), std::string::npos) << out();
}

// The decoder draws the shapes where the page coordinates put them: one twip is 300 / 1440 dot.
TEST_F(Gl2, DecodedShapesLandInTheirBoxes) {
  out() = "\033E";
  initGl2();
  const std::uint8_t solid[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  gl2DrawLine(4, 0, 1440, 1440, 4320, 1440);                          // y dot 300, x 300..900
  gl2DrawRect(solid, 1, 0, 1440, 2880, 2880, 4320, 0);                // dots 300..600, 600..900
  gl2DrawEllipse(nullptr, 2, 0, 4320, 2880, 7200, 4320);              // dots 900..1500 x 600..900
  gl2DrawRoundRect(nullptr, 2, 0, 1440, 5760, 4320, 7200, 0);         // dots 300..900 x 1200..1500
  enterPclMode();
  out() += "\f";
  const auto decoded = pcltest::decodePcl(out());
  ASSERT_TRUE(decoded.errors.empty()) << decoded.errors.front();
  ASSERT_EQ(decoded.pages.size(), 1u);
  const auto& page = decoded.pages[0];
  // The line: black on its row from end to end, nothing a few dots above or below it.
  EXPECT_TRUE(page.black(300, 300) && page.black(600, 300) && page.black(899, 300));
  EXPECT_EQ(page.countBlack(300, 280, 900, 290), 0);
  // The filled rectangle is solid inside, clean outside.
  EXPECT_EQ(page.countBlack(310, 610, 590, 890), 281L * 281);
  EXPECT_EQ(page.countBlack(610, 610, 700, 890), 0);
  // The ellipse: its outline at the ends of both axes, its inside empty.
  EXPECT_GT(page.countBlack(896, 745, 904, 755), 0);
  EXPECT_GT(page.countBlack(1496, 745, 1504, 755), 0);
  EXPECT_GT(page.countBlack(1195, 596, 1205, 604), 0);
  EXPECT_EQ(page.countBlack(1000, 700, 1400, 800), 0);
  // The rounded rectangle: straight edges, corners cut off by the radius of 100 twips (about 21 dots).
  EXPECT_GT(page.countBlack(595, 1196, 605, 1204), 0);
  EXPECT_EQ(page.countBlack(296, 1196, 300, 1200), 0);
  EXPECT_GT(page.countBlack(296, 1345, 304, 1355), 0);
}

}  // namespace
