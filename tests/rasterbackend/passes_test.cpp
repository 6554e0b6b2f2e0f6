// Graphics passes of the dot-matrix and row-mode drivers: the test interpreter against netpbm's
// pbmtoepson first, then our passes decoded by it (column mode) and by netpbm's thinkjettopbm (row
// mode) against the bands they came from, and golden bytes for the small cases.
#include <gtest/gtest.h>

#include <random>

#include "print/backends/raster/rprint.h"
#include "tests/rasterbackend/pin_interpreter.h"
#include "tests/rasterbackend/raster_fixture.h"

namespace {

using rastertest::Bytes;
using rastertest::Dots;

// ---- The interpreter, judged by pbmtoepson -------------------------------------------------------------

TEST(PinInterpreter, ReadsWhatPbmtoepsonWrites) {
  char pattern[] = "/tmp/ik-pins-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  std::mt19937 random(7);
  struct Case {
    const char* protocol;
    int dpi;
  };
  const Case cases[] = {{"escp9", 60}, {"escp9", 72},  {"escp9", 120}, {"escp9", 144}, {"escp9", 240},
                        {"escp", 60},  {"escp", 80},   {"escp", 90},   {"escp", 120},  {"escp", 240}};
  for (const Case& c : cases) {
    Dots image = rastertest::blankDots(40 + static_cast<int>(random() % 90), 1 + static_cast<int>(random() % 30));
    for (auto& dot : image.ink) dot = random() % 3 == 0;
    rastertest::writeBytes(folder + "/in.pbm", rastertest::pbmOf(image));
    ASSERT_EQ(rastertest::runTool({"pbmtoepson", "-protocol=" + std::string(c.protocol), "-dpi=" + std::to_string(c.dpi),
                                   folder + "/in.pbm"},
                                  folder + "/out.bin"),
              0);
    const Bytes stream = rastertest::readBytes(folder + "/out.bin");
    const auto pages = pintest::interpretPins(stream, {c.dpi, 72, 216, image.width});
    ASSERT_GE(pages.size(), 1u) << c.protocol << " " << c.dpi;
    const pintest::PinPage& page = pages[0];
    ASSERT_GE(page.height, image.height);
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < image.width; ++x)
        ASSERT_EQ(page.inkAt(x, y), y < image.height && image.at(x, y) != 0)
            << c.protocol << " " << c.dpi << " dot " << x << "," << y;
  }
  std::filesystem::remove_all(folder);
}

// ---- Our passes, decoded -------------------------------------------------------------------------------

int fakeSelect(int, int, int) { return 0; }
int tenPitchSpace() { return 144; }  // the shipped dot-matrix drivers' first font: 10 characters an inch

class Passes : public rastertest::PassSession {};

struct ColumnCase {
  const char* driver;
  int resolution;
  int xdpi;
  int ydpi;
  int fineUnit;
  int rows;  // per band: a multiple of the pins
};

TEST_F(Passes, ColumnModeDecodesToTheBands) {
  const ColumnCase cases[] = {{"MATRIX9.PRD", 0, 60, 72, 216, 48},    {"MATRIX9.PRD", 2, 240, 72, 216, 40},
                              {"MATRIX24.PRD", 1, 180, 180, 180, 72}, {"MATRIX24.PRD", 2, 360, 180, 180, 48}};
  std::mt19937 random(11);
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + " resolution " + std::to_string(c.resolution));
    const int width = 301;
    start(rastertest::readBytes(std::string(IK_PROGRAM_DIR) + "/" + c.driver), c.resolution, width, c.rows);
    setPassCalls({fakeSelect, tenPitchSpace, nullptr, nullptr});
    ASSERT_EQ(printerInitRASTER(), 0);
    Dots expected = rastertest::blankDots(width, 3 * c.rows);
    for (int band = 0; band < 3; ++band) {
      auto bits = rastertest::randomBand(width, c.rows, random);
      // The second band inks only a window whose ends fall inside byte columns: passes whose extent
      // starts and ends between the blocks of eight byte columns.
      if (band == 1)
        for (int y = 0; y < c.rows; ++y)
          for (int x = 0; x < width; ++x)
            if (x < 37 || x > 203) bits[static_cast<std::size_t>(y * ((width + 7) / 8) + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      const Dots dots = rastertest::dotsOfBand(bits.data(), width, c.rows);
      std::copy(dots.ink.begin(), dots.ink.end(), expected.ink.begin() + static_cast<std::ptrdiff_t>(band) * width * c.rows);
      ASSERT_EQ(sendBandPasses(bits.data(), width, c.rows, band * c.rows), 0);
    }
    const auto pages = pintest::interpretPins(output(), {c.xdpi, c.ydpi, c.fineUnit, width + 64});
    ASSERT_EQ(pages.size(), 1u);
    const pintest::PinPage& page = pages[0];
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x)
        ASSERT_EQ(page.inkAt(x, y), y < expected.height && x < width && expected.at(x, y) != 0) << "dot " << x << "," << y;
    endComm();
  }
}

