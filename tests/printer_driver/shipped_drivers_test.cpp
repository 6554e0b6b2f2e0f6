// The shipped drivers as the build put them into the program folder: each loads and answers for its
// modes, fonts, sizes, widths, commands and resolutions; the PostScript widths are the AFM widths; every
// driver dumps to a description that compiles back to the same bytes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/printer_driver/driver_fixture.h"
#include "foundation/settings/user_settings.h"
#include "tools/textsource/source_text.h"

namespace {

using iktest::Bytes;

Bytes shipped(const std::string& name) { return iktest::readFileBytes(std::string(IK_PROGRAM_DIR) + "/" + name); }

class ShippedDriverTest : public iktest::DriverSession {
 protected:
  void loadShipped(const std::string& name) {
    image = shipped(name);
    ASSERT_FALSE(image.empty()) << name;
    ASSERT_NE(load(image, name), 0) << name << ": " << driverErrorText(lastDriverError());
  }
  std::string code(DriverCodeRef ref) {
    const std::span<const std::uint8_t> bytes = PrinterDriver{image}.codeBytes(ref);
    return {bytes.begin(), bytes.end()};
  }
  std::string beginCode(int typeface, int points, DriverVariant variant) {
    EXPECT_NE(lockDriver(), nullptr);
    EXPECT_EQ(selectDriverSize(typeface, points), 0) << typeface;
    return code(getSelectedSize().beginCode(variant));
  }
  Bytes image;
};

// What each driver must tell the print back ends.
struct Expected {
  const char* file;
  std::uint16_t flags;
  int modes;
  std::vector<int> fonts;
  std::vector<std::array<int, 2>> dpi;
};

TEST_F(ShippedDriverTest, EachDriverLoadsWithItsModesFontsAndResolutions) {
  const Expected drivers[] = {
      {"POSTSCRP.PRD", 0x0002, 1, {1, 8, 24}, {{300, 300}}},
      {"HPLASER.PRD", 0x0414, 1, {0, 1, 24, 40}, {{75, 75}, {150, 150}, {300, 300}}},
      {"MATRIX9.PRD", 0x0000, 1, {1, 2, 3}, {{60, 72}, {120, 72}, {240, 72}}},
      {"MATRIX24.PRD", 0x0000, 1, {1, 2, 3}, {{120, 180}, {180, 180}, {360, 180}}},
      {"FAX.PRD", 0x0000, 1, {}, {{200, 200}}},
  };
  for (const Expected& expected : drivers) {
    SCOPED_TRACE(expected.file);
    loadShipped(expected.file);
    EXPECT_EQ(getDriverFlags(), expected.flags);
    EXPECT_EQ(listDriverModes({}, 0, 10), expected.modes);
    std::vector<int> fonts;
    for (int n = 0; n < listDriverFonts({}, 0, 0); ++n) fonts.push_back(listDriverFonts({}, n, 1));
    EXPECT_EQ(fonts, expected.fonts);
    EXPECT_EQ(listDriverResolutions(0, {}, 0), static_cast<int>(expected.dpi.size()));
    for (std::size_t n = 0; n < expected.dpi.size(); ++n) {
      int x = 0, y = 0, xSpot = 0, ySpot = 0;
      ASSERT_EQ(getDriverResolution(x, y, xSpot, ySpot, static_cast<int>(n)), 0);
      EXPECT_EQ((std::array<int, 2>{x, y}), expected.dpi[n]);
      EXPECT_GT(xSpot, 0);
      EXPECT_GT(ySpot, 0);
    }
    // Every font has a width at its default size, and in landscape too where the mode allows it.
    for (int typeface : expected.fonts) {
      int sizeIndex = 0, position = 0;
      EXPECT_GT(findDriverFontIndex(typeface, 12, 0, position, sizeIndex), 0);
    }
  }
}

// WX by glyph name, read here from the AFM file itself.
std::map<std::string, int> afmWidths(const std::string& name) {
  std::ifstream in("/usr/share/fonts/type1/urw-base35/" + name);
  std::map<std::string, int> widths;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string word, glyph;
    int width = -1;
    while (fields >> word) {
      if (word == "WX") fields >> width;
      if (word == "N") fields >> glyph;
    }
    if (width >= 0 && !glyph.empty()) widths[glyph] = width;
  }
  return widths;
}

struct Sample {
  int code;
  const char* glyph;
};
constexpr Sample kSamples[] = {{'A', "A"}, {'M', "M"}, {'W', "W"}, {'a', "a"}, {'i', "i"}, {'m', "m"},
                               {' ', "space"}, {'0', "zero"}, {'.', "period"}, {'\'', "quotesingle"},
                               {0x82, "eacute"}, {0x81, "udieresis"}, {0x9C, "sterling"}, {0xE1, "germandbls"}};

