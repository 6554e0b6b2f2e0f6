// fillFormat: the conversions a caller expects are filled, every other one is shown as it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/resources/format_text.h"

namespace {

TEST(FormatText, FillsOnlyTheExpectedConversions) {
  struct Case {
    const char* text;
    const char* expected;
    std::vector<std::string> values;
    const char* shown;
  } cases[] = {
      {"Memory is enough for %d copies.", "d", {"7"}, "Memory is enough for 7 copies."},
      {"%s exists. Replace it?", "s", {"A.PCX"}, "A.PCX exists. Replace it?"},
      {"Large picture. [%d by %d]", "dd", {"800", "700"}, "Large picture. [800 by 700]"},
      {"100%% of %s", "s", {"IK.PAT"}, "100% of IK.PAT"},
      // A damaged text: what is not expected is never filled, nothing is read past the values.
      {"Only %s%s%n copies.", "d", {"7"}, "Only %s%s%n copies."},
      {"%d and %d and %d", "dd", {"1", "2"}, "1 and 2 and %d"},
      {"%d then %s", "s", {"A"}, "%d then A"},
      {"%x %p %ls %.3s", "s", {"A"}, "%x %p %ls %.3s"},
      {"%s", "", {"A"}, "%s"},
      {"%s", "s", {}, "%s"},
      {"ends in %", "s", {"A"}, "ends in %"},
      {"ends in %-", "s", {"A"}, "ends in %-"},
      // Either kind for "*".
      {"Driver %s is missing.", "*", {"X.PRD"}, "Driver X.PRD is missing."},
      {"Page %d of the document.", "*", {"3"}, "Page 3 of the document."},
      // Widths and flags.
      {"[%3d]", "d", {"7"}, "[  7]"},
      {"[%-3d]", "d", {"7"}, "[7  ]"},
      {"[%03d]", "d", {"-7"}, "[-07]"},
      {"[%5s]", "s", {"ab"}, "[   ab]"},
      {"[%1d]", "d", {"12345"}, "[12345]"},
  };
  for (const Case& c : cases) {
    const auto& v = c.values;
    const std::string shown = v.empty()       ? fillFormat(c.text, c.expected, {})
                              : v.size() == 1 ? fillFormat(c.text, c.expected, {v[0]})
                                              : fillFormat(c.text, c.expected, {v[0], v[1]});
    EXPECT_EQ(shown, c.shown) << c.text;
  }
  // A width from a hostile file is held to kFormatMaxWidth.
  EXPECT_EQ(fillFormat("%999999999999d", "d", {"1"}).size(), static_cast<std::size_t>(kFormatMaxWidth));
}

}  // namespace
