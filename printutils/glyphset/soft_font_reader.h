// Reading HP PCL bitmap soft-font files: recognising portrait fonts, deriving a display name, scanning a
// folder for them and building the character width table written into a driver.
//
// A soft font opens with the font header command ESC ) s <n> W and its n-byte descriptor (numbers
// big-endian), followed by ESC * c <code> E and ESC ( s <n> W plus n bytes per character. Only the header
// fields named below and each character's delta X are read; the file itself goes to the printer unchanged.
//
// What the reader keeps true:
//  1. It never reads past the bytes a file holds: a field that lies beyond them counts as absent.
//  2. A number in a command stops growing past its limit, so an endless run of digits cannot wrap.
//  3. A width in the table is never negative: a backward delta X gives 0.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kSoftFontHeadBytes = 98;   // what the folder scan reads of each file
inline constexpr int kMaxDescriptorBytes = 1000;
inline constexpr int kMinDescriptorBytes = 26;          // up to the typeface byte
inline constexpr int kMaxCharacterBlockBytes = 20000;
inline constexpr int kMaxSoftFontEntries = 300;
inline constexpr std::size_t kMaxPclFontName = 49;

// Descriptor offsets read.
inline constexpr int kDescOrientation = 12;
inline constexpr int kDescHeight = 18;      // quarter-dots, 16 bits
inline constexpr int kDescStyle = 23;
inline constexpr int kDescStrokeWeight = 24;  // signed
inline constexpr int kDescTypeface = 25;
inline constexpr int kDescName = 48;        // 16 characters
inline constexpr int kDescNameLength = 16;
inline constexpr int kCharDeltaX = 14;      // quarter-dots, signed 16 bits

// One soft font of the scanned folder: its file name (8.3) and its display name.
struct PclFontEntry {
  std::string fileName;
  std::string fontName;
};

// Widths in dots by character code, with the first and last code of non-zero width.
struct WidthTable {
  std::array<std::uint16_t, 256> widths{};
  int first = 0;
  int last = 0;
  int count() const { return last - first + 1; }
};

// What the width reading takes from a font.
struct PclFontMetrics {
  WidthTable table;
  int pointSize = 0;
  int typeface = 0;
};

// True for a name without an extension, or with extension COM, EXE or BAT (any case).
bool isSkippedFileName(std::string_view name);

// `head` is the start of a file (up to kSoftFontHeadBytes bytes).
bool isPortraitPclFont(std::span<const std::uint8_t> head);
// The derived name (name field to its first blank, "_Bold"/"_Light", "_Italic", "_<points>"), at most
// 49 characters; empty when the file gives none.
std::string makePclFontName(std::span<const std::uint8_t> head);

// Points from a height in quarter-dots: height x 72 / 1200, halves rounded up.
int pclPointSize(int quarterDots);

// Removes leading blanks and cuts the text at its first blank.
void trimToFirstWord(std::string& text);

// Reads the character widths of the soft font at `dosPath`; false when it cannot be opened or a
// descriptor or character block is too long (or the descriptor too short to hold the typeface).
bool readCharacterWidths(std::string_view dosPath, PclFontMetrics& metrics);

// The entries of the portrait soft fonts in `folder` (a DOS folder ending in a backslash, or empty for
// the current folder), in directory order, at most 300; names the program cannot write safely into a
// batch command are left out.
std::vector<PclFontEntry> findPclFonts(std::string_view folder);
// Sorts by font name without regard to case; equal names keep their order.
void sortPclFontEntries(std::vector<PclFontEntry>& entries);

// True when `path` holds no character that changes what a batch command line does.
bool isBatchSafePath(std::string_view path);
