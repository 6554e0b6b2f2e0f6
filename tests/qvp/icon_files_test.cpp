// The shipped icon and pattern files of the text-art editor hold every icon the code draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "textart/program/screen_frame.h"

namespace {

std::vector<std::uint8_t> shipped(const char* name) {
  std::ifstream in(std::string(IK_PROGRAM_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr int kLastNamedIcon = 21;  // the character-spacing sample of the text dialogs

TEST(QvpIconFiles, EveryIconTheCodeDrawsIsInBothFiles) {
  const int highest = std::max<int>(*std::max_element(std::begin(kToolIcons), std::end(kToolIcons)), kLastNamedIcon);
  for (const auto& [name, size] : {std::pair{"QV.ICO", 128}, std::pair{"QV.ICC", 512}}) {
    const auto file = shipped(name);
    ASSERT_GE(file.size(), 2u) << name;
    const int count = file[0] | file[1] << 8;
    EXPECT_GE(count, highest) << name;
    EXPECT_EQ(file.size(), 2u + static_cast<std::size_t>(count) * size) << name;
  }
  const auto patterns = shipped("QV.PAT");
  ASSERT_EQ(patterns.size(), 256u);
  // The defaults of new objects are in the table: solid ink and the 50% grey of shadows.
  EXPECT_TRUE(std::all_of(patterns.begin(), patterns.begin() + 8, [](std::uint8_t b) { return b == 0; }));
  bool grey = false;
  for (int p = 0; p < 32; ++p)
    grey = grey || (patterns[8 * p] == 0x55 && patterns[8 * p + 1] == 0xAA);
  EXPECT_TRUE(grey);
}

}  // namespace
