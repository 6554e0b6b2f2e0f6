// The cursor compiler: the shipped sources compile, a file dumps back to a source that compiles to the
// same bytes, and bad sources and files are refused with the place of the fault.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/curcomp/cursor_source.h"

namespace {

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string blankShapes(int count) {
  std::string source;
  for (int shape = 0; shape < count; ++shape) {
    source += "shape " + std::to_string(shape) + "\n";
    for (int row = 0; row < 16; ++row) source += "................\n";
  }
  return source;
}

TEST(CursorCompiler, ShippedSourcesRoundTripThroughTheDump) {
  for (const char* name : {"ik_cursors.txt", "qv_cursors.txt"}) {
    SCOPED_TRACE(name);
    const std::string source = readText(std::string(IK_SOURCE_DIR) + "/data/cursors/" + name);
    std::vector<std::uint8_t> file;
    std::string error;
    ASSERT_TRUE(curcomp::compileCursors(source, file, error)) << error;
    ASSERT_EQ(file.size(), 1088u);
    std::string dumped;
    ASSERT_TRUE(curcomp::dumpCursors(file, dumped, error)) << error;
    std::vector<std::uint8_t> again;
    ASSERT_TRUE(curcomp::compileCursors(dumped, again, error)) << error;
    EXPECT_EQ(again, file);
    // The built file in the program folder is the same.
    const std::string built = readText(std::string(IK_PROGRAM_DIR) + (name[0] == 'i' ? "/IK.CUR" : "/QV.CUR"));
    EXPECT_EQ(std::vector<std::uint8_t>(built.begin(), built.end()), file);
  }
}

TEST(CursorCompiler, PixelsSetBothMasks) {
  std::string source = blankShapes(17);
  source.replace(source.find("................"), 16, "Xo~.............");
  std::vector<std::uint8_t> file;
  std::string error;
  ASSERT_TRUE(curcomp::compileCursors(source, file, error)) << error;
  // Row 0 of shape 0: screen mask bits 1 for '.' and '~'; cursor mask bits 1 for 'o' and '~'.
  EXPECT_EQ(file[0] | file[1] << 8, 0x3FFF);
  EXPECT_EQ(file[32] | file[33] << 8, 0x6000);
}

TEST(CursorCompiler, BadSourcesNameTheLine) {
  std::string wideRow = blankShapes(17);
  wideRow.insert(wideRow.find("\n", 8), ".");
  std::string badPixel = blankShapes(17);
  badPixel[9] = '#';
  std::string skipped = blankShapes(17);
  skipped.replace(skipped.find("shape 1"), 7, "shape 2");
  struct Case {
    std::string name, source, error;
  };
  const std::vector<Case> cases = {
      {"row of 17 pixels", wideRow, "line 2: a row has 16 pixels, not 17"},
      {"unknown pixel", badPixel, "line 2: unknown pixel '#'"},
      {"shape out of order", skipped, "line 18: expected \"shape 1\""},
      {"16 shapes", blankShapes(16), "ends before shape 16 is complete"},
      {"18 shapes", blankShapes(18), "line 290: a cursor file has 17 shapes"},
      {"short shape", "shape 0\n................\nshape 1\n", "line 3: shape 0 has only 1 rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> file;
    std::string error;
    EXPECT_FALSE(curcomp::compileCursors(c.source, file, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(CursorCompiler, DumpRefusesAFileOfTheWrongSize) {
  const std::vector<std::uint8_t> shortFile(1087), longFile(1089);
  std::string source, error;
  EXPECT_FALSE(curcomp::dumpCursors(shortFile, source, error));
  EXPECT_NE(error.find("1087 bytes"), std::string::npos) << error;
  EXPECT_FALSE(curcomp::dumpCursors(longFile, source, error));
  EXPECT_NE(error.find("1088"), std::string::npos) << error;
}

}  // namespace