struct Face {
  int typeface;
  std::uint16_t style;
  const char* afm;
  const char* begin;
};
constexpr Face kPostScriptFaces[] = {
    {24, 0, "NimbusRoman-Regular.afm", "/NimbusRoman-Regular findfont "},
    {24, kStyleItalic, "NimbusRoman-Italic.afm", "/NimbusRoman-Italic findfont "},
    {24, kStyleBold | kStyleItalic, "NimbusRoman-BoldItalic.afm", "/NimbusRoman-BoldItalic findfont "},
    {8, 0, "NimbusSans-Regular.afm", "/NimbusSans-Regular findfont "},
    {8, kStyleBold, "NimbusSans-Bold.afm", "/NimbusSans-Bold findfont "},
    {1, 0, "NimbusMonoPS-Regular.afm", "/NimbusMonoPS-Regular findfont "},
};

DriverVariant variantOf(std::uint16_t style) {
  if (style == (kStyleBold | kStyleItalic)) return DriverVariant::BoldItalic;
  if (style == kStyleBold) return DriverVariant::Bold;
  return style == kStyleItalic ? DriverVariant::Italic : DriverVariant::Plain;
}

TEST_F(ShippedDriverTest, PostScriptWidthsAreTheAfmWidthsAtEverySize) {
  loadShipped("POSTSCRP.PRD");
  EXPECT_TRUE(noScalableFonts());
  for (const Face& face : kPostScriptFaces) {
    SCOPED_TRACE(face.afm);
    const std::map<std::string, int> widths = afmWidths(face.afm);
    ASSERT_FALSE(widths.empty());
    for (int points : {6, 7, 10, 11, 12, 24, 72, 144}) {
      std::array<std::uint16_t, 256> table{};
      ASSERT_EQ(getDriverWidths(face.typeface, 2 * points, face.style, table.data()), 0);
      for (const Sample& sample : kSamples) {
        // WX/1000 of an em at `points` points, in twips, truncated.
        EXPECT_EQ(table[sample.code], widths.at(sample.glyph) * points * 20 / 1000)
            << sample.glyph << " at " << points;
      }
      EXPECT_EQ(table[0x1F], 0);  // control codes lie outside the table
    }
    // The begin command names the face whose metrics gave the widths.
    EXPECT_EQ(beginCode(face.typeface, 12, variantOf(face.style)), face.begin);
    unlockDriver();
  }
  const PrinterDriver driver{image};
  EXPECT_EQ(code(driver.controlCodes().code(kCodeScalableSuffix)), "scalefont setfont\r\n");
  EXPECT_FALSE(driver.controlCodes().canEmbolden());
}

TEST_F(ShippedDriverTest, LaserWidthsInDotsStayWithinATwipOfTheAfmWidths) {
  loadShipped("HPLASER.PRD");
  const std::map<std::string, int> widths = afmWidths("NimbusRoman-Regular.afm");
  for (int points : {8, 12, 36}) {
    std::array<std::uint16_t, 256> table{};
    ASSERT_EQ(getDriverWidths(24, 2 * points, 0, table.data()), 0);
    for (const Sample& sample : kSamples) {
      EXPECT_NEAR(table[sample.code], widths.at(sample.glyph) * points * 20 / 1000.0, 1.0) << sample.glyph;
    }
  }
  // Resident fixed pitch in dots at 300 dpi: 10 pitch at 12 points, 12 pitch at 10 points.
  EXPECT_EQ(getDriverWidths(1, 24, 0, nullptr), 0);
  std::array<std::uint16_t, 256> table{};
  EXPECT_EQ(getDriverWidths(1, 24, kStyleBold, table.data()), 144);
  EXPECT_EQ(getDriverWidths(1, 20, 0, table.data()), 120);
  EXPECT_EQ(getDriverWidths(0, 16, 0, table.data()), 18 * 1440 / 300);
  EXPECT_EQ(beginCode(24, 12, DriverVariant::Bold), "\x1b(10U\x1b(s1p0s3b16901t");
  EXPECT_EQ(beginCode(1, 12, DriverVariant::Italic), "\x1b(10U\x1b(s0p10h12v1s0b4099T");
  EXPECT_TRUE(isResidentSize());
  EXPECT_EQ(code(getDriverCodes().code(kCodeScalableSuffix)), "V");
  EXPECT_TRUE(getDriverCodes().canEmbolden());
  EXPECT_TRUE(getDriverCodes().canSlant());
  EXPECT_TRUE(isAltDefaultTypeface());
}

