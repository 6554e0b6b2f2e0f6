// The attribute and object dialogs of the text-art editor: the object text and look (text, upright,
// shadow, slant, width, with a preview letter), the Text menu's Choose Font, Justify Text, Kerning and
// Character Spacing, the Objects menu's Scale and Rotate, the tools' outline style and fill pattern, and
// align and match size between two objects.
//
// Each dialog is split in two: the rules of its values here (what a button press, a typed number or OK
// makes of them, with the beeps), free of the screen so that tables of cases can test them; and the
// runner beside it that opens the template of QV.RES in the dialog engine and applies these rules to the
// items. The commands that store the answers in the selected object live in attribute_commands.cpp.
//
// What holds:
//  1. A value handed back is always in its stored range: the kerning byte of an "on" switch is 0..254
//     (255 means off), an object angle is 0..359, the numbers of the object text dialog are clamped.
//  2. Esc (27) hands back nothing.
//  3. An alignment that would leave the page changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "foundation/icons/icon_file.h"
#include "textart/dialogs/shape_dialogs.h"
#include "textart/math/fixed_point.h"
#include "textart/model/effect_object.h"

// ---- Number fields ---------------------------------------------------------------------------------

// Fields are read back with parseBracketNumber (textart/dialogs/shape_dialogs.h).
// `value` written into the field's text between its brackets, left-aligned and padded to the field's
// width with the closing bracket kept ("[%-3d]" into "[   ]"); digits past the field are cut.
void writeBracketNumber(char* text, int value);

// A press of a minus or plus button: the field's value moved by `step` and kept within [low, high]; a
// value that had to be kept in beeps.
struct StepResult {
  int value = 0;
  bool beep = false;
};
StepResult stepWithin(int value, int step, int low, int high);

// ---- Object text and look ----------------------------------------------------------------------------

struct ObjectTextValues {
  std::string text;          // at most 79 characters
  std::uint16_t flags = 0;   // kObjectUpright and kObjectShadow bits only
  int shadowX = 10, shadowY = 10, shadowSize = 100;
  int slant = 0;             // degrees, -75..75
  int width = 100;           // percent, 20..999
};

// The three check boxes of the dialog.
struct ObjectTextBoxes {
  bool shadow = false, slant = false, width = false;
};

// The five number fields in button order: buttons 2n + 1 and 2n + 2 step field n (shadow x, shadow y,
// shadow size, slant, width).
inline constexpr int kObjectTextFields = 5;
struct FieldRange {
  int low, high;
};
inline constexpr FieldRange kObjectTextRanges[kObjectTextFields] = {{-50, 999}, {-50, 999}, {20, 999}, {-75, 75},
                                                                    {20, 999}};
// The boxes a field belongs to: 0 shadow, 1 slant, 2 width.
inline constexpr int kObjectTextFieldBox[kObjectTextFields] = {0, 0, 0, 1, 2};

ObjectTextBoxes initialObjectTextBoxes(const ObjectTextValues& values);
// Button 1..10 on the field values (in field order) and the boxes: the field stepped, its box checked.
StepResult pressObjectTextButton(int button, std::array<int, kObjectTextFields>& fields, ObjectTextBoxes& boxes);
// What OK stores: the text, upright and the shadow box as flags, the numbers clamped silently, slant 0
// and width 100 for an unchecked box.
ObjectTextValues finishObjectText(const std::string& text, bool upright, const ObjectTextBoxes& boxes,
                                  const std::array<int, kObjectTextFields>& fields);
// The shear angle of the preview: the slant into 0..359 when its box is checked, else 0.
int previewShearAngle(int slant, bool slantBox);

#include "textart/attributes/text_attribute_rules.h"

// ---- Object dialogs ----------------------------------------------------------------------------------

// Rotate: a typed angle into the stored range 0..359.
int normalizeObjectAngle(int angle);
// Scale: a percentage OK takes.
inline bool scaleValueAccepted(int percent) { return percent >= 1 && percent <= 999; }

// Outline and fill style: the radio button shown first (0 plain, 1 filled, 2 guide) and what OK stores.
struct LineStyle {
  int width = 1;
  std::uint16_t pattern = 0xFFFF;
  std::uint16_t colour = 0;
};
int lineStyleRadioOf(const LineStyle& style);
LineStyle lineStyleOf(int widthIcon, int radio);

// Fill pattern: a choice is 4 + the pattern's index (4..35), 36 for no pattern.
inline constexpr int kFirstPatternChoice = 4, kNoPatternChoice = 36;
using PatternTable = std::array<Pattern8, kPatternCount>;
// The choice shown first: the remembered index when not 0, else the first equal pattern, else 4.
int initialPatternChoice(const PatternTable& table, const Pattern8& pattern, int remembered);
// The target radio (0 shape, 1 characters, 2 shadow) the incoming flags show first.
int patternTargetOf(std::uint16_t flags);
int stepPatternChoice(int choice, int step);
struct PatternAnswer {
  std::uint16_t flags = 0;
  std::array<std::uint8_t, 9> pattern{};  // eight bytes and a zero
  int remembered = 0;
};
PatternAnswer patternAnswerOf(const PatternTable& table, int choice, int target);

// ---- Align and match size --------------------------------------------------------------------------

inline constexpr int kAlignChoices = 15;
int stepAlignChoice(int choice, int step);
// The clicked object's new bounds for an align choice against the reference bounds; none when they
// would leave the page (width and height in twips).
std::optional<BoxRect> alignedBounds(const BoxRect& reference, const BoxRect& clicked, int choice, int pageWidth,
                                     int pageHeight);
