// The value rules of the attribute and object dialogs.
#include "textart/attributes/attribute_rules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The usable width is the text length less its two brackets, so the field's own text fixes how
// many digits fit. With "[   ]" the value 42 gives "[42 ]" and 1234 gives "[123]". A text under
// three characters has no room between brackets and stays as it is.
void writeBracketNumber(char* text, int value) {
  const std::size_t length = std::strlen(text);
  if (length < 3) return;
  const std::size_t inner = length - 2;
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%d", value);
  std::memset(text + 1, ' ', inner);
  std::memcpy(text + 1, digits, std::min<std::size_t>(inner, static_cast<std::size_t>(n)));
}

// Landing exactly on a limit is silent; just a result past it is pulled back and beeps. With a
// high of 999, 998 + 1 gives 999 without a beep, and 999 + 1 gives 999 with one. A typed number
// far outside comes back at the first press: 5000 - 1 also gives 999.
StepResult stepWithin(int value, int step, int low, int high) {
  const int moved = value + step;
  if (moved < low) return {low, true};
  if (moved > high) return {high, true};
  return {moved, false};
}

// ---- Object text and look ----------------------------------------------------------------------------

ObjectTextBoxes initialObjectTextBoxes(const ObjectTextValues& values) {
  return {(values.flags & kObjectShadow) != 0, values.slant != 0, values.width != 100};
}

StepResult pressObjectTextButton(int button, std::array<int, kObjectTextFields>& fields, ObjectTextBoxes& boxes) {
  if (button < 1 || button > 2 * kObjectTextFields) return {0, false};
  // Integer division pairs the buttons: 7 and 8 both give field 3, the slant. Below, the odd
  // button of a pair steps down and the even one up.
  const int field = (button - 1) / 2;
  const FieldRange range = kObjectTextRanges[field];
  const StepResult result = stepWithin(fields[static_cast<std::size_t>(field)], button % 2 ? -1 : 1, range.low,
                                       range.high);
  fields[static_cast<std::size_t>(field)] = result.value;
  // The field's box is checked even when the step was stopped at a limit. For slant and width this
  // matters at OK, because finishObjectText discards their numbers while the box is off.
  switch (kObjectTextFieldBox[field]) {
    case 0: boxes.shadow = true; break;
    case 1: boxes.slant = true; break;
    default: boxes.width = true; break;
  }
  return result;
}

ObjectTextValues finishObjectText(const std::string& text, bool upright, const ObjectTextBoxes& boxes,
                                  const std::array<int, kObjectTextFields>& fields) {
  // Numbers typed into a field have not passed through stepWithin, so the ranges are enforced
  // again here, without a beep.
  const auto clamped = [&](int field) {
    const FieldRange range = kObjectTextRanges[field];
    return std::clamp(fields[static_cast<std::size_t>(field)], range.low, range.high);
  };
  ObjectTextValues values;
  values.text = text.substr(0, 79);
  values.flags = static_cast<std::uint16_t>((upright ? kObjectUpright : 0) | (boxes.shadow ? kObjectShadow : 0));
  values.shadowX = clamped(0);
  values.shadowY = clamped(1);
  values.shadowSize = clamped(2);
  // An unchecked box resets slant or width to its neutral value whatever the field shows: a typed
  // 40 is stored as 0 or 100. The shadow numbers are kept even when the shadow flag is off.
  values.slant = boxes.slant ? clamped(3) : 0;
  values.width = boxes.width ? clamped(4) : 100;
  return values;
}

// A slant of -30 becomes 330 here, while the stored slant keeps its sign.
int previewShearAngle(int slant, bool slantBox) { return slantBox ? normalizeObjectAngle(slant) : 0; }

// ---- Text attributes -------------------------------------------------------------------------------

namespace {

// The style bit of each attribute box; box 0 (plain) has none.
constexpr std::uint16_t kBoxStyleBits[8] = {0, 0x0080, 0x0040, 0x0008, 0x0004, 0x0100, 0x0010, 0x0020};

}  // namespace

// Keeps two rules for the whole set: plain (box 0) excludes the other seven, and boxes 6 and 7
// exclude each other. The pressed box is written first, then its rivals are cleared.
void setAttributeBox(AttributeBoxes& boxes, int box, bool on) {
  if (box < 0 || box > 7) return;
  boxes[static_cast<std::size_t>(box)] = on;
  if (on && box == 0) std::fill(boxes.begin() + 1, boxes.end(), false);
  if (on && box != 0) boxes[0] = false;
  if (on && box == 6) boxes[7] = false;
  if (on && box == 7) boxes[6] = false;
  // Has to come last, when all clearing is done: an empty set turns into plain. Switching off the
  // single attribute left, or plain itself, therefore ends with box 0 on.
  if (std::none_of(boxes.begin(), boxes.end(), [](bool b) { return b; })) boxes[0] = true;
}

