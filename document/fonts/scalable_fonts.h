// The scalable-font interface: the font layer's wrapper around the scalable-font kit. It starts the kit
// with its memory pools, fills the one font context for every font selection, turns the kit's widths and
// pair values into twips, draws glyph images through the program's 1-bit image output, and keeps the
// typeface list IF.LST, by which scalable typefaces are named, listed and substituted.
//
// Typeface t is the kit's font id 90000 + t. Printer-driver fonts (ids below 256) are shown through a
// substitute typeface: ids above 15 through 2500; ids 0..15 through 4021 when the driver asks for it,
// else 2244, except the fixed-pitch font 1, which is always shown through the fixed-pitch 4021.
//
// What the wrapper keeps true:
//  1. Widths and pair values at a size are the kit's design-unit values put through
//     raw x size x 1440 / 250 / 2540, truncated after each division, so that they are the same at every
//     resolution and on screen and in print.
//  2. The font context is one record that every ifSet overwrites; widths and glyphs refer to the last
//     font set.
//  3. Start-up and font selection failures are fatal (message 2502, exit 4): no text can be measured
//     without them. Glyph failures are logged and draw nothing.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/memory/memory_manager.h"
#include "foundation/resources/resource_use.h"
#include "platform/scaler/kit.h"

using FontContext = scaler::FontContext;

// Style flags of fonts (the font layer's; printer_driver.h names italic, bold and small capitals).
inline constexpr std::uint16_t kStyleMonospaced = 0x04;
inline constexpr std::uint16_t kStyleUnderline = 0x08;
inline constexpr std::uint16_t kStyleSubscript = 0x10;
inline constexpr std::uint16_t kStyleSuperscript = 0x20;
inline constexpr std::uint16_t kStyleItalicFace = 0x40;
inline constexpr std::uint16_t kStyleBoldFace = 0x80;
inline constexpr std::uint16_t kStyleSmallCapitals = 0x100;
inline constexpr std::uint16_t kStyleSubstituted = 0x8000;

inline constexpr int kFirstScalableId = 256;
inline constexpr int kDefaultTypeface = 2500;
inline constexpr int kSansTypeface = 2244;
inline constexpr int kAltTypeface = 4021;
// The printer fonts that scalable type becomes on a printer without scalable fonts; font 1 is also the
// fixed-pitch font of every driver that has printer fonts.
inline constexpr int kPrinterFixedFont = 1;
inline constexpr int kPrinterSansFont = 8;
inline constexpr int kPrinterSerifFont = 24;

// Messages of the resource file: the program ends after either.
inline constexpr ResourceUse kMessageNoFontList = stringResource(2501);
inline constexpr ResourceUse kMessageScalerFailed = stringResource(2502);
inline constexpr ResourceUse kFontLayerResources[] = {kMessageNoFontList, kMessageScalerFailed};

// A device resolution in dots per inch.
struct FontResolution {
  int x = 0;
  int y = 0;
};

// Start-up values, stored for the next start of the kit.
void ifSetSpot(int xnum, int xden, int ynum, int yden);
void ifSetRotation(std::int32_t rotateX, std::int32_t rotateY);
void ifSetMemSizes(std::uint32_t raster, std::uint32_t work, std::uint32_t cache);
void ifSetMemBuffers(void* raster, void* work, void* cache);
std::uint32_t ifGetCacheSize();
// The layout editor's pools: in the high memory area when it was granted, else one conventional block.
void fontInitMemory();

// With id, size and flags all 0: starts the kit (`full` is then the print-mode flag) and loads IF.LST.
// Otherwise selects a font: setSize in 1/8 point; `full` 0 for the reduced letters of small capitals.
// Returns 0; failures are fatal.
int ifSet(int id, int size, std::uint16_t flags, int setSize, FontResolution resolution, int full);
// The typeface that shows font id `id` (a driver font's substitute, or the id itself).
int ifTypefaceOf(int id);

// Widths in twips of the font last set, at `size` points.
int getIFWidth(int id, int size, std::uint16_t flags, std::uint16_t* table);
int ifWidth(int c, int size);
int ifWidest(int size);
int ifKernPair(int first, int second, int size);
// Draws character c with its pen at (x, y) in device pixels, y the baseline.
void ifDrawChar(int c, int x, int y, std::uint16_t colour);

// The text-art editor's build. While `on`, every ifSet hands the scaler the set size x widthPercent / 100,
// the glyph rotation `rotate` (cosine, sine) and the format word `format`, ifSetRotation stores the shear
// vector (sine, cosine of the slant) that upright text uses, and widths and pair values are those of the
// set size.
struct IfTextArtSettings {
  bool on = false;
  int widthPercent = 100;
  scaler::Fixed2 rotate{0x10000, 0};
  std::uint16_t format = 0;
};
void ifSetTextArt(const IfTextArtSettings& settings);
const IfTextArtSettings& ifTextArt();
// The image callback gets the glyph image (width word, height word, rows) after it was drawn with mode
// 8001h and may return a second image, drawn at the same place with mode 0; the release callback then
// gets that image. Either may be null.
using IfImageCallback = const void* (*)(const void* image);
using IfReleaseCallback = void (*)(const void* image);
void ifDrawChar(int c, int x, int y, std::uint16_t colour, IfImageCallback image, IfReleaseCallback release);

bool ifDebugEnabled();
void _ifDumpFC(int on);
[[noreturn]] void ifFatalExit();
std::uint32_t ifDotsPerMeter(int dpi);
std::uint32_t ifFixedRatio(int a, int b);
const FontContext& ifFontContext();

// IF.LST.
Handle ifLoadFontList();
const char* ifFontName(int typeface);
int ifFindTypeface(int typeface);
int ifFontList(std::span<char> buffer, int n, int byType);
int ifSizeList(std::span<char> buffer, int n);
int ifFontRemap(int action, int& id, int& size, std::uint16_t& flags);
