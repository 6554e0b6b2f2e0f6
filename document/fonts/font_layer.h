// The font layer: every measurement and every drawn character of the document goes through it.
//
// A font is named by id, point size and style flags. Ids below 256 are fonts of the loaded printer
// driver; ids of 256 and above are scalable typefaces of IF.LST. The layer keeps the widths of the last
// four fonts in a cache, selects the current font for measuring and drawing, substitutes fonts that the
// printer cannot use, and draws single characters with underline, subscript, superscript and small
// capitals. Widths are twips for the whole font size.
//
// Two modes, chosen by the control call of fontSelect: screen (driver fonts are shown with a scalable
// substitute whose set width follows the driver font's widths) and print (driver fonts are measured from
// the driver file only).
//
// What the cache keeps true:
//  1. At most four slots are in use; a slot keeps the widths of one (id, size, flags) request.
//  2. When a fifth font is needed, the slot filled first is refilled: selecting a slot again does not
//     make it younger. Slot age is a fill counter, so no two slots are ever of the same age.
//  3. Selecting the current font again touches neither the scaler nor the driver.
//  4. fontCharWidth answers from the current slot's widths without locking anything.
//  5. On a printer that cannot print scalable fonts, scalable type is measured as the printer's font 8
//     (from the sans, 2244) or 24 (any other), with its bold and italic; small capitals of a driver font
//     are made from its capitals' widths. A driver lookup leaves a caller's lock on the image alone.
#pragma once

#include <cstdint>
#include <span>

#include "document/fonts/scalable_fonts.h"
#include "foundation/memory/memory_manager.h"

struct FontMetrics {
  std::int16_t lineHeight;  // size x 20
  std::int16_t emWidth;     // width of 'M'
  std::int16_t ascent;      // size x 15
  std::int16_t last;        // 255
};

struct WidthCacheSlot {
  std::uint16_t fontId = 0;
  std::uint16_t effectiveSize = 0;  // a driver font: the size of the matched size entry
  std::uint16_t setSize = 0;        // 1/8 point, handed to the scaler
  std::uint32_t loadTick = 0;       // fill order: the slot's age
  std::uint16_t flags = 0;
  std::uint16_t size = 0;
  std::uint16_t fixedWidth = 0;     // fixed-pitch driver font; 0 = the table is in use
  Handle widths = 0;                // 256 widths, 512 bytes
};

inline constexpr int kWidthCacheSlots = 4;

int fontSelect(int id, int size, std::uint16_t flags, FontMetrics* metrics);
void fontClear();
void fontReselect();
int fontCurrentId();
int fontCurrentSize();
std::uint16_t fontCurrentFlags();
int fontCurrentSetSize();
void fontGetMetrics(FontMetrics* metrics);
int fontCharWidth(int c);
void fontGetWidths(std::uint16_t* out);
// The largest width; the first character that has it goes to *character when not null.
int fontWidestChar(int* character);
void fontDrawChar(int x, int y, int c);
void getDefaultFont(int& id, int& size, std::uint16_t& flags);
bool fontIsAvailable(int id, int size, std::uint16_t flags);
// Replaces a font the printer cannot use; 1 when anything was replaced (flag 0x8000 set), else 0.
int fontCheck(int& id, int& size, std::uint16_t& flags, int mode);
int fontCheckStyled(int& id, int& size, std::uint16_t& flags);
const char* fontName(int id);
void fontSetResolution(int xdpi, int ydpi);
void fontSetSpot(int xnum, int xden, int ynum, int yden);

// The text-art editor's build of the layer: every selection that is not a control call fills a slot
// afresh from the scaler (no cache look-up), the default font is always typeface 2500 at 12 points, and
// fontCheck has no printer-driver step (the editor prints nothing).
void fontSetTextArtBuild(bool on);
bool fontTextArtBuild();

// The cache as it stands, for the tests.
std::span<const WidthCacheSlot> widthCacheSlots();  // the slots in use
int widthCacheCurrent();
bool fontPrintMode();
FontResolution fontResolution();