// Boxes 3 and 5 together give 0x0008 | 0x0100 = 0x0108. Plain wins over anything else that is set
// and gives 0.
std::uint16_t attributeStyleWord(const AttributeBoxes& boxes) {
  if (boxes[0]) return 0;
  std::uint16_t style = 0;
  for (int box = 1; box < 8; ++box)
    if (boxes[static_cast<std::size_t>(box)]) style = static_cast<std::uint16_t>(style | kBoxStyleBits[box]);
  return style;
}

// Reverse of attributeStyleWord. Bits outside kBoxStyleBits have no box, so they are lost when a
// style goes through the boxes and back.
AttributeBoxes attributeBoxesOf(std::uint16_t style) {
  AttributeBoxes boxes{};
  for (int box = 1; box < 8; ++box) boxes[static_cast<std::size_t>(box)] = (style & kBoxStyleBits[box]) != 0;
  // A stored style may carry both bits of the exclusive pair; box 6 wins, so the set starts out
  // obeying the rule of setAttributeBox.
  if (boxes[6] && boxes[7]) boxes[7] = false;
  if (std::none_of(boxes.begin(), boxes.end(), [](bool b) { return b; })) boxes[0] = true;
  return boxes;
}

bool attributeBoxAvailable(int box) {
  if (box < 0 || box > 7) return false;
  // Box 0 has no style bit and would fail the mask test, so it is admitted separately. stepFocus
  // in the font dialog relies on it being available.
  return box == 0 || (kSizeAvailability & kBoxStyleBits[box]) != 0;
}

int justifyItemOf(char letter) {
  switch (letter) {
    case 'R': return 4;
    case 'C': return 5;
    case 'F': return 6;
    default: return 3;
  }
}

// Items 3..6 index the letters from 0, the reverse of justifyItemOf. Both fall back to left: an
// unknown letter gives item 3, and an item out of range gives 'L'.
char justifyLetterOf(int item) {
  constexpr char kLetters[] = {'L', 'R', 'C', 'F'};
  return item >= 3 && item <= 6 ? kLetters[item - 3] : 'L';
}

KerningChoice kerningChoiceOf(std::uint8_t kerning) {
  if (kerning == kKerningOff) return {false, 0};
  return {true, kerning};
}

std::uint8_t kerningByteOf(const KerningChoice& choice) {
  if (!choice.on) return kKerningOff;
  // Clamped to 254 because 255 in the stored byte means off; an "on" value of 300 must not turn
  // into that.
  return static_cast<std::uint8_t>(std::clamp(choice.value, 0, 254));
}

SpacingStep spacingStep(int result, int fieldValue) {
  switch (result) {
    case 1: {
      const int value = fieldValue - 1;
      if (value < kMinSpacing) return {kMinSpacing, true, false, 3};
      return {value, false, false, 3};
    }
    case 2: {
      const int value = fieldValue + 1;
      if (value >= kMaxSpacing) return {kMaxSpacing, true, false, 4};
      return {value, false, false, 4};
    }
    // Any result other than the two buttons checks the number as typed. Out of range, it is
    // replaced by the nearer limit and the third member stays false; a number in range is the one
    // case that sets it.
    default:
      if (fieldValue < kMinSpacing) return {kMinSpacing, true, false, 5};
      if (fieldValue > kMaxSpacing) return {kMaxSpacing, true, false, 5};
      return {fieldValue, false, true, 5};
  }
}

// ---- Object dialogs ----------------------------------------------------------------------------------

int normalizeObjectAngle(int angle) { return ((angle % 360) + 360) % 360; }

// The pattern is tested before the colour, so a style with a broken pattern shows radio 2 whatever
// its colour. The styles built by lineStyleOf map back to the radio they came from.
int lineStyleRadioOf(const LineStyle& style) {
  if (style.pattern != 0xFFFF) return 2;
  return style.colour != 0 ? 1 : 0;
}

LineStyle lineStyleOf(int widthIcon, int radio) {
  LineStyle style;
  style.width = std::clamp(widthIcon, 1, 4);
  style.pattern = radio == 2 ? 0xAAAA : 0xFFFF;
  style.colour = radio == 1 ? 0x2A2A : 0;
  return style;
}

int initialPatternChoice(const PatternTable& table, const Pattern8& pattern, int remembered) {
  // Index 0 cannot be told from "nothing remembered", so it goes to the search below. A remembered
  // 5 gives choice 9 at once, even if the object's pattern differs.
  if (remembered > 0 && remembered < kPatternCount) return kFirstPatternChoice + remembered;
  for (int i = 0; i < kPatternCount; ++i)
    if (table[static_cast<std::size_t>(i)] == pattern) return kFirstPatternChoice + i;
  return kFirstPatternChoice;
}

// With both flags set, characters take precedence over the shadow.
int patternTargetOf(std::uint16_t flags) {
  if (flags & kCharPatternChosen) return 1;
  if (flags & kShadowPatternChosen) return 2;
  return 0;
}

