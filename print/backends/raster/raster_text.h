// Text of the raster back end. Text in scalable typefaces (ids 256 and up) is rasterised glyph by glyph
// into the band. Text in printer-resident fonts (ids below 256) on a raster printer is sent as
// character codes when the head stands on its row: its lines are registered in the first pass over
// the page and printed by the pass output when a pass begins at their row.
#pragma once

#include <cstdint>

#include "document/fonts/font_layer.h"
#include "foundation/memory/memory_manager.h"
#include "print/backends/raster/passes.h"
#include "print/backends/raster/text_lines.h"

// The printer-font state back to none (per document).
void resetRasterFonts();
// What the pass output needs from here: font selection and spaces for head moves, and the stop question.
PassCalls rasterPassCalls();
// Prints one registered line (a frame line or a page-information object) at the head's row.
int printRegisteredLine(const RegisteredLine& line);

// The character callback: (x, y) in twips with y the baseline, c the character, w its advance. Control
// forms: (-1, -1, 0, 0) resets the head tracking and drops an underline; (-1, -1, non-zero, 0) ends a
// line and draws a pending underline.
int rFontDraw(int x, int y, int c, int w);
int charWidthRASTER(int c);
int selectFontRASTER(int font, int size, std::uint16_t style, FontMetrics* metrics);
void getFontStateRASTER(int& font, int& size, int& style);

// The page row (twips) at which a printer prints a line whose baseline is y.
int printerTextRow(int y, int size, int style, int ascent);

int registerFrameLines(std::uint16_t frameId, int dpi, int yOffset);
// The text of a text frame that falls into the current band (from the rectangle handler).
int drawFrameBandRASTER(std::uint16_t frameId);
int drawFrameTextRASTER(std::uint16_t frameId, int top, int bottom, int dpi);
int printFrameLineRASTER(std::uint16_t frameId, int line, int row, int dpi);
