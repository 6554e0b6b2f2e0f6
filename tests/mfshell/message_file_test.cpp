// The message file: the shipped file holds every message the front end shows or reads, the compiler's
// output reads back to its source, and a damaged file is refused with the loader's message before any
// look-up can read outside a block.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cgmconv/frontend/message_file.h"
#include "data/mfshell/msg_compiler.h"
#include "tests/host/host_process.h"
#include "tools/textsource/source_text.h"

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

const std::string kSource = hosttest::readFile(std::string(IK_SOURCE_DIR) + "/data/mfshell/mfconv.msg.txt");

TEST(MessageFile, ShippedFileHoldsEveryMessageInUse) {
  const std::vector<std::uint8_t> file = bytesOf(hosttest::readFile(hosttest::programDir() + "/mfconv.msg"));
  ConverterMessageFile m;
  ASSERT_EQ(parseMessageFile(file, m), "");
  EXPECT_EQ(file, msgcomp::compileMessages(kSource));
  // Message number and the lines it must have; messages shown with an extra text need two.
  const std::pair<int, int> needed[] = {{1, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1},
                                        {9, 1}, {10, 1}, {11, 1}, {12, 2}, {13, 1}, {14, 1}, {15, 1}, {18, 1},
                                        {19, 1}, {20, 17}, {22, 2}, {23, 2}, {25, 9}, {27, 13}, {28, 1},
                                        {29, 1}, {30, 2}, {31, 1}, {32, 20}, {33, 2}, {34, 2}, {35, 1},
                                        {37, 1}, {38, 1}};
  for (const auto& [number, lines] : needed) EXPECT_GE(messageLineCount(m, number), lines) << number;
  // Menu and preset texts fit their slots; the data lines the program reads.
  for (int line : {0, 1, 12, 13, 14, 15}) EXPECT_LE(std::string(messageLine(m, 20, line)).size(), 29u) << line;
  for (int line = 5; line <= 10; ++line) EXPECT_LE(std::string(messageLine(m, 20, line)).size(), 19u) << line;
  EXPECT_STREQ(messageLine(m, 20, 16), "mfconv");
  EXPECT_STREQ(messageLine(m, 27, 6), "FULLPAGE.CFG");
  for (int line = 6; line <= 11; ++line)
    EXPECT_TRUE(std::filesystem::exists(hosttest::programDir() + "/" + messageLine(m, 27, line))) << line;
  // The width is the longest line plus one, unless the source gives it.
  EXPECT_EQ(messageWidth(m, 2), static_cast<int>(std::string(messageLine(m, 2, 1)).size()) + 1);
  EXPECT_EQ(messageWidth(m, 1), 64);
  EXPECT_EQ(messageLineCount(m, 16), 0);
  EXPECT_STREQ(messageLine(m, 16, 0), "");
  EXPECT_STREQ(messageLine(m, 2, 5), "");
}

TEST(MessageFile, DumpReadsBackToTheSameFile) {
  const std::vector<std::uint8_t> file = msgcomp::compileMessages(kSource);
  EXPECT_EQ(msgcomp::compileMessages(msgcomp::dumpMessages(file)), file);
}

TEST(MessageFile, CompilerRefusesBadSources) {
  const char* sources[] = {
      "message 1 {\n \"a\"\n}\nmessage 1 {\n \"b\"\n}\n",  // given twice
      "message 128 {\n \"a\"\n}\n",                         // beyond the table
      "message 1 {\n \"a\"\n",                              // not closed
      "message 1 {\n word\n}\n",                            // a line that is not a text
  };
  for (const char* source : sources) EXPECT_THROW(msgcomp::compileMessages(source), textsource::SourceError) << source;
}

// A damaged copy of a small file: every fault gives the loader's message and leaves nothing loaded.
TEST(MessageFile, DamagedFilesAreRefused) {
  // Two messages: 0 with lines "ab", "c" and 2 with "d"; table 0, -1, 1.
  const std::vector<std::uint8_t> good = msgcomp::compileMessages("message 0 {\n\"ab\"\n\"c\"\n}\nmessage 2 {\n\"d\"\n}\n");
  ConverterMessageFile m;
  ASSERT_EQ(parseMessageFile(good, m), "");
  EXPECT_STREQ(messageLine(m, 0, 1), "c");
  EXPECT_STREQ(messageLine(m, 2, 0), "d");
  EXPECT_EQ(messageLineCount(m, 1), 0);
  // Offsets: header 8, msg_data 8 bytes at 8, text "ab\0c\0d\0" at 16, offsets at 23, table at 29.
  ASSERT_EQ(good.size(), 32u);
  const std::string damaged = "Error reading \".msg\" (damaged contents).";
  struct Case {
    const char* name;
    std::size_t size;          // the file cut to this size
    std::size_t at = 0;        // else one byte changed
    std::uint8_t value = 0;
    std::string message;
  };
  const Case cases[] = {
      {"header cut", 6, 0, 0, "Error reading .msg file (length variables)."},
      {"msg_data cut", 12, 0, 0, "Error reading \".msg\" (msg_data structures)."},
      {"text cut", 20, 0, 0, "Error reading \".msg\" (text buffer)."},
      {"offsets cut", 26, 0, 0, "Error reading \".msg\" (offsetBuffer)."},
      {"table cut", 30, 0, 0, "Error reading \".msg\" (msg table)."},
      {"table names a missing entry", 32, 31, 2, damaged},
      {"lines beyond the offsets", 32, 12, 5, damaged},
      {"offset beyond the text", 32, 27, 7, damaged},
      {"last line without its end", 32, 22, 'x', damaged},
      {"odd msg_data size", 32, 0, 7, damaged},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> file(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.size));
    if (c.at) file[c.at] = c.value;
    if (c.at == 0 && c.value) file[0] = c.value;
    EXPECT_EQ(parseMessageFile(file, m), c.message) << c.name;
    EXPECT_EQ(messageLineCount(m, 0), 0) << c.name;
  }
}

}  // namespace
