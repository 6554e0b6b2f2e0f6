// The PCL back end's output as bytes: job and page framing, page offsets, raster rows and blocks,
// rules; and the same output read back by the decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/backends/hpgl/gl2_graphics.h"
#include "print/backends/pcl/pcl_job.h"
#include "print/backends/pcl/pcl_output.h"
#include "print/backends/pcl/pcl_raster.h"
#include "print/backends/pcl/soft_fonts.h"
#include "tests/pcl/pcl_decoder.h"

namespace {

class PclStream : public ::testing::Test {
 protected:
  void SetUp() override {
    setPclWriter(capturePclBytes);
    out().clear();
    start({});
  }
  void TearDown() override { setPclWriter(nullptr); }
  static std::string& out() { return pclCaptureBuffer(); }
  static void start(const PclJobSettings& settings) {
    setPclPageOffsets(settings);
    out().clear();
  }
  static std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (int v : values) text += static_cast<char>(v);
    return text;
  }
};

TEST_F(PclStream, JobAndPageFraming) {
  struct Case {
    const char* name;
    PclJobSettings settings;
    const char* jobStart;
  } cases[] = {
      {"portrait letter", {kPclPrinter, 300, false, 12240, 15840, false, 0}, "\033&l0O\033&l0E"},
      {"landscape", {kPclPrinter, 300, true, 15840, 12240, false, 0}, "\033&l1O\033&l0E"},
      {"legal", {kPclPrinter, 300, false, 12240, 15841, false, 0}, "\033&l0O\033&l3A\033&l0E"},
      {"one twip short of legal", {kPclPrinter, 300, false, 12240, 15840, false, 0}, "\033&l0O\033&l0E"},
      {"with HP-GL/2", {kPclGl2Printer, 300, false, 12240, 15840, false, 0},
       "\033&l0O\033&l0E\033*c7920Y\033%3BBPINTR0SP0IPIWIP0,508SC0,0.705600,0,0.705600,2PU\033%A\033*b2M"},
  };
  for (const auto& c : cases) {
    start(c.settings);
    ASSERT_EQ(writeJobStartHP(), 0);
    EXPECT_EQ(out(), c.jobStart) << c.name;
    out().clear();
    ASSERT_EQ(writePageEndHP(2), 0);
    EXPECT_EQ(out(), "\033&l2X\f") << c.name;
    out().clear();
    ASSERT_EQ(writeJobEndHP(), 0);
    EXPECT_EQ(out(), "\033E") << c.name;
  }
}

TEST_F(PclStream, PageOffsets) {
  struct Case {
    const char* name;
    PclJobSettings settings;
    int xDots, yDots, xTwips, yTwips, gl2X, gl2Y;
  } cases[] = {
      {"portrait letter 300", {kPclGl2Printer, 300, false, 12240, 15840, false, 0}, -75, 0, -360, 0, 0, 0},
      {"landscape 300", {kPclGl2Printer, 300, true, 15840, 12240, false, 0}, 0, 56, 0, 268, 0, 0},
      {"portrait 150", {kPclPrinter, 150, false, 12240, 15840, false, 0}, -37, 0, -355, 0, 0, 0},
      {"5 x 8 in crop page", {kPclGl2Printer, 300, false, 7200, 11520, true, 0}, -75 + 525, 450, 2160, 2160, 2520, -2160},
      {"crop flag on a letter page", {kPclPrinter, 300, false, 12240, 15840, true, 0}, -75, 0, -360, 0, 0, 0},
  };
  for (const auto& c : cases) {
    start(c.settings);
    EXPECT_EQ(pclJob().xOffsetDots, c.xDots) << c.name;
    EXPECT_EQ(pclJob().yOffsetDots, c.yDots) << c.name;
    EXPECT_EQ(pclJob().xOffsetTwips, c.xTwips) << c.name;
    EXPECT_EQ(pclJob().yOffsetTwips, c.yTwips) << c.name;
    EXPECT_EQ(gl2Settings().xAdjust, c.gl2X) << c.name;
    EXPECT_EQ(gl2Settings().yAdjust, c.gl2Y) << c.name;
  }
}

