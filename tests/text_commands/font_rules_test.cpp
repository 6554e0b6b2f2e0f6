// The Choose Font dialog's rules: the style boxes' exclusions, a style word's boxes, the nearest size on
// a change of typeface, a driver's half-point size.
#include <gtest/gtest.h>

#include <string>

#include "editor/commands/type/font_dialog.h"

namespace {

std::string boxes(const bool checked[8]) {
  std::string out;
  for (int n = 0; n < 8; ++n) out += checked[n] ? 'X' : '.';
  return out;
}

TEST(FontRules, StyleBoxExclusions) {
  struct Case {
    const char* before;
    int changed;  // the box just toggled (its new state is in `before`)
    const char* after;
  } cases[] = {
      {"XX......", 1, ".X......"},  // Bold checked with Normal: Normal goes
      {"........", 1, "X......."},  // Bold unchecked, nothing left: Normal comes back
      {"XXX.....", 0, "X......."},  // Normal checked: the others go
      {".X....XX", 6, ".X....X."},  // Subscript unchecks Superscript
      {".X....XX", 7, ".X.....X"},  // and the reverse
  };
  for (const Case& c : cases) {
    bool checked[8];
    for (int n = 0; n < 8; ++n) checked[n] = c.before[n] == 'X';
    drawAttributeChecks(checked, c.changed);
    EXPECT_EQ(boxes(checked), c.after) << c.before << " box " << c.changed;
  }
}

TEST(FontRules, StyleWordsAndBoxes) {
  bool checked[8];
  checksFromStyle(checked, 0x8000);
  EXPECT_EQ(boxes(checked), "X.......") << "the substitution flag alone is Normal";
  checksFromStyle(checked, 0x80 | 0x40 | 0x100);
  EXPECT_EQ(boxes(checked), ".XX..X..");
  EXPECT_EQ(styleFromChecks(checked), 0x1C0);
  checksFromStyle(checked, 0);
  EXPECT_EQ(styleFromChecks(checked), 0);
}

TEST(FontRules, TheNearestSizeOnAChangeOfTypeface) {
  FontEntry small{}, large{};
  small.sizes = {"8   ", "10  ", "12  "};
  large.sizes = {"12  ", "18  "};
  EXPECT_EQ(nearestSize(small, 14), 2) << "none as large: the last";
  EXPECT_EQ(nearestSize(large, 14), 1) << "the first at least as large";
  EXPECT_EQ(nearestSize(large, 12), 0);
  EXPECT_EQ(sizeValueOf("10.5"), 10);
  EXPECT_EQ(sizeValueOf(" 6  "), 6);
}

}  // namespace
