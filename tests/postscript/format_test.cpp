// The pieces of PostScript text: strings, patterns, picture data lines and the date text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "print/backends/postscript/ps_format.h"

namespace {

TEST(PostScriptFormat, StringsEscapeOnlyParenthesesAndBackslashes) {
  struct Case {
    const char* name;
    std::string text;
    std::string body;
  } cases[] = {
      {"plain", "abc", "abc"},
      {"parentheses", "A(B)", "A\\(B\\)"},
      {"backslash", "a\\b", "a\\\\b"},
      {"unbalanced", ")(", "\\)\\("},
      {"above 7Fh and controls kept", "\x82\x9c\t\x01", "\x82\x9c\t\x01"},
  };
  for (const Case& c : cases) {
    std::string out;
    appendPsStringBody(out, c.text);
    EXPECT_EQ(out, c.body) << c.name;
  }
}

TEST(PostScriptFormat, PatternsAreInvertedRows) {
  const std::uint8_t clear[8] = {};
  const std::uint8_t mixed[8] = {0xFF, 0x0F, 0xAA, 0x55, 0x00, 0x80, 0x01, 0x3C};
  std::string out;
  appendPsPattern(out, clear);
  EXPECT_EQ(out, "<FFFFFFFFFFFFFFFF>");
  out.clear();
  appendPsPattern(out, mixed);
  EXPECT_EQ(out, "<00F055AAFF7FFEC3>");
}

TEST(PostScriptFormat, PictureDataBreaksEveryFortyBytesAcrossCalls) {
  std::string out;
  int column = 0;
  const std::vector<std::uint8_t> row(3, 0xA5);
  appendHexData(out, row, column);
  EXPECT_EQ(out, "A5A5A5");
  EXPECT_EQ(column, 3);

  out.clear();
  column = 0;
  const std::vector<std::uint8_t> twentyFive(25, 0x0F);
  appendHexData(out, twentyFive, column);  // rows of 25 bytes: the break falls inside the second
  appendHexData(out, twentyFive, column);
  EXPECT_EQ(out.find("\r\n"), 80u);
  EXPECT_EQ(out.size(), 100u + 2u);
  EXPECT_EQ(column, 10);
}

TEST(PostScriptFormat, DateTextIsTwentyFourCharacters) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 1;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 3;
  t.tm_sec = 9;
  t.tm_isdst = -1;
  const std::string text = dateText(std::mktime(&t));
  EXPECT_EQ(text, "Mon Feb  5 07:03:09 2024");
  EXPECT_EQ(text.size(), 24u);
}

}  // namespace
