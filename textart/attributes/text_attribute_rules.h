// The value rules of the Text menu's dialogs (see attribute_rules.h), apart so that the Choose Font loop
// needs none of the geometry.
#pragma once

#include <array>
#include <cstdint>

// Choose Font's eight attribute boxes (0 plain) and the style word they give.
using AttributeBoxes = std::array<bool, 8>;
// Box `box` set to `on`, then the rules: box 0 on clears the others, another box on clears box 0 and
// box 6 and 7 exclude each other, and none left on turns box 0 on.
void setAttributeBox(AttributeBoxes& boxes, int box, bool on);
std::uint16_t attributeStyleWord(const AttributeBoxes& boxes);
AttributeBoxes attributeBoxesOf(std::uint16_t style);
// The availability word of every size: every box but the one of style bit 0008h.
inline constexpr std::uint16_t kSizeAvailability = 0xFFF7;
bool attributeBoxAvailable(int box);
inline constexpr int kFirstFontSize = 6, kLastFontSize = 144;

// Justify Text: the item (3..6) of a letter, any other letter item 3; the letter of an item.
int justifyItemOf(char letter);
char justifyLetterOf(int item);

// Kerning: the object's byte shown as a switch and a value, and the byte the answer makes. An "on"
// value is kept within 0..254, since 255 is the byte of "off".
struct KerningChoice {
  bool on = false;
  int value = 0;
};
KerningChoice kerningChoiceOf(std::uint8_t kerning);
std::uint8_t kerningByteOf(const KerningChoice& choice);

// Character Spacing, points -18..36. What a minus press (1), a plus press (2) or Enter (13) makes of the
// field's value; `ends` only for Enter on a value in range.
inline constexpr int kMinSpacing = -18, kMaxSpacing = 36;
struct SpacingStep {
  int value = 0;
  bool beep = false;
  bool ends = false;
  int focus = 0;  // the item the next run starts on
};
SpacingStep spacingStep(int result, int fieldValue);

