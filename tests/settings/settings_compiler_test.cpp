// The settings compiler: the shipped IK.INI at its offsets, refusals, and dumps that compile back.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/inicomp/settings_compiler.h"
#include "tools/textsource/source_text.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string shippedSource() { return readWhole(std::string(IK_SOURCE_DIR) + "/data/ini/IK.INI.txt"); }

std::string textAt(const Bytes& file, std::size_t offset, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(file.data() + offset), size);
  return text.substr(0, text.find('\0'));
}

int wordAt(const Bytes& file, std::size_t offset) { return file[offset] | file[offset + 1] << 8; }

TEST(SettingsCompiler, ShippedFileHoldsWorkingValuesAtTheirOffsets) {
  const Bytes file = compileSettingsSource(shippedSource());
  ASSERT_EQ(file.size(), 460u);
  for (std::size_t offset : {6, 8, 10, 12, 14}) EXPECT_EQ(wordAt(file, offset), 0xFFFF) << offset;
  EXPECT_EQ(textAt(file, 18, 13), "IK.PRT");
  EXPECT_EQ(textAt(file, 31, 13), "POSTSCRP.PRD");
  EXPECT_EQ(textAt(file, 44, 64), "P:\\");
  EXPECT_EQ(textAt(file, 108, 64), "P:\\");
  for (std::size_t offset : {172, 236, 300, 364}) EXPECT_EQ(textAt(file, offset, 64), "C:\\") << offset;
  EXPECT_EQ(textAt(file, 428, 13), "*.*");
  EXPECT_EQ(textAt(file, 441, 13), "*.*");
  EXPECT_EQ(file[454], 0);
  EXPECT_EQ(file[455], 0);
  EXPECT_EQ(wordAt(file, 456), 0);
  EXPECT_EQ(wordAt(file, 458), 4);
  // The shipped file is the same as what the build compiled into the settings folder (the program
  // folder's copy is the user's, who may have changed it).
  const std::string built = readWhole(std::string(IK_SETTINGS_DIR) + "/IK.INI");
  EXPECT_EQ(Bytes(built.begin(), built.end()), file);
}

std::string compileError(const std::string& source) {
  try {
    compileSettingsSource(source);
  } catch (const textsource::SourceError& error) {
    return std::to_string(error.line) + ": " + error.what();
  }
  return "compiled";
}

// The shipped source with one line replaced (or, with an empty `from`, one line added).
std::string edited(const std::string& from, const std::string& to) {
  std::string source = shippedSource();
  if (from.empty()) return source + to + "\n";
  const auto at = source.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return source.replace(at, from.size(), to);
}

TEST(SettingsCompiler, RefusesFaultySources) {
  const struct {
    std::string source;
    std::string message;
  } cases[] = {
      {edited("printPort 4", ""), "0: field printPort is not given"},
      {edited("", "printPort 5"), "given twice"},
      {edited("", "printSpeed 1"), "unknown field \"printSpeed\""},
      {edited("printProgram \"IK.PRT\"", "printProgram \"ABCDEFGHIJKLM\""), "printProgram holds at most 12 characters"},
      {edited("printProgram \"IK.PRT\"", "printProgram IK.PRT"), "printProgram takes a quoted text"},
      {edited("modeIndex 0", "modeIndex 256"), "modeIndex: 256 is outside 0..255"},
      {edited("length 460", "length 459"), "length: 459 is outside 460..65535"},
      {edited("", "bytes 459 01 02"), "bytes run past the file's length"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(compileError(c.source).find(c.message), std::string::npos) << c.message << " / " << compileError(c.source);
  }
}

TEST(SettingsCompiler, DumpCompilesBackToTheSameFile) {
  const Bytes shipped = compileSettingsSource(shippedSource());
  ASSERT_EQ(shipped.size(), 460u);
  Bytes unknownBytes = shipped;  // bytes outside the fields, after a text's NUL, and a full text field
  unknownBytes[0] = 0x4B;
  unknownBytes[17] = 0xFF;
  unknownBytes[18 + 8] = 'x';
  std::fill(unknownBytes.begin() + 441, unknownBytes.begin() + 454, 'A');
  Bytes longer = shipped;  // a longer file keeps its tail
  for (int i = 0; i < 40; ++i) longer.push_back(static_cast<std::uint8_t>(i * 7));
  for (const Bytes& file : {shipped, unknownBytes, longer}) {
    const std::string dumped = dumpSettingsFile(file);
    EXPECT_EQ(compileSettingsSource(dumped), file) << dumped;
  }
  const Bytes shortFile(100, 0);
  EXPECT_NE(dumpSettingsFile(shortFile).find("shorter than the record"), std::string::npos);
}

}  // namespace