TEST_F(PclStream, RasterRows) {
  struct Case {
    const char* name;
    int printerType;
    std::vector<std::uint8_t> row;
    std::string expected;
  } cases[] = {
      {"trailing white dropped", kPclPrinter, {0x00, 0x00, 0xFF, 0xFF}, "\033*b2W" + bytes({0xFF, 0xFF})},
      {"blank row keeps one byte", kPclPrinter, {0xFF, 0xFF, 0xFF}, "\033*b1W" + bytes({0x00})},
      {"ink in the last byte", kPclPrinter, {0xFF, 0x7F}, "\033*b2W" + bytes({0x00, 0x80})},
      {"compresses", kPclGl2Printer, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "\033*b2W" + bytes({0xFB, 0x00})},
      {"does not compress", kPclGl2Printer, {0x12, 0x34, 0x56}, "\033*b4W" + bytes({0x02, 0xED, 0xCB, 0xA9})},
      {"blank compressed", kPclGl2Printer, {0xFF, 0xFF}, "\033*b2W" + bytes({0xFF, 0x00})},
  };
  for (auto& c : cases) {
    start({c.printerType, 300, false, 12240, 15840, false, 0});
    ASSERT_EQ(sendRowHP(c.row.data(), static_cast<int>(c.row.size())), 0) << c.name;
    EXPECT_EQ(out(), c.expected) << c.name;
  }
}

// A band with a black square, sent as a raster block and read back in both compression modes.
TEST_F(PclStream, RasterBlocksLandWhereTheyArePlaced) {
  for (int printerType : {kPclPrinter, kPclGl2Printer}) {
    for (int resolution : {300, 150, 75}) {
      start({printerType, resolution, false, 12240, 15840, false, 0});
      ASSERT_EQ(writeJobStartHP(), 0);
      const int width = 40, rows = 20;
      std::vector<std::uint8_t> band(static_cast<std::size_t>((width + 7) / 8) * rows, 0xFF);
      for (int y = 5; y < 15; ++y) band[static_cast<std::size_t>(y) * 5 + 1] = 0x00;  // columns 8..15
      ASSERT_EQ(sendRasterBlockHP(100, 40, resolution, width, rows, band.data()), 0);
      writePageEndHP(1);
      const auto decoded = pcltest::decodePcl(out());
      ASSERT_TRUE(decoded.errors.empty()) << decoded.errors.front();
      ASSERT_EQ(decoded.pages.size(), 1u);
      const int scale = 300 / resolution;
      // Cursor (100, 40) at R is (100, 40) x scale at 300; the logical page starts 75 dots in.
      const int x = 75 + (100 + 8) * scale, y = (40 + 5) * scale;
      EXPECT_EQ(decoded.pages[0].countBlack(), 8L * 10 * scale * scale) << printerType << " " << resolution;
      EXPECT_TRUE(decoded.pages[0].black(x, y));
      EXPECT_TRUE(decoded.pages[0].black(x + 8 * scale - 1, y + 10 * scale - 1));
      EXPECT_FALSE(decoded.pages[0].black(x - 1, y));
      EXPECT_EQ(decoded.rasterRows, rows);
    }
  }
}

TEST_F(PclStream, RasterBlockHead) {
  start({kPclPrinter, 150, false, 12240, 15840, false, 0});
  std::vector<std::uint8_t> band(2, 0xFF);
  ASSERT_EQ(sendRasterBlockHP(100, 40, 150, 16, 1, band.data()), 0);
  EXPECT_EQ(out(), "\033*p200x80Y\033*p200X\033*t150R\033*r1A\033*b1W" + bytes({0}) + "\033*rB");
  // 200 dots per inch: the cursor is 1.5 times the dot position, not once.
  start({kPclPrinter, 200, false, 12240, 15840, false, 0});
  ASSERT_EQ(sendRasterBlockHP(100, 40, 200, 16, 1, band.data()), 0);
  EXPECT_EQ(out().substr(0, 10), "\033*p150x60Y");
}

