// The converter's keyword file: error codes and lines, values kept, order of statements, shipped files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "cgmconv/converter/config.h"
#include "cgmconv/converter/grey.h"

namespace mfconv {
namespace {

std::uint32_t parse(const std::string& text) {
  resetConfig();
  return readConfigText(text);
}

constexpr std::uint32_t error(int code, int line) { return static_cast<std::uint32_t>(code) << 16 | static_cast<std::uint32_t>(line); }

TEST(ConfigFile, ErrorCodesAndLines) {
  struct Case {
    const char* name;
    const char* text;
    std::uint32_t result;
  };
  const Case cases[] = {
      {"empty", "", 0},
      {"only comments", "/* a */ { b }\n/* c\n */", 0},
      {"lower case keyword", "bgcolor 32;", 0},
      {"open comment at the end", "BGCOLOR 3; /* never closed", 0},
      {"real is not an integer", "IMAGEWIDTH 2250.0;", error(0x0A05, 1)},
      {"below range", "IMAGEWIDTH 15;", error(0x0A07, 1)},
      {"wide value does not wrap into range", "IMAGEWIDTH 70000;", error(0x0A07, 1)},
      {"missing semicolon, seen at the end on line 2", "CHARSET ISO\n", error(0x0802, 2)},
      {"unknown statement on line 3", "BGCOLOR 1;\n/* x\n*/ COLOUR 3;", error(0x0200, 3)},
      {"keyword that is no statement", "IBM;", error(0x0200, 1)},
      {"charset name", "CHARSET ASCII;", error(0x0809, 1)},
      {"font name", "FONTLIST GOTHIC 100 0 100 0 100;", error(0x0508, 1)},
      {"font value", "FONTLIST SIMPLEX 10 0 100 0 100;", error(0x0507, 1)},
      {"map without paren", "MAPLINE 1 2;", error(0x1503, 1)},
      {"map not closed", "MAPLINE (0 1 2 3 4 5 5);", error(0x1504, 1)},
      {"map value", "MAPMARKER (14);", error(0x1607, 1)},
      {"extent not closed", "FORCEEXTENT (0, 0, 10, 10;", error(0x0E04, 1)},
      {"flag wants semicolon", "ROTATE90 1;", error(0x1E02, 1)},
      {"buffer paragraphs", "IMAGEBUFFERSIZE 1023;", error(0x1007, 1)},
      {"resolution unit", "RESOLUTIONUNIT 4;", error(0x1D07, 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.text), c.result) << c.name;
}

TEST(ConfigFile, ValuesAreKept) {
  ASSERT_EQ(parse("FONTLIST TRIPLEX 200 150 80 -10 120, SIMPLEX 100 0 100 0 100;"
                  "IMAGEWIDTH 1000; IMAGELENGTH 500; XRESOLUTION 150; DATABUFFERSIZE 300;"
                  "FORCEEXTENT (-5 10, 20 30); MAPLINE (5, 4); MAPHATCH (-1); ENABLETRANSPARENCY; ROTATE90;"),
            0u);
  EXPECT_EQ(gConfig.fontCount, 2);
  EXPECT_EQ(gConfig.fonts[0].font, StrokeFont::Triplex);
  EXPECT_EQ(gConfig.fonts[0].slant, 150);
  EXPECT_EQ(gConfig.fonts[0].spacing, -10);
  EXPECT_EQ(gConfig.imageWidth, 1000);
  EXPECT_EQ(gConfig.imageLength, 500);
  EXPECT_EQ(gConfig.xResolution, 150);
  EXPECT_EQ(gConfig.dataBufferWords, 2400);
  EXPECT_TRUE(gConfig.forceExtent);
  EXPECT_EQ(gConfig.forcedExtent, (std::array<std::int16_t, 4>{-5, 10, 20, 30}));
  EXPECT_EQ(gConfig.lineMap, (std::array<std::int16_t, 6>{5, 4, 2, 3, 4, 5}));
  EXPECT_EQ(gConfig.hatchMap[0], -1);  // solid, grey level lightness[0] = 0
  EXPECT_TRUE(gConfig.enableTransparency);
  EXPECT_TRUE(gConfig.rotate90);
}

TEST(ConfigFile, FontListCountsCompleteEntries) {
  ASSERT_EQ(parse("FONTLIST SIMPLEX 100 0 100 0 100 TRIPLEX 100 0 100 0 100;"), 0u);
  EXPECT_EQ(gConfig.fontCount, 2);
  // An empty list keeps the default entry, so text always has a font.
  ASSERT_EQ(parse("FONTLIST;"), 0u);
  EXPECT_EQ(gConfig.fontCount, 1);
  EXPECT_EQ(gConfig.fonts[0].font, StrokeFont::Simplex);
}

TEST(ConfigFile, LightenAffectsOnlyLaterGreyLevels) {
  ASSERT_EQ(parse("LIGHTEN 50; BGCOLOR 32;"), 0u);
  const int lightenedFirst = gConfig.backgroundGrey;
  ASSERT_EQ(parse("BGCOLOR 32; LIGHTEN 50;"), 0u);
  EXPECT_EQ(gConfig.backgroundGrey, 32);
  EXPECT_GT(lightenedFirst, 32);
  ASSERT_EQ(parse("LIGHTEN 100; MAPHATCH (-2);"), 0u);
  EXPECT_EQ(gConfig.lightness[1], 18);
  EXPECT_EQ(gConfig.hatchMap[0], -19);  // solid grey lightness[1] = 18, stored as -18 - 1
}

// The converter's default settings and every preset the front end offers are settings it accepts.
TEST(ConfigFile, ShippedSettingsParse) {
  const std::filesystem::path data = std::filesystem::path(IK_SOURCE_DIR) / "data";
  std::vector<std::filesystem::path> files = {data / "mfconv" / "MFCONV.CFG"};
  for (const auto& entry : std::filesystem::directory_iterator(data / "mfshell" / "presets"))
    if (entry.path().extension() == ".CFG") files.push_back(entry.path());
  ASSERT_EQ(files.size(), 7u);  // mfconv.cfg and the six presets
  for (const auto& file : files) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(parse(text.str()), 0u) << file;
  }
}

}  // namespace
}  // namespace mfconv
