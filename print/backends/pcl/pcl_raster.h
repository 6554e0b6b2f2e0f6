// Raster graphics of the PCL back end: rows, blocks of rows placed on the page, and rules.
//
// Bitmaps here are bands of the work bitmap: rows of (width + 7) / 8 bytes, 1 bits white paper. Rows
// go out inverted (1 bits print). On a printer with HP-GL/2 every row is PackBits-compressed (raster
// compression mode 2, chosen at job start); otherwise a row loses its trailing white bytes.
#pragma once

#include <cstdint>

inline constexpr int kWorkBitmapBytes = 30720;

// One raster row of n bytes ("\033*b<count>W" and its data). On an HP-GL/2 printer the row is
// inverted in place.
int sendRowHP(std::uint8_t* row, int n);

// rows x width pixels of `bits` with the top-left corner at dot (x, y) at resolution r. An opaque
// block on an HP-GL/2 printer first gets a white rectangle under it.
int sendRasterBlockHP(int x, int y, int r, int width, int rows, std::uint8_t* bits, bool opaque = false);

// Rows of a band for a shape `width` dots wide.
int rowsPerBandHP(int width);

// The outline of a box as four rules ("\033&a<h>h<v>V" and "\033*c<w>h<h>vP" each), from its page
// twips and the line width byte. rulesFit is false when the box's corner lies left of or above the
// logical page: a position there would read as a relative move, so such a box is drawn as raster.
bool rulesFit(int x1, int y1);
int sendRectangleRulesHP(int x1, int y1, int x2, int y2, int widthByte);