TEST_F(PclStream, RasterBlockClippedAtTheLeftAndTop) {
  start({kPclPrinter, 300, false, 12240, 15840, false, 0});
  std::vector<std::uint8_t> band(5 * 3, 0x00);
  band[3] = 0x0F;  // row 0, source byte 3
  ASSERT_EQ(sendRasterBlockHP(-20, -1, 300, 40, 3, band.data()), 0);
  // 3 bytes of every row dropped ((20 + 4) / 8), the first row above the page dropped.
  EXPECT_EQ(out(), "\033*p0x0Y\033*p0X\033*t300R\033*r1A\033*b2W" + bytes({0xFF, 0xFF}) + "\033*b2W" +
                       bytes({0xFF, 0xFF}) + "\033*rB");
  out().clear();
  EXPECT_EQ(sendRasterBlockHP(-40, 0, 300, 16, 1, band.data()), 0);
  EXPECT_EQ(out(), "") << "nothing is left of a block wholly left of the page";
}

TEST_F(PclStream, OpaqueBlockOnAnHpGl2PrinterIsWhitenedFirst) {
  start({kPclGl2Printer, 300, false, 12240, 15840, false, 0});
  writeJobStartHP();
  out().clear();
  std::vector<std::uint8_t> band(2, 0x00);
  ASSERT_EQ(sendRasterBlockHP(225, 300, 300, 16, 1, band.data(), true), 0);
  // (225 + 75) dots = 1440 twips, 300 dots = 1440 twips.
  EXPECT_EQ(out().substr(0, out().find("\033*p")),
            "\033*v1N\033%3BPUPA1080,13680FT10,0RA1156,13676\033%A\033*v0N");
}

TEST_F(PclStream, RulesOutlineTheBox) {
  start({kPclPrinter, 300, false, 12240, 15840, false, kDriverDrawsRules});
  writeJobStartHP();
  ASSERT_TRUE(rulesFit(1440, 1440));
  EXPECT_FALSE(rulesFit(100, 1440)) << "left of the logical page";
  out().clear();
  ASSERT_EQ(sendRectangleRulesHP(1440, 1440, 2879, 2879, 2), 0);
  EXPECT_EQ(out(),
            "\033&a540h720V\033*c720h18vP"
            "\033&a540h720V\033*c18h720vP"
            "\033&a540h1439V\033*c738h18vP"
            "\033&a1259h720V\033*c18h720vP");
  writePageEndHP(1);
  const auto decoded = pcltest::decodePcl(out());
  ASSERT_TRUE(decoded.errors.empty());
  ASSERT_EQ(decoded.rules, 4);
  const auto& page = decoded.pages.at(0);
  // 1 inch square from dot 300, edges 18 decipoints = 7.5 dots thick.
  EXPECT_TRUE(page.black(300, 300) && page.black(599, 302) && page.black(302, 599) && page.black(605, 600));
  EXPECT_EQ(page.countBlack(320, 320, 580, 580), 0);
}

TEST_F(PclStream, AFailingWriteIsPassedUp) {
  setPclWriter([](const std::uint8_t*, std::size_t) { return 5; });
  std::vector<std::uint8_t> band(2, 0);
  EXPECT_EQ(writeJobStartHP(), 5);
  EXPECT_EQ(sendRasterBlockHP(0, 0, 300, 16, 1, band.data()), 5);
  EXPECT_EQ(sendRectangleRulesHP(1440, 1440, 2000, 2000, 1), 5);
  EXPECT_EQ(writePageEndHP(1), 5);
}

}  // namespace
