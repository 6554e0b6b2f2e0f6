// Pair kerning, tab stops and word characters of the composer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "foundation/resources/resource_use.h"

inline constexpr std::size_t kKerningTableSize = 152;  // 2 bytes, 50 pair words, 50 percentages
inline constexpr int kKerningPairs = 50;
inline constexpr ResourceUse kKerningResource = rawResource(1, kKerningTableSize);
inline constexpr ResourceUse kKerningResources[] = {kKerningResource};

// Takes the kerning table: 2 bytes (not read), 50 words of second character x 256 + first character,
// 50 signed percentages of the em width. A table of the wrong size empties the pairs. 1 when taken.
int setKerningTable(std::span<const std::uint8_t> table);
// Loads resource 1 of the open resource file as the kerning table; 1 when loaded.
int loadKerningTable();
// The amount in twips that a pair is set tighter: 0 when the first character is below 33 or above
// 127; for a scalable font (id 256 and above) the scaler's pair value, turned into an amount to take
// off, when it is non-zero; else the table's percentage of emWidth.
int kernPair(int fontId, int size, int first, int second, int emWidth);

// Tab stops (twips from the frame's left edge) of a 123-byte attribute block. mode 9: the first stop
// greater than x when it lies inside the frame width, else x; any other mode: the last stop below x,
// else x.
int findTabStop(int frameWidth, const std::uint8_t* attrs, int x, int mode);
// The type letter of the first stop greater than x; 0 when none, or it lies beyond the frame width.
int tabTypeAt(int frameWidth, const std::uint8_t* attrs, int x);
// Where a decimal tab at `tab` in the text, at x = tabX, moves x: the text after it is measured up to
// a '.', or up to a space, TAB or CR right after a digit, and x moves so that the measured end lands
// on the next stop when that stop lies before rightLimit. A TAB or CR not after a digit gives the
// next stop after the measured end; the text's end or a measure beyond rightLimit leaves tabX.
// Control characters measure nothing; charWidth gives the others' widths in the font in force.
int alignDecimalTab(std::span<const std::uint8_t> text, std::uint32_t tab, int tabX, int rightLimit, int frameWidth,
                    const std::uint8_t* attrs, const std::function<int(std::uint8_t)>& charWidth);

// Code 31 and codes 49 to 122 (the digit 0 is not one).
inline bool isWordChar(std::uint8_t c) { return c == 31 || (c >= 49 && c <= 122); }
// Skips non-word characters from `from`, copies up to 40 word characters into out (zero-terminated,
// 41 bytes), and returns how many characters it skipped.
int extractWord(const std::uint8_t* text, std::uint32_t length, char* out, std::uint32_t from);
