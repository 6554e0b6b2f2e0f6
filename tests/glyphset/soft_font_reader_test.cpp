// Soft-font reading: which files a folder scan lists and under what name, the width tables, damaged
// files, and fonts made by the laser back end read back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/paths.h"
#include "printutils/glyphset/soft_font_reader.h"
#include "tests/glyphset/soft_font_builder.h"

namespace {

using glyphtest::SoftFontSpec;
using glyphtest::softFont;
using namespace std::string_literals;

class SoftFontFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ik-glyphset-XXXXXX";
    folder_ = mkdtemp(pattern);
    dos::initDrives();
    ASSERT_TRUE(dos::mapDrive('F' - 'A', folder_));
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
  }
  PclFontEntry only() {
    const std::vector<PclFontEntry> entries = findPclFonts("F:\\");
    EXPECT_EQ(entries.size(), 1u);
    return entries.empty() ? PclFontEntry{} : entries.front();
  }

  std::string folder_;
};

TEST_F(SoftFontFolder, ListedFontsAndTheirNames) {
  struct Case {
    const char* label;
    std::string bytes;
    bool listed;
    const char* name;
  } cases[] = {
      {"bold italic with the point size rounded down", softFont({"Tms Rmn", 40, 3, 1}), true, "Tms_Bold_Italic_2"},
      {"light", softFont({"Helv", 200, -3}), true, "Helv_Light_12"},
      {"weight 2 is neither", softFont({"Helv", 200, 2}), true, "Helv_12"},
      {"a half point rounds up", softFont({"Helv", 150}), true, "Helv_9"},
      {"leading blanks and a NUL in the name", softFont({"  Cour\0xx"s, 200}), true, "Cour_12"},
      {"a name field with a control character gives the file name", softFont({"Bad\x01", 200}), true, "FONT.SFP"},
      {"landscape", softFont({"Land", 200, 0, 0, 5, 1}), false, ""},
      {"no header command", "\033(s64W" + softFont({}).substr(6), false, ""},
      {"the W beyond index 10", "\033)s000000000064W" + softFont({}).substr(6), false, ""},
      {"cut inside the header", softFont({}).substr(0, 12), false, ""},
      {"shorter than the name field", softFont({}).substr(0, 40), true, "FONT.SFP"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(folder_ + "/FONT.SFP");
    write("FONT.SFP", c.bytes);
    const std::vector<PclFontEntry> entries = findPclFonts("F:\\");
    ASSERT_EQ(entries.size(), c.listed ? 1u : 0u) << c.label;
    if (c.listed) {
      EXPECT_EQ(entries[0].fontName, c.name) << c.label;
    }
  }
}

TEST_F(SoftFontFolder, SkippedNamesAndTheSortOrder) {
  write("README.BAT", softFont({"Batch"}));
  write("TOOL.EXE", softFont({"Exe"}));
  write("NOEXT", softFont({"Noext"}));
  write("B1.SFP", softFont({"helv"}));
  write("A1.SFP", softFont({"Helv"}));
  write("C1.SFP", softFont({"Courier"}));
  write("SUB.SFP", softFont({"Sub"}));
  std::filesystem::remove(folder_ + "/SUB.SFP");
  std::filesystem::create_directory(folder_ + "/SUB.SFP");
  std::vector<PclFontEntry> entries = findPclFonts("F:\\");
  sortPclFontEntries(entries);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].fileName, "C1.SFP");
  EXPECT_EQ(entries[1].fileName, "A1.SFP") << "names equal but for case keep directory order";
  EXPECT_EQ(entries[2].fileName, "B1.SFP");
}

