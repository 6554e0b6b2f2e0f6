// The raster and DCX back end: a page printed as a bitmap, drawn in horizontal bands into one band
// buffer of 32768 bytes (1 = white paper, 0 = ink). It serves two printer types:
//   2  a dot-matrix or row-mode raster printer: each band leaves as graphics passes of the driver's
//      codes, with printer-font text sent between them;
//   3  a DCX file (port 5) or the fax board (port 6): each band's rows go to the DCX page as 1728-dot
//      rows at 200 dpi; for the fax board the finished file is handed to the fax software.
//
// Page rows are dots from the top of the printed page; a page coordinate in twips becomes
// dots(twips) + offset, and band rows are page rows minus the band's top row.
//
// What the back end keeps true:
//  1. The page always ends: every object handler marks its object done once the object's last row lies
//     in or above the current band, so objects above the page, lines ending on a band's last row and
//     text near the top edge finish; registered text lines never lie above row 0.
//  2. A failure is never reported as success: a page the DCX page table cannot hold, a failing row
//     write, a failed finish, rename or fax submission end the record with a non-zero result, and the
//     output file named in the record is replaced only by a whole DCX file (never deleted first).
//  3. The band never overruns: a band row is at most 32768 bytes, and a band holds at least one pass.
//  4. A page is no longer than its sheet: rows below the page length are never sent, so a printed page
//     feeds one sheet and a DCX page is at most the page length.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"
#include "print/dispatch/dispatch.h"

inline constexpr int kBandBytes = 32768;
inline constexpr int kDcxDotsPerInch = 200;

struct RasterBandState {
  Handle bandHandle = 0;
  std::uint8_t* band = nullptr;
  int width = 0;         // dots
  int rowBytes = 0;
  int rowsPerBand = 0;
  int bandTop = 0;       // page rows of the band in the buffer, inclusive
  int bandBottom = 0;
  int bandCounter = 0;   // after-band calls on this page; 0 during the first pass over the objects
  int pageRows = 0;      // the sheet's length in page rows: no row below it is sent
  int xdpi = 0;
  int ydpi = 0;
  int xOffset = 0;       // dots added to every converted page coordinate
  int yOffset = 0;
  int centring = 0;      // the document header's byte 105 when the page is centred on a Letter sheet
  int pageWidth = 0;     // twips
  bool frameText = false;
  bool landscapeRotation = false;  // landscape, and the printer cannot turn the page: its fonts drawn as glyphs
  bool dcxOpen = false;
  int dcxPages = 0;
};
RasterBandState& rasterBandState();

// The 14 operations, in slot order.
int drawPageInfoRASTER(Handle object);
int drawLineRASTER(Handle object);
int drawRectRASTER(Handle object);
int drawRRectRASTER(Handle object);
int drawEllipseRASTER(Handle object);
int drawArcRASTER(Handle object);
int drawBitmapRASTER(Handle object);
int drawPictureRASTER(Handle object);
int initRASTER();
int endRASTER();
int beginPageRASTER();
int pageendRASTER();
int bandendRASTER();
int bandstartRASTER();

const PrintBackend& rasterBackend();
// Registers the back end for printer types 2 and 3 and its text-line query with the page loop.
void registerRasterBackend();

void setDeviceResolution();
// Rows of a band `width` dots wide: 32768 / bytes per row, for printer type 2 a multiple of the pins per
// pass; 0 when not even one pass fits.
int rowsPerBand(int width);
int writeBandDCX(const std::uint8_t* address, int rows);

// Conversions of the current document: page twips to dots (offset included) and to band rows.
int columnOfTwips(int twips);
int rowOfTwips(int twips);
bool rowInBand(int row);

// What the object handlers report to the page loop's progress line.
void reportObjectProgress(int top, int bottom, int total);