namespace {

// The remainder is taken twice because % keeps the sign of a negative operand. For the pattern
// choices 4..36 the span is 33: stepping up from 36 gives 37, which wraps to 4, and stepping down
// from 4 gives 3, which wraps to 36.
int wrapWithin(int value, int low, int high) {
  const int span = high - low + 1;
  return ((value - low) % span + span) % span + low;
}

}  // namespace

int stepPatternChoice(int choice, int step) { return wrapWithin(choice + step, kFirstPatternChoice, kNoPatternChoice); }

PatternAnswer patternAnswerOf(const PatternTable& table, int choice, int target) {
  constexpr std::uint16_t kTargetFlags[3] = {kFillShape, kCharPatternChosen, kShadowPatternChosen};
  PatternAnswer answer;
  answer.flags = kTargetFlags[std::clamp(target, 0, 2)];
  // No pattern, or a choice outside the table, is reported by the extra bit 0x8000 next to the
  // target flag, with the pattern bytes and the remembered index left at zero.
  if (choice < kFirstPatternChoice || choice >= kNoPatternChoice) {
    answer.flags = static_cast<std::uint16_t>(answer.flags | 0x8000);
    return answer;
  }
  const Pattern8& bytes = table[static_cast<std::size_t>(choice - kFirstPatternChoice)];
  // Copies eight bytes into an array of nine, so the last stays the zero it was initialised with.
  std::copy(bytes.begin(), bytes.end(), answer.pattern.begin());
  answer.remembered = choice - kFirstPatternChoice;
  return answer;
}

// ---- Align and match size --------------------------------------------------------------------------

int stepAlignChoice(int choice, int step) { return wrapWithin(choice + step, 1, kAlignChoices); }

// Here r is the reference and t the clicked object. The choice selects one horizontal and one
// vertical move from a table; width and height are carried over, so the object shifts without
// being resized.
std::optional<BoxRect> alignedBounds(const BoxRect& r, const BoxRect& t, int choice, int pageWidth, int pageHeight) {
  const int dl = r.left - t.left, dr = r.right - t.right, dt = r.top - t.top, db = r.bottom - t.bottom;
  // Halves are integer divisions, so an odd size loses its half unit. For r from 100 to 200 and t
  // from 10 to 40, rcx is 150 and hw is 15, and CentreX puts t at 135 to 165.
  const int hw = std::abs(t.left - t.right) / 2, hh = std::abs(t.top - t.bottom) / 2;
  const int rcx = std::abs(r.right - r.left) / 2 + r.left, rcy = std::abs(r.bottom - r.top) / 2 + r.top;
  const int tcx = std::abs(t.right - t.left) / 2 + t.left, tcy = std::abs(t.bottom - t.top) / 2 + t.top;
  const int w = t.right - t.left, h = t.bottom - t.top;
  enum Move { None, Lefts, Rights, Below, Tops, Bottoms, RightOf, CentreX, CentreY, RightAtCentre, BottomAtCentre,
              CentreOnCentreX, CentreOnCentreY };
  struct Pair {
    Move horizontal, vertical;
  };
  static constexpr Pair kMoves[kAlignChoices + 1] = {
      {None, None},        {None, Tops},         {Lefts, None},          {Rights, None},
      {None, Bottoms},     {None, Below},        {Lefts, Tops},          {Rights, Tops},
      {Lefts, Bottoms},    {Rights, Bottoms},    {RightOf, None},        {CentreX, Tops},
      {Lefts, CentreY},    {Rights, BottomAtCentre}, {RightAtCentre, Bottoms}, {CentreOnCentreX, CentreOnCentreY}};
  // A choice outside 1..15 moves nothing, but the unchanged bounds still have to pass the page
  // test below.
  const Pair move = choice >= 1 && choice <= kAlignChoices ? kMoves[choice] : Pair{None, None};
  int left = t.left, top = t.top;
  switch (move.horizontal) {
    case Lefts: left += dl; break;
    case Rights: left += dr; break;
    case RightOf: left = r.right; break;
    case CentreX: left += rcx - t.left - hw; break;
    // Fixes the right edge at rcx + hw and works back by the full width, whereas CentreX fixes the
    // left edge at rcx - hw. For an odd width the two differ by one unit.
    case RightAtCentre: left = rcx + hw - w; break;
    case CentreOnCentreX: left += rcx - tcx; break;
    default: break;
  }
  switch (move.vertical) {
    case Tops: top += dt; break;
    case Bottoms: top += db; break;
    case Below: top = r.bottom; break;
    case CentreY: top += rcy - t.top - hh; break;
    case BottomAtCentre: top = rcy + hh - h; break;
    case CentreOnCentreY: top += rcy - tcy; break;
    default: break;
  }
  const int right = left + w, bottom = top + h;
  // Tested while the numbers are still int, before the casts to 16 bits. Touching the page edge is
  // allowed.
  if (left < 0 || top < 0 || right > pageWidth || bottom > pageHeight) return std::nullopt;
  return BoxRect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::int16_t>(right),
                 static_cast<std::int16_t>(bottom)};
}
