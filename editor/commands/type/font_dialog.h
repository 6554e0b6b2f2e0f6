// Choose Font: every typeface the current printer can use (the scalable ones of IF.LST first, then the
// driver's), the sizes of the chosen one, and eight style boxes whose availability follows the chosen
// size. The choice goes to the selected text, the whole selected story, the next typed characters, or
// the text defaults for new stories.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kMaxFonts = 50;

struct FontEntry {
  char name[28];
  int typeface;  // 256 or more: an IF.LST typeface
  bool scalable;
  std::vector<std::string> sizes;      // 4 characters each
  std::vector<std::uint16_t> masks;    // the styles each size allows
};

// The style boxes' bits, Normal first (none).
inline constexpr std::uint16_t kFontStyleBits[8] = {0, 0x80, 0x40, 0x08, 0x04, 0x100, 0x10, 0x20};

// The check rules after box n (0-based) changed: Normal excludes the others, no box leaves Normal,
// subscript and superscript exclude each other.
void drawAttributeChecks(bool checked[8], int n);
// The boxes of a style word; 0x8000 alone is ignored.
void checksFromStyle(bool checked[8], std::uint16_t style);
std::uint16_t styleFromChecks(const bool checked[8]);
// The number in a size text ("10.5" is 10).
int sizeValueOf(const std::string& text);
// The first size of at least `points`, else the last.
int nearestSize(const FontEntry& font, int points);

// The font table of the current printer; false after message 2401 (more than 50) or no memory.
bool getFonts(std::vector<FontEntry>& fonts);

int chooseFontCommand();
// 1 when the font table or the dialog could not be built, else 0.
int runChooseFontDialog(int font, int size, std::uint16_t style);
