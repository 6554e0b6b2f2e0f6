// CGM text drawn with the three stroked fonts: character translation, font registration, the text runs
// of TEXT, RESTRICTED TEXT and APPEND TEXT, and the layout and drawing of a finished text, each stroke a
// thick segment.
//
// A stroked font is read in place in its file layout: "PK" at 0; at 128 the character count (16-bit at
// +1), the first character (+4), the top of capitals (signed, +8), the baseline (+9) and the bottom of
// descenders (+10); at 144 one 16-bit stroke offset per character, then one advance width byte per
// character, then the strokes. A stroke word has opcode bits 0x8080 (0x8080 draw, 0x0080 move, else
// end), a signed 7-bit x in bits 0..6 and a signed 7-bit y (upwards) in bits 8..14.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "cgmconv/converter/geometry.h"

namespace mfconv {

struct RegisteredFont {
  int topLine = 0;  // the registration value
  int top = 0, baseline = 0, descender = 0;
  int firstChar = 0, charCount = 0;
  std::span<const std::uint8_t> data;
};

struct Stroke {
  int opcode;  // word & 0x8080
  int x, y;
};

inline constexpr int kMaxRegisteredFonts = 3;

// Registers a font of the layout above; 0, -1 (table full or height not positive), -2 (no memory),
// -3 (no "PK" signature or a layout that does not fit its data).
int registerStrokedFont(std::span<const std::uint8_t> font, int topLineHeight);
void clearRegisteredFonts();
int registeredFontCount();
const RegisteredFont& registeredFont(int index);
Stroke decodeStroke(std::uint16_t word);

void initCharTranslation();
std::uint8_t translateChar(std::uint8_t code);
void selectCharacterSet(int index);
void selectAltCharacterSet(int index);

// 0, 1 when the element is ignored (text pending, or nothing to append to), 2 when out of memory.
int textElement(Point position, int finalFlag, std::string_view text);
int restrictedTextElement(std::int32_t width, std::int32_t height, Point position, int finalFlag, std::string_view text);
int appendTextElement(int finalFlag, std::string_view text);
void layoutAndDrawText();
void freeTextRuns();
bool textPending();

}  // namespace mfconv