TEST_F(Passes, RowModeDecodesWithThinkjettopbm) {
  std::mt19937 random(5);
  const int width = 203;
  const int rows = 40;
  start(rastertest::readBytes(std::string(IK_PROGRAM_DIR) + "/ROWPRINT.PRD"), 0, width, rows);
  ASSERT_EQ(printerInitRASTER(), 0);
  Dots expected = rastertest::blankDots(width, 2 * rows);
  for (int band = 0; band < 2; ++band) {
    auto bits = rastertest::randomBand(width, rows, random);
    const Dots dots = rastertest::dotsOfBand(bits.data(), width, rows);
    std::copy(dots.ink.begin(), dots.ink.end(), expected.ink.begin() + static_cast<std::ptrdiff_t>(band) * width * rows);
    ASSERT_EQ(sendBandPasses(bits.data(), width, rows, band * rows), 0);
  }
  ASSERT_EQ(printerEndRASTER(), 0);
  rastertest::writeBytes(folder + "/rows.bin", output());
  ASSERT_EQ(rastertest::runTool({"thinkjettopbm", folder + "/rows.bin"}, folder + "/rows.pbm"), 0);
  const Dots decoded = rastertest::parsePbm(rastertest::readBytes(folder + "/rows.pbm"));
  ASSERT_EQ(decoded.height, expected.height);
  ASSERT_GE(decoded.width, width);
  for (int y = 0; y < decoded.height; ++y)
    for (int x = 0; x < decoded.width; ++x)
      ASSERT_EQ(decoded.at(x, y), x < width ? expected.at(x, y) : 0) << "dot " << x << "," << y;
}

// ---- Golden bytes of the small cases -------------------------------------------------------------------

// A driver of one resolution whose pass fields and paper-advance method are given.
Bytes passDriver(const std::string& resolutionFields, const std::string& codes = "code line-spacing \"\\x1b3\" mod=0",
                 const std::string& flags = "0x0000") {
  return iktest::compileDriver(
      "driver type=1 units=1 line-unit=8 scaled-widths=0 flags=" + flags + "\n" + codes +
      "\nmode \"M\" kind=portrait default-font=1\n"
      "resolution \"R\" x-divisor=1440 y-divisor=1440 x-multiplier=180 y-multiplier=180 " +
      resolutionFields +
      "\nfont 1 \"Draft\"\nsize 24 reported=12\nplain fixed=144 begin=\"\\x1bP\"\n");
}

