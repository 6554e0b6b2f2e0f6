// The PC character set table, judged by the C library's own converter.
#include "platform/charset/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

TEST(Cp437, PrintableCharactersMatchTheSystemConverter) {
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
    EXPECT_EQ(charset::cp437ToUnicode(static_cast<std::uint8_t>(byte)), expected) << std::hex << byte;
    EXPECT_EQ(charset::unicodeToCp437(expected), byte) << std::hex << byte;
  }
  iconv_close(converter);
}

TEST(Cp437, TextsRoundTripThroughUtf8) {
  std::string all;
  for (int ch = 1; ch < 256; ++ch) all += static_cast<char>(ch);
  std::string back;
  ASSERT_TRUE(charset::utf8ToCp437(charset::cp437ToUtf8(all), back));
  EXPECT_EQ(back, all);
  EXPECT_EQ(charset::cp437ToUtf8("\x82t\xE9"), "\xC3\xA9t\xCE\x98");
  EXPECT_EQ(charset::cp437ToUtf8("\x01\x7F"), "\xE2\x98\xBA\xE2\x8C\x82");  // display forms of controls
  EXPECT_FALSE(charset::utf8ToCp437("\xE2\x82\xAC", back));  // the euro sign is not in the set
  EXPECT_FALSE(charset::utf8ToCp437("\xC3", back));          // cut short
}

}  // namespace
