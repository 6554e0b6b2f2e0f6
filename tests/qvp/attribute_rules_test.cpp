// The value rules of the attribute and object dialogs: button steps with their beeps, what OK stores,
// the style word of Choose Font, the kerning byte, the spacing steps, the outline and pattern choices,
// and the fifteen alignments.
#include <gtest/gtest.h>

#include <cstring>

#include "textart/attributes/attribute_commands.h"
#include "textart/attributes/attribute_rules.h"

namespace {

TEST(ObjectTextRules, ButtonsStepTheirFieldWithinItsRangeAndCheckItsBox) {
  struct Case {
    int button, start, value;
    bool beep;
  };
  // Fields: shadow x (buttons 1, 2), shadow y (3, 4), shadow size (5, 6), slant (7, 8), width (9, 10).
  const Case cases[] = {
      {1, 10, 9, false},  {2, 10, 11, false}, {1, -50, -50, true}, {2, 999, 999, true}, {3, -49, -50, false},
      {5, 20, 20, true},  {6, 999, 999, true}, {6, 20, 21, false},  {7, -75, -75, true}, {8, 75, 75, true},
      {8, 74, 75, false}, {9, 20, 20, true},   {10, 100, 101, false}};
  for (const Case& c : cases) {
    std::array<int, kObjectTextFields> fields{10, 10, 100, 0, 100};
    const int field = (c.button - 1) / 2;
    fields[static_cast<std::size_t>(field)] = c.start;
    ObjectTextBoxes boxes;
    const StepResult r = pressObjectTextButton(c.button, fields, boxes);
    EXPECT_EQ(r.value, c.value) << "button " << c.button << " from " << c.start;
    EXPECT_EQ(r.beep, c.beep) << "button " << c.button << " from " << c.start;
    EXPECT_EQ(fields[static_cast<std::size_t>(field)], c.value);
    const bool checked[3] = {boxes.shadow, boxes.slant, boxes.width};
    EXPECT_TRUE(checked[kObjectTextFieldBox[field]]) << "button " << c.button << " checks its box first";
  }
}

TEST(ObjectTextRules, OkClampsSilentlyAndUncheckedBoxesStoreTheirNeutralValues) {
  const std::array<int, kObjectTextFields> typed{-80, 1200, 5, 200, 150};
  ObjectTextValues v = finishObjectText("Hello", false, {true, true, true}, typed);
  EXPECT_EQ(v.text, "Hello");
  EXPECT_EQ(v.flags, kObjectShadow);
  EXPECT_EQ(v.shadowX, -50);
  EXPECT_EQ(v.shadowY, 999);
  EXPECT_EQ(v.shadowSize, 20);
  EXPECT_EQ(v.slant, 75);
  EXPECT_EQ(v.width, 150);
  v = finishObjectText("Hello", true, {false, true, false}, {0, 0, 100, -200, 120});
  EXPECT_EQ(v.flags, kObjectUpright);
  EXPECT_EQ(v.slant, -75);
  EXPECT_EQ(v.width, 100) << "an unchecked width box stores 100 whatever the field shows";
  v = finishObjectText(std::string(100, 'x'), false, {}, {0, 0, 100, 30, 100});
  EXPECT_EQ(v.text.size(), 79u);
  EXPECT_EQ(v.slant, 0);

  ObjectTextValues start;
  start.width = 100;
  EXPECT_FALSE(initialObjectTextBoxes(start).width);
  start.width = 120;
  start.slant = -30;
  start.flags = kObjectShadow;
  const ObjectTextBoxes boxes = initialObjectTextBoxes(start);
  EXPECT_TRUE(boxes.width && boxes.slant && boxes.shadow);
  EXPECT_EQ(previewShearAngle(-30, true), 330);
  EXPECT_EQ(previewShearAngle(-30, false), 0);
}

TEST(BracketFields, NumbersAreWrittenLeftAlignedAndReadBetweenTheBrackets) {
  char field[] = "[    ]";
  writeBracketNumber(field, 7);
  EXPECT_STREQ(field, "[7   ]");
  writeBracketNumber(field, -200);
  EXPECT_STREQ(field, "[-200]");
  EXPECT_EQ(parseBracketNumber(field), -200);
  char narrow[] = "[  ]";
  writeBracketNumber(narrow, 123);
  EXPECT_STREQ(narrow, "[12]") << "digits past the field are cut, the bracket stays";
  EXPECT_EQ(parseBracketNumber("[120]"), 120);
  EXPECT_EQ(parseBracketNumber("[ab]"), 0);
  EXPECT_EQ(parseBracketNumber("[]"), 0);
}

TEST(ChooseFontRules, BoxesFollowThePlainAndExclusionRulesAndGiveTheStyleWord) {
  AttributeBoxes boxes = attributeBoxesOf(0);
  EXPECT_TRUE(boxes[0]);
  setAttributeBox(boxes, 1, true);  // bold
  EXPECT_FALSE(boxes[0]);
  setAttributeBox(boxes, 6, true);
  setAttributeBox(boxes, 7, true);
  EXPECT_FALSE(boxes[6]) << "boxes 6 and 7 exclude each other";
  EXPECT_EQ(attributeStyleWord(boxes), 0x0080 | 0x0020);
  setAttributeBox(boxes, 1, false);
  setAttributeBox(boxes, 7, false);
  EXPECT_TRUE(boxes[0]) << "clearing every box checks the plain box again";
  EXPECT_EQ(attributeStyleWord(boxes), 0);
  setAttributeBox(boxes, 2, true);
  setAttributeBox(boxes, 0, true);
  EXPECT_FALSE(boxes[2]) << "the plain box clears the others";

  const struct {
    int box;
    std::uint16_t bit;
  } bits[] = {{5, 0x0100}, {1, 0x0080}, {2, 0x0040}, {7, 0x0020}, {6, 0x0010}, {3, 0x0008}, {4, 0x0004}};
  for (const auto& b : bits) {
    AttributeBoxes one{};
    setAttributeBox(one, b.box, true);
    EXPECT_EQ(attributeStyleWord(one), b.bit) << "box " << b.box;
    EXPECT_TRUE(attributeBoxesOf(b.bit)[static_cast<std::size_t>(b.box)]);
  }
  for (int box = 0; box < 8; ++box) EXPECT_EQ(attributeBoxAvailable(box), box != 3) << "underline is always grey";
}

TEST(TextAttributeRules, JustificationKerningAndSpacing) {
  for (const auto& [letter, item] : {std::pair{'L', 3}, {'R', 4}, {'C', 5}, {'F', 6}, {'x', 3}, {'\0', 3}}) {
    EXPECT_EQ(justifyItemOf(letter), item) << letter;
    EXPECT_EQ(justifyLetterOf(item), letter == 'x' || letter == '\0' ? 'L' : letter);
  }

  EXPECT_FALSE(kerningChoiceOf(255).on);
  EXPECT_EQ(kerningChoiceOf(12).value, 12);
  const struct {
    bool on;
    int value;
    int byte;
  } kerning[] = {{false, 40, 255}, {true, 12, 12}, {true, 300, 254}, {true, 255, 254}, {true, -5, 0}};
  for (const auto& k : kerning) EXPECT_EQ(kerningByteOf({k.on, k.value}), k.byte) << k.on << " " << k.value;

  const struct {
    int result, field, value;
    bool beep, ends;
  } spacing[] = {{2, 35, 36, true, false}, {2, 36, 36, true, false},  {1, -17, -18, false, false},
                 {1, -18, -18, true, false}, {13, 40, 36, true, false}, {13, -30, -18, true, false},
                 {13, 12, 12, false, true},  {2, 0, 1, false, false}};
  for (const auto& s : spacing) {
    const SpacingStep step = spacingStep(s.result, s.field);
    EXPECT_EQ(step.value, s.value) << s.result << " at " << s.field;
    EXPECT_EQ(step.beep, s.beep) << s.result << " at " << s.field;
    EXPECT_EQ(step.ends, s.ends) << s.result << " at " << s.field;
  }
}

TEST(ObjectDialogRules, AnglesOutlinesAndPatterns) {
  for (const auto& [typed, stored] : {std::pair{-30, 330}, {720, 0}, {359, 359}, {361, 1}, {-360, 0}})
    EXPECT_EQ(normalizeObjectAngle(typed), stored) << typed;
  EXPECT_FALSE(scaleValueAccepted(0));
  EXPECT_TRUE(scaleValueAccepted(999));

  EXPECT_EQ(lineStyleRadioOf({1, 0xFFFF, 0}), 0) << "a new object starts on plain";
  EXPECT_EQ(lineStyleRadioOf({1, 0xFFFF, 0x2A}), 1);
  EXPECT_EQ(lineStyleRadioOf({2, 0xAAAA, 0x2A}), 2);
  const LineStyle guide = lineStyleOf(3, 2), filled = lineStyleOf(4, 1);
  EXPECT_EQ(guide.pattern, 0xAAAA);
  EXPECT_EQ(guide.colour, 0);
  EXPECT_EQ(filled.colour, 0x2A2A);
  EXPECT_EQ(filled.width, 4);

  PatternTable table{};
  for (int i = 0; i < kPatternCount; ++i) table[static_cast<std::size_t>(i)].fill(static_cast<std::uint8_t>(i * 3));
  EXPECT_EQ(initialPatternChoice(table, table[7], 0), 11);
  EXPECT_EQ(initialPatternChoice(table, {1, 2, 3, 4, 5, 6, 7, 8}, 0), 4) << "no equal pattern starts on the first";
  EXPECT_EQ(initialPatternChoice(table, table[7], 5), 9) << "the remembered pattern overrides the object's";
  EXPECT_EQ(stepPatternChoice(36, 1), 4);
  EXPECT_EQ(stepPatternChoice(4, -1), 36);
  EXPECT_EQ(patternTargetOf(0x0110), 1);
  EXPECT_EQ(patternTargetOf(0x0100), 2);
  EXPECT_EQ(patternTargetOf(0x0001), 0);

  const PatternAnswer none = patternAnswerOf(table, kNoPatternChoice, 0);
  EXPECT_EQ(none.flags, 0x8001);
  EXPECT_EQ(none.pattern, (std::array<std::uint8_t, 9>{}));
  EXPECT_EQ(none.remembered, 0);
  const PatternAnswer chars = patternAnswerOf(table, 9, 1);
  EXPECT_EQ(chars.flags, 0x0010);
  EXPECT_EQ(chars.pattern[0], 15);
  EXPECT_EQ(chars.pattern[8], 0);
  EXPECT_EQ(chars.remembered, 5);
}

TEST(AlignRules, EveryChoicePlacesTheClickedBoxAndKeepsItsSize) {
  const BoxRect r{1000, 2000, 3000, 3000}, t{5000, 6000, 5400, 6600};  // t: 400 wide, 600 high
  const struct {
    int choice;
    int left, top;
  } cases[] = {{1, 5000, 2000},  {2, 1000, 6000},  {3, 2600, 6000},  {4, 5000, 2400},  {5, 5000, 3000},
               {6, 1000, 2000},  {7, 2600, 2000},  {8, 1000, 2400},  {9, 2600, 2400},  {10, 3000, 6000},
               {11, 1800, 2000}, {12, 1000, 2200}, {13, 2600, 2200}, {14, 1800, 2400}, {15, 1800, 2200},
               {16, 5000, 6000}, {0, 5000, 6000}};
  for (const auto& c : cases) {
    const auto n = alignedBounds(r, t, c.choice, 12240, 15840);
    ASSERT_TRUE(n.has_value()) << c.choice;
    EXPECT_EQ(n->left, c.left) << "choice " << c.choice;
    EXPECT_EQ(n->top, c.top) << "choice " << c.choice;
    EXPECT_EQ(n->right - n->left, 400);
    EXPECT_EQ(n->bottom - n->top, 600);
  }
  EXPECT_FALSE(alignedBounds({0, 0, 100, 100}, {200, 500, 700, 900}, 3, 12240, 15840)) << "a negative left";
  EXPECT_FALSE(alignedBounds({11000, 0, 12200, 100}, {0, 500, 400, 900}, 10, 12240, 15840)) << "past the width";
  EXPECT_FALSE(alignedBounds({0, 15000, 100, 15800}, {0, 0, 100, 100}, 5, 12240, 15840)) << "past the height";
  EXPECT_EQ(stepAlignChoice(15, 1), 1);
  EXPECT_EQ(stepAlignChoice(1, -1), 15);
}

TEST(ResourceTexts, OnlyTheNumberIsFilledIn) {
  EXPECT_EQ(formatNumberText("The largest size is %d points.", 72), "The largest size is 72 points.");
  EXPECT_EQ(formatNumberText("100%% %s %n %x %d", 5), "100% %s %n %x 5");
  EXPECT_EQ(formatNumberText(nullptr, 5), "");
}

}  // namespace
