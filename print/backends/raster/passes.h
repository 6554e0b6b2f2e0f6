// Graphics passes of a dot-matrix or row-mode raster printer: each finished band leaves as groups of
// rows that the head prints in one sweep, wrapped in the driver's graphics strings, with head moves and
// paper advance through the driver's codes. Every byte goes through the byte sink.
//
// Column mode (pass flag 0x0001): a pass is `pins` rows and every pass byte a vertical group of 8 (or 6)
// dots, 1 to 3 bytes per column. Row mode: a pass is one row of horizontal bytes. Interleaved passes
// (0x1000) are two half passes on alternate rows.
//
// What the pass output keeps true:
//  1. No pass runs over the row of a registered printer-font text line, nor past the band's end; the
//     lines of a row print right after the graphics of the pass that begins at it.
//  2. Only a pass's inked extent is sent; a blank pass sends no graphics (one byte on a printer with a
//     move command) and still advances the paper.
//  3. The head column is what the printer's head holds: every carriage return sent here sets it to 0.
//  4. Every loop is bounded by the line buffer, whatever the driver's fields say.
#pragma once

#include <cstdint>

#include "document/printer/printer_driver.h"

// What the pass output asks of the rest of the back end (its text callbacks and the page loop's stop
// question; fakes in tests). select: (font, size, style) as selectFontRASTER; spaceWidth: the width of
// a space in the selected font, in twips; current: the font in use (-1 none); stopRequested: 1 when a
// key is waiting and the user confirms the stop. An empty slot: no spaces, no stop.
struct PassCalls {
  int (*select)(int font, int size, int style) = nullptr;
  int (*spaceWidth)() = nullptr;
  void (*current)(int& font, int& size, int& style) = nullptr;
  int (*stopRequested)() = nullptr;
};
void setPassCalls(const PassCalls& calls);

// Results beyond the byte sink's.
inline constexpr int kPassStopped = 1;
inline constexpr int kPassNoBuffer = 2;
inline constexpr int kPassBadDriver = 3;

// Per document, after setDriverPointers: 0, 2 when the line buffer cannot be had, 3 when the driver's
// pass fields cannot serve this band (no pins, no bytes per column, a count format too short for the
// width, zero resolution or line-spacing unit).
int setupPasses(int width, int rows);
int printerInitRASTER();
int printerEndRASTER();
// One band (rows of (width + 7) / 8 bytes, 1 = white) whose first row is page row `top`: 0, 1 when the
// user stops, 2 when there is no line buffer, or the byte sink's failure.
int sendBandPasses(const std::uint8_t* band, int width, int rows, int top);
void releasePasses();

int sendCodeRef(const DriverCodeRef& ref);
int sendGraphicsString(std::uint16_t listOffset);
int moveHeadTo(int x, bool onlySet);
int advanceFraction(int a, int b);
int advanceRows(int n);

// Pieces, for the tests and the benchmark.
std::uint8_t transformPassByte(std::uint8_t value);
int sendCount(int bytes);
int headColumn();
int bytesPerColumn();
