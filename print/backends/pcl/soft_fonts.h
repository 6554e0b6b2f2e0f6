// Soft fonts of the PCL back end: every scalable font a page uses (font id, size and style) becomes a
// 300-dot bitmap font, made with the scalable-font kit and downloaded with a PCL font ID equal to its
// entry's index in the soft font table (0 to 31).
//
// During the collection pass the text handlers record, per entry, the characters the page uses; at the
// end of that pass every entry in use and not yet downloaded goes out: "\033*c<id>D", the 64-byte font
// descriptor, each character ("\033*c<code>E" and its descriptor and rows), then "\033*c<id>d4F". Plain
// fonts of 10 to 14 points are kept for the rest of the job with every character of the document and of
// the page (unless the page is the job's last), and a later page adds the characters it needs beyond
// them; the others are deleted at page end ("\033*c<id>d2F").
//
// What this module keeps true:
//  1. An entry's index is its font ID, from assignment until it is cleared; a triple is in at most one
//     entry in use.
//  2. The descriptors are written big-endian at the offsets of the bitmap font format; a block of
//     character data never exceeds the 32767 bytes one command can carry.
//  3. A character whose glyph cannot be made is left out; the font is still sent.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kSoftFontEntries = 32;
inline constexpr int kNoSoftFont = 32;

// One bit per character code c: bit (7 - c % 8) of byte c / 8.
using CharacterSet = std::array<std::uint8_t, 32>;
inline void setCharacter(CharacterSet& set, int c) { set[c / 8] |= static_cast<std::uint8_t>(0x80 >> (c % 8)); }
inline bool hasCharacter(const CharacterSet& set, int c) { return (set[c / 8] & (0x80 >> (c % 8))) != 0; }

struct SoftFontEntry {
  bool inUse = false;
  int font = 0;
  int size = 0;
  std::uint16_t style = 0;
  bool assigned = false;  // holds a triple (in use or not yet)
  bool permanent = false;
  bool downloaded = false;
  CharacterSet characters{};  // what the pages printed so far need
  CharacterSet sent{};        // what the printer has received
};

struct SoftFontTable {
  std::array<SoftFontEntry, kSoftFontEntries> entries{};
  int current = kNoSoftFont;
};
SoftFontTable& softFontTable();
void clearSoftFontTable();

// The entry of the triple becomes current: the one that holds it, or else the first free one (which
// stays free until a character is marked); none when all 32 are in use.
void assignFontEntryHP(int font, int size, std::uint16_t style);
void markCharUsedHP(int c);
// The index of the entry in use that holds the triple, or kNoSoftFont.
int findFontEntryHP(int font, int size, std::uint16_t style);

// Every code of 32 and above that occurs in any story's text: the characters kept fonts carry.
CharacterSet& documentCharacterSet();
void buildDocumentCharacterSet();

// Entries of 10 to 14 points in plain style become permanent with the document's characters added to
// the page's, unless the page is the job's last.
void hpModifyPermanent(int entry, bool lastPage);

// The glyph as the scalable-font kit delivers it.
struct GlyphImage {
  int bytesPerRow = 0;
  int rows = 0;
  int originX = 0;  // 1/16 dot, pen to the image's left edge
  int originY = 0;  // 1/16 dot, baseline up to the image's top
  const std::uint8_t* bits = nullptr;  // rows of bytesPerRow bytes, 1 = ink
};

// Width in dots the printer is given for a glyph of b bytes per row: 30 or 31 bytes become 32, 46 or 47
// become 48 and so on; any other width is 8 x b.
int paddedGlyphWidth(int bytesPerRow);

struct FontExtent {
  int ascent = 0;
  int descent = 0;
  int width = 0;
};
// How far one glyph reaches above and below the baseline and how wide it is sent, by orientation.
FontExtent glyphExtent(const GlyphImage& glyph, bool landscape);

// The 16-byte font name: the font id, "CG", the size, then a letter per style bit.
std::string softFontName(int font, int size, std::uint16_t style);
// The 64-byte bitmap font descriptor. `spaceDots` is the space's advance at 300 dots per inch.
std::array<std::uint8_t, 64> fontDescriptor(const FontExtent& extent, bool landscape, int spaceDots, int size,
                                            const std::string& name);
// The 16-byte character descriptor.
std::array<std::uint8_t, 16> characterDescriptor(const GlyphImage& glyph, bool landscape, int advanceDots);

// Writes one character of the font being defined: "\033*c<c>E", then its descriptor and rows.
int sendGlyphHP(int c, const GlyphImage& glyph, bool landscape, int advanceDots);

// Whether glyphs are made turned for landscape pages.
void setSoftFontLandscape(bool landscape);

// Makes and writes one character of the font selected in the font layer (the space is skipped): 0, 1
// when the user stops, or the first failing write's code.
int hpGenChar(int c);
// Selects the font, measures the characters of `set`, writes "\033)s64W" with the descriptor and then
// every character.
int downloadFontHP(int font, int size, std::uint16_t style, const CharacterSet& set);
// The download at the end of the collection pass: every entry in use and not yet downloaded.
int downloadSoftFontsHP(bool lastPage);
// The deletion at page end: entries in use that are not permanent.
int deleteTemporaryFontsHP();

// The small-capitals case state: whether the kit is currently set for capitals.
void setSmallCapsCapitals();
