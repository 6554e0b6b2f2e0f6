// Text of the PCL back end: font selection, characters placed with cursor commands at 300 dots per
// inch, underlines collected in the collection pass, and the fonts a page uses counted for the
// warning of too many fonts.
//
// drawCharHP(-1, -1, 0) opens a text object (the position is forgotten); drawCharHP(-1, -1, c) with any
// other c closes it. Between them, consecutive characters that abut on one baseline need no cursor
// command; a character that would be placed left of or above the logical page is dropped.
#pragma once

#include <array>
#include <cstdint>

#include "document/fonts/font_layer.h"

// What the text output takes from the print manager. Empty slots take the shared back-end helpers
// (printer-font selection, added crop lines, the driver's resident sizes, the glyph-size test) and
// the OK/Cancel question "You have used too many fonts.".
struct PclTextServices {
  // Selects a font for printing, writing the driver's codes for a printer-resident font.
  int (*selectPrintFont)(int font, int size, std::uint16_t style, FontMetrics* metrics) = nullptr;
  // Appends an added line object (an underline) to the page; the last argument is the page width.
  int (*addLine)(int x1, int y1, int x2, int y2, int pageWidth) = nullptr;
  // Whether the selected printer-font size is printer-resident (has no download data).
  bool (*residentSize)() = nullptr;
  // The warning of too many fonts on a page: 13 go on, anything else stops the record.
  int (*warnTooManyFonts)() = nullptr;
  // Whether an emboldened glyph of the size would not fit the scaler's cache.
  bool (*glyphTooBig)(int dpi, std::uint16_t style, int widthPoints, int heightPoints) = nullptr;
};
void setPclTextServices(const PclTextServices& services);

inline constexpr int kPageFontEntries = 32;
inline constexpr int kFontWarningCount = 16;

struct PageFontEntry {
  bool inUse = false;
  int font = 0;
  int size = 0;
  std::uint16_t style = 0;
};

struct PclTextState {
  int font = -1;  // current font; -1 none
  int size = -1;
  int style = -1;
  int previousX = -1;  // twips after the offsets; -1 none
  int previousY = 0;
  int previousWidth = 0;
  bool collecting = false;  // underline, in page twips
  int underlineY = 0;
  int underlineStart = 0;
  int underlineEnd = 0;
  std::array<PageFontEntry, kPageFontEntries> pageFonts{};
  int pageFont = 0;  // current page font entry
};
PclTextState& pclText();

// Page start: the current font forgotten, the page font table cleared.
void resetPclTextPage();
// The font requested by the text walks: in the collection pass it is recorded, in the output pass
// selected on the printer.
int selectFontHP(int font, int size, std::uint16_t style, FontMetrics* metrics);
int drawCharHP(int x, int y, int c);
int charWidthHP(int c);
// The number of page font entries in use.
int pageFontsInUse();
// The output pass forgets the font after the download, so that the first text selects it on the printer.
void forgetPclFont();
