// The PC character set table of the data compilers, judged by the C library's own converter.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>

#include "tools/textsource/cp437.h"
#include "tools/textsource/source_text.h"

namespace {

TEST(Cp437, MatchesTheSystemConverter) {
  iconv_t converter = iconv_open("UTF-32LE", "CP437");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    if (byte == 0x7F) continue;
    char in = static_cast<char>(byte);
    unsigned char out[4] = {};
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = 4;
    ASSERT_NE(iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1)) << byte;
    const char32_t expected = out[0] | out[1] << 8 | out[2] << 16 | char32_t{out[3]} << 24;
    EXPECT_EQ(textsource::unicodeOfCp437(static_cast<std::uint8_t>(byte)), expected) << std::hex << byte;
    EXPECT_EQ(textsource::cp437OfUnicode(expected), byte) << std::hex << byte;
  }
  iconv_close(converter);
}

TEST(Cp437, QuotedTextsReadBackToTheSameBytes) {
  std::string all;
  for (int byte = 1; byte <= 0xFF; ++byte) all += static_cast<char>(byte);
  const auto lines = textsource::tokenize("x " + textsource::quote(all));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].tokens[1].value, all);
}

}  // namespace
