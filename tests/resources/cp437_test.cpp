// Quoted texts of the data sources carry every byte of the PC character set.
#include <gtest/gtest.h>

#include "tools/textsource/source_text.h"

namespace {

TEST(Cp437, QuotedTextsReadBackToTheSameBytes) {
  std::string all;
  for (int byte = 1; byte <= 0xFF; ++byte) all += static_cast<char>(byte);
  const auto lines = textsource::tokenize("x " + textsource::quote(all));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].tokens[1].value, all);
}

}  // namespace