TEST(SoftFontNames, BatchUnsafePathsAndSkippedNames) {
  EXPECT_TRUE(isBatchSafePath("C:\\FONTS\\TMS-10.SFP"));
  for (const char* path : {"C:\\F%1\\A.SFP", "C:\\A&B.SFP", "C:\\A^B.SFP"}) EXPECT_FALSE(isBatchSafePath(path)) << path;
  EXPECT_TRUE(isSkippedFileName("README.bat"));
  EXPECT_TRUE(isSkippedFileName("NOEXT"));
  EXPECT_FALSE(isSkippedFileName("FONT.BA"));
  std::string text = "  C:\\FONTS extra";
  trimToFirstWord(text);
  EXPECT_EQ(text, "C:\\FONTS");
}

TEST_F(SoftFontFolder, FontsWhoseBatchLineWouldChangeAreLeftOut) {
  write("A&B.SFP", softFont({"Amp"}));
  write("OK.SFP", softFont({"Fine"}));
  EXPECT_EQ(only().fileName, "OK.SFP");
}

TEST_F(SoftFontFolder, WidthTables) {
  SoftFontSpec spec{"Helv", 200, 0, 0, 4};
  spec.advances = {{' ', 20}, {'A', 40}, {'z', 30}, {300, 99}};
  write("W.SFP", softFont(spec));
  PclFontMetrics metrics;
  ASSERT_TRUE(readCharacterWidths("F:\\W.SFP", metrics));
  EXPECT_EQ(metrics.pointSize, 12);
  EXPECT_EQ(metrics.typeface, 4);
  EXPECT_EQ(metrics.table.first, ' ');
  EXPECT_EQ(metrics.table.last, 'z');
  EXPECT_EQ(metrics.table.count(), 'z' - ' ' + 1);
  EXPECT_EQ(metrics.table.widths['A'], 40);
  EXPECT_EQ(metrics.table.widths['B'], 0);
  EXPECT_EQ(metrics.table.widths[' '], 20);
}

TEST_F(SoftFontFolder, DamagedAndUnusualFiles) {
  struct Case {
    const char* label;
    std::string bytes;
    bool read;
    int first, last, widthA;
  } cases[] = {
      {"no space: its width is P + 1", softFont({"Helv", 200}), true, ' ', 'B', 40},
      {"a backward delta X gives 0", softFont({"Helv", 200, 0, 0, 5, 0, {{'A', -5}, {'B', 44}}}), true, ' ', 'B', 0},
      {"a descriptor above 1000 bytes", "\033)s1001W" + std::string(1001, '\0'), false, 0, 0, 0},
      {"a descriptor too short for the typeface", "\033)s20W"s + std::string(20, '\0'), false, 0, 0, 0},
      {"endless digits do not wrap", "\033)s" + std::string(40, '9') + "W", false, 0, 0, 0},
      {"a character block above 20000 bytes", softFont({}) + "\033*c67E\033(s20001W" + std::string(20001, 'x'), false, 0,
       0, 0},
      {"a character block too short for its descriptor", softFont({}) + "\033*c67E\033(s4W\4\0\16\1"s, true, ' ', 'B', 40},
      {"the file ends inside a character", softFont({}) + "\033*c67E\033(s18W\4\0"s, true, ' ', 'B', 40},
      {"code 0 ends the reading", softFont({"x", 200, 0, 0, 5, 0, {{'A', 40}}}) + "\033*c0E" + glyphtest::characterBytes('Z', 9),
       true, ' ', 'A', 40},
  };
  for (const auto& c : cases) {
    write("D.SFP", c.bytes);
    PclFontMetrics metrics;
    ASSERT_EQ(readCharacterWidths("F:\\D.SFP", metrics), c.read) << c.label;
    if (!c.read) continue;
    EXPECT_EQ(metrics.table.first, c.first) << c.label;
    EXPECT_EQ(metrics.table.last, c.last) << c.label;
    EXPECT_EQ(metrics.table.widths['A'], c.widthA) << c.label;
    EXPECT_EQ(metrics.table.widths[' '], 13) << c.label;
  }
  PclFontMetrics metrics;
  EXPECT_FALSE(readCharacterWidths("F:\\NONE.SFP", metrics));
}

}  // namespace