// A band with ink in columns from..to of rows 0..rows - 1.
std::vector<std::uint8_t> inkBand(int width, int rows, int from, int to) {
  const int rowBytes = (width + 7) / 8;
  std::vector<std::uint8_t> band(static_cast<std::size_t>(rowBytes) * rows, 0xFF);
  for (int y = 0; y < rows; ++y)
    for (int x = from; x <= to; ++x) band[static_cast<std::size_t>(y) * rowBytes + x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
  return band;
}

TEST_F(Passes, BlankPassSendsOnlyTheAdvance) {
  start(passDriver("pass-flags=1 pins=24 count-format=2 before-count=\"\\x1b*\\x27\""), 0, 64, 24);
  const std::vector<std::uint8_t> band(8 * 24, 0xFF);
  ASSERT_EQ(sendBandPasses(band.data(), 64, 24, 0), 0);
  EXPECT_EQ(rastertest::text(output()), "\x1b" "3\x18\r\n");
}

TEST_F(Passes, BlankPassWithMoveCommandSendsOneByte) {
  start(passDriver("pass-flags=0 pins=8 count-format=7 before-count=\"\\x1b*b\" after-count=\"W\"",
                   "code line-spacing \"\" mod=4"),
        0, 64, 1);
  const std::vector<std::uint8_t> band(8, 0xFF);
  ASSERT_EQ(sendBandPasses(band.data(), 64, 1, 0), 0);
  EXPECT_EQ(output(), (Bytes{27, '*', 'b', '1', 'W', 0, 13}));
}

TEST_F(Passes, TwentyFourPinsSendThreeBytesAColumn) {
  start(passDriver("pass-flags=1 pins=24 count-format=2 before-count=\"\\x1b*\\x27\"", "code line-spacing \"\\x1b3\" mod=0",
                   "0x2000"),
        0, 256, 24);
  const auto band = inkBand(256, 24, 100, 199);
  ASSERT_EQ(sendBandPasses(band.data(), 256, 24, 0), 0);
  const Bytes out = output();
  // No spaces (flag 0x2000): 100 blank columns to the ink, then the 100 inked ones.
  Bytes expected = {27, '*', 39, 100, 0};
  expected.insert(expected.end(), 300, 0x00);
  expected.insert(expected.end(), {27, '*', 39, 100, 0});
  expected.insert(expected.end(), 300, 0xFF);
  expected.insert(expected.end(), {27, '3', 24, '\r', '\n'});
  EXPECT_EQ(out, expected);
}

TEST_F(Passes, HeadMovesBySpacesThenBlankColumns) {
  start(passDriver("pass-flags=1 pins=8 count-format=2 before-count=\"\\x1bL\""), 0, 64, 8);
  setPassCalls({fakeSelect, tenPitchSpace, nullptr, nullptr});
  const auto band = inkBand(64, 8, 40, 40);  // 40 dots at 180 dpi: one space of 18 dots, twice, then 4 columns
  ASSERT_EQ(sendBandPasses(band.data(), 64, 8, 0), 0);
  EXPECT_EQ(output(), (Bytes{' ', ' ', 27, 'L', 4, 0, 0, 0, 0, 0, 27, 'L', 1, 0, 0xFF, 27, '3', 8, '\r', '\n'}));
}

TEST_F(Passes, CountFormatsAndDoubledByte) {
  struct Case {
    const char* fields;
    int columns;
    Bytes count;
  };
  const Case cases[] = {
      {"count-format=3", 7, {'0', '0', '7'}},
      {"count-format=2", 300, {0x2C, 0x01}},
      {"count-format=1", 300, {0x01, 0x2C}},
      {"count-format=4", 300, {0x2C}},
      {"count-format=5", 42, {'0', '0', '4', '2'}},
      {"count-format=7", 300, {'3', '0', '0'}},
      {"count-format=9", 30, {'2', '4', '0'}},
      {"count-format=11", 300, {0x85, 0x03}},
      {"count-format=0", 300, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    start(passDriver(std::string("pass-flags=1 pins=8 ") + c.fields), 0, 320, 8);
    ASSERT_EQ(sendCount(c.columns), 0);
    EXPECT_EQ(output(), c.count);
  }
  // The doubled byte: a data byte 27 leaves twice. Reversing the bits of an inked top-three-dot column
  // (0xE0) gives 0x07; adding 20 gives 27.
  start(passDriver("pass-flags=3 pins=8 count-format=4 doubled-byte=27 added-value=20 before-count=\"G\"", "code line-spacing \"\" mod=4"),
        0, 16, 8);
  std::vector<std::uint8_t> band(2 * 8, 0xFF);
  for (int y = 0; y < 3; ++y) band[static_cast<std::size_t>(2 * y)] = 0x7F;
  ASSERT_EQ(sendBandPasses(band.data(), 16, 8, 0), 0);
  EXPECT_EQ(output(), (Bytes{'G', 1, 27, 27, 13}));
}

TEST_F(Passes, TextRowCutsThePassAndPrintsAfterItsGraphics) {
  start(passDriver("pass-flags=1 pins=24 count-format=2 before-count=\"\\x1b*\\x27\"", "code line-spacing \"\\x1b3\" mod=0",
                   "0x2000"),
        0, 8, 48);
  registerLine(1, 1, 5, 0);
  static std::vector<int> printedAt;
  printedAt.clear();
  setRegisteredLinePrinter([](const RegisteredLine& line) {
    printedAt.push_back(line.row);
    return sendString("TEXT");
  });
  const auto band = inkBand(8, 48, 0, 0);
  ASSERT_EQ(sendBandPasses(band.data(), 8, 48, 0), 0);
  EXPECT_EQ(printedAt, std::vector<int>{5});
  EXPECT_EQ(allLinesPrinted(), 1);
  // Pass of 5 rows (ESC 3 5), then one of 24 starting at the text row with the text after its
  // graphics, then the remaining 19 rows.
  const Bytes column5 = {0xF8, 0x00, 0x00};
  const Bytes column24 = {0xFF, 0xFF, 0xFF};
  const Bytes column19 = {0xFF, 0xFF, 0xE0};
  Bytes expected = {27, '*', 39, 1, 0};
  expected.insert(expected.end(), column5.begin(), column5.end());
  expected.insert(expected.end(), {27, '3', 5, '\r', '\n', 27, '*', 39, 1, 0});
  expected.insert(expected.end(), column24.begin(), column24.end());
  expected.insert(expected.end(), {'T', 'E', 'X', 'T', 27, '3', 24, '\r', '\n', 27, '*', 39, 1, 0});
  expected.insert(expected.end(), column19.begin(), column19.end());
  expected.insert(expected.end(), {27, '3', 19, '\r', '\n'});
  EXPECT_EQ(output(), expected);
}

TEST_F(Passes, AdvanceAndHeadMoveCodes) {
  start(passDriver("pass-flags=1 pins=24"), 0, 64, 24);
  ASSERT_EQ(advanceFraction(9, 3), 0);
  ASSERT_EQ(advanceFraction(9, 3), 0);
  EXPECT_EQ(rastertest::text(output()), "\x1b" "3\x03\r\n\r\n");

  start(passDriver("pass-flags=1 pins=24", "code line-spacing \"\" mod=4\ncode before-move \"<\"\ncode after-move \">\""), 0, 64, 24);
  ASSERT_EQ(moveHeadTo(100, false), 0);
  EXPECT_EQ(headColumn(), 100);
  ASSERT_EQ(moveHeadTo(50, false), 0);  // left of the head: back to the margin first
  EXPECT_EQ(rastertest::text(output()), "<400>\r<200>");

  start(passDriver("pass-flags=1 pins=24", "code line-spacing \"\\x1b3\" mod=5"), 0, 64, 24);
  EXPECT_EQ(advanceRows(1), 1);
}

TEST_F(Passes, DriversThatCannotServeABandAreRefused) {
  struct Case {
    const char* fields;
    int width;
  };
  const Case cases[] = {{"pass-flags=1 pins=0", 64}, {"pass-flags=1 pins=6", 64}, {"pass-flags=1 pins=8 count-format=3", 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    ASSERT_NE(load(passDriver(c.fields)), kNoHandle);
    ASSERT_EQ(setDriverPointersFor(0, 0), 0);
    EXPECT_EQ(setupPasses(c.width, 24), kPassBadDriver);
    const std::vector<std::uint8_t> band(8 * 24, 0);
    EXPECT_EQ(sendBandPasses(band.data(), 64, 24, 0), kPassNoBuffer);
  }
}

}  // namespace

namespace {

// A band always holds at least one pass, however wide the page: 24 pins at 1440 dots per inch over 20
// inches need more than 32768 bytes for 24 rows.
TEST_F(Passes, AVeryWideBandStillHoldsAPass) {
  setPrinterType(kPrinterRaster);
  ASSERT_NE(load(iktest::compileDriver("driver type=1 units=1 line-unit=2 scaled-widths=0 flags=0x0000\n"
                                       "code line-spacing \"\\x1b3\" mod=0\nmode \"M\" kind=portrait default-font=0\n"
                                       "resolution \"R\" x-divisor=1 y-divisor=1 x-multiplier=1 y-multiplier=1 pass-flags=1 "
                                       "pins=24 count-format=2\n")),
            kNoHandle);
  ASSERT_EQ(setDriverPointersFor(0, 0), 0);
  EXPECT_EQ(rowsPerBand(28800), 24);
  EXPECT_EQ(rowsPerBand(960), 264);  // 32768 / 120 = 273 rows, 11 passes of 24
}

}  // namespace