TEST_F(ShippedDriverTest, DotMatrixDriversCarryTheirPassAndPaperCodes) {
  struct Pins {
    const char* file;
    int pins;
    const char* lineSpacing;
    int lineUnit;
  };
  for (const Pins& expected : {Pins{"MATRIX9.PRD", 8, "\x1b" "A", 20}, Pins{"MATRIX24.PRD", 24, "\x1b" "3", 8}}) {
    SCOPED_TRACE(expected.file);
    setDriverDocument({});
    loadShipped(expected.file);
    const PrinterDriver driver{image};
    const DriverControlCodes codes = driver.controlCodes();
    EXPECT_EQ(code(codes.code(kCodePrepare)), "\x1b@");
    EXPECT_EQ(code(codes.code(kCodeLineSpacing)), expected.lineSpacing);
    EXPECT_EQ(codes.code(kCodeLineSpacing).mod, 0);
    EXPECT_EQ(driver.lineSpacingUnit(), expected.lineUnit);
    // One unit of line spacing is one dot row at the vertical resolution.
    EXPECT_EQ(1440 / driver.resolution(0).yDpi(), expected.lineUnit);
    for (int r = 0; r < driver.resolutionCount(); ++r) {
      const DriverResolution resolution = driver.resolution(r);
      EXPECT_EQ(resolution.pins(), expected.pins);
      EXPECT_EQ(resolution.passFlags() & 1, 1);
      EXPECT_EQ(resolution.countFormat(), 2);
      EXPECT_EQ(driver.graphicsString(resolution.beforeCountString()).front(), 0x1b);
      EXPECT_TRUE(driver.graphicsString(resolution.afterDataString()).empty());
    }
    int typeface = 0, size = 0;
    getFirstDriverFont(typeface, size);
    EXPECT_EQ(typeface, 1);
    EXPECT_EQ(size, 12);
    std::array<std::uint16_t, 256> table{};
    EXPECT_EQ(getDriverWidths(1, 24, 0, table.data()), 144);
    EXPECT_EQ(getModeKind(0), 0);
    setDriverDocument({expected.file, 0, 0, true});
    EXPECT_EQ(listDriverFonts({}, 0, 0), 0);  // landscape pages print as a turned image
  }
}

TEST_F(ShippedDriverTest, FaxDriverHasNoPrinterFonts) {
  loadShipped("FAX.PRD");
  EXPECT_EQ(listDriverFonts({}, 0, 0), 0);
  EXPECT_STREQ(describeDriverMode(0, 0), "Fax (200 dpi)");
  EXPECT_EQ(getDriverWidths(24, 24, 0, nullptr), -1);
  setDriverDocument({"FAX.PRD", 0, 0, true});
  EXPECT_EQ(getModeKind(0), 2);
}

TEST_F(ShippedDriverTest, TheSettingsNameTheDriverToLoadFromTheDriverFolder) {
  unsetenv("USERINI");
  // The shipped settings, not the program folder's, which are the user's.
  std::filesystem::copy_file(std::string(IK_SETTINGS_DIR) + "/IK.INI", folder + "/IK.INI");
  std::filesystem::copy_file(std::string(IK_PROGRAM_DIR) + "/POSTSCRP.PRD", folder + "/POSTSCRP.PRD");
  ASSERT_EQ(loadUserIni(), kIniOk);
  EXPECT_STREQ(getIniDriverName(), "POSTSCRP.PRD");
  const Handle handle = loadIniDriver();
  ASSERT_NE(handle, 0) << driverErrorText(lastDriverError());
  EXPECT_EQ(getDriverHandle(), handle);
  EXPECT_TRUE(noScalableFonts());
  freeUserIni();
}

TEST(ShippedDriverSources, DumpsCompileBackToTheSameBytes) {
  for (const char* name : {"POSTSCRP.PRD", "HPLASER.PRD", "MATRIX9.PRD", "MATRIX24.PRD", "FAX.PRD"}) {
    const Bytes file = shipped(name);
    ASSERT_FALSE(file.empty()) << name;
    const std::string dump = dumpDriverFile(file);
    EXPECT_EQ(iktest::compileDriver(dump), file) << name;
  }
}

std::string compileError(const std::string& source) {
  try {
    iktest::compileDriver(source);
  } catch (const textsource::SourceError& error) {
    return std::to_string(error.line) + ": " + error.what();
  }
  return "compiled";
}

TEST(DriverCompiler, FaultsInADescriptionNameTheirLine) {
  const std::string head = "driver type=1 units=1\n";
  struct Case {
    std::string source;
    std::string error;
  };
  const Case cases[] = {
      {"mode \"A\" kind=portrait\n", "0: no driver line"},
      {head + "font 300 \"X\"\n", "2: font id: 300 is outside 0..255"},
      {head + "font 1 \"X\"\nfont 1 \"Y\"\n", "3: font 1 given twice"},
      {head + "size 24\n", "2: a size before any font"},
      {head + "font 1 \"X\"\nsize 24\nplain widths=t\n", "4: no width table named t"},
      {head + "font 1 \"X\"\nsize 24\nplain widths=t fixed=3\n", "4: widths and fixed together"},
      {head + "widths t base=20 first=65 last=66\n100\n", "2: table t has 1 widths for 2 characters"},
      {head + "widths t base=20 first=66 last=65\n", "2: last comes before first"},
      {head + "mode \"A\" kind=sideways\n", "2: kind is portrait, landscape or either"},
      {head + "code nothing \"x\"\n", "2: unknown code nothing"},
      {head + "widths t base=20 first=65 last=65 afm=92500\n", "2: no faces here"},
      {head + "resolution \"R\" colour=1\n", "2: unknown field colour"},
  };
  for (const Case& c : cases) {
    const std::string error = compileError(c.source);
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.source << " gave " << error;
  }
}

}  // namespace
