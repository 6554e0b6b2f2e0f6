// A small decoder of the printer command language and its vector graphics, for the tests: it reads a
// print stream and renders every page it ejects as a 300-dot-per-inch one-bit image.
//
// What it reads:
//   escape sequences: two-character ones, and parameterized ones with or without a group character,
//     combined groups (lower-case parameter letters) and omitted values (read as 0); a signed value
//     of a cursor command moves relative to the cursor;
//   job and page: reset, orientation, page size (letter, legal), top margin, copies, form feed;
//   cursor: dots (*p X/Y) and decipoints (&a H/V); CR and LF;
//   raster graphics: resolution, start at the margin or at the cursor, compression modes 0 and 2,
//     transfer row, end; source transparency;
//   rules: size in dots or decipoints, solid fill;
//   soft fonts: font ID, header (bitmap format 0), character code, character (format 4 with its
//     continuation blocks), font control (delete all, temporary, one font, one character; make
//     temporary or permanent), selection by ID; resident fonts chosen by their attributes print a
//     placeholder box per character;
//   vector graphics mode (entered with ESC % n B, left with ESC % n A): BP IN IP IW SC TR SP PW PU PD
//     PA PR EA RA RF FT PM EP FP AR CI WG, drawn on the same page and clipped to the picture frame
//     (its height set by ESC * c n Y in decipoints, P1 moved by IP).
//
// Physical pages are portrait; the logical page of portrait orientation starts 75 dots from the left
// edge. Landscape logical pages are not drawn (their pages are recorded, their marks are not).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pcltest {

struct PageImage {
  int width = 0;   // dots
  int height = 0;
  std::vector<std::uint8_t> ink;  // one byte per dot, 1 = black
  int copies = 1;
  bool landscape = false;

  bool black(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && ink[static_cast<std::size_t>(y) * width + x] != 0;
  }
  // Black dots inside the box x1..x2, y1..y2 (inclusive, clipped to the page).
  long countBlack(int x1, int y1, int x2, int y2) const;
  long countBlack() const { return countBlack(0, 0, width - 1, height - 1); }
  // The smallest box holding every black dot; false when the page is blank.
  bool inkBox(int& x1, int& y1, int& x2, int& y2) const;
  std::string pbm() const;  // binary portable bitmap
};

struct SoftGlyph {
  int leftOffset = 0;
  int topOffset = 0;
  int width = 0;
  int height = 0;
  int deltaX = 0;  // quarter dots
  std::vector<std::uint8_t> rows;  // (width + 7) / 8 bytes per row, 1 = ink
};

struct SoftFont {
  std::vector<std::uint8_t> header;  // the descriptor as sent
  int fontType = 0;
  int baseline = 0;
  int cellWidth = 0;
  int cellHeight = 0;
  int orientation = 0;
  int symbolSet = 0;
  int pitch = 0;
  bool permanent = false;
  std::string name;
  std::map<int, SoftGlyph> glyphs;
};

// One printed character: the code, the cursor dot where it was placed, and the font (a soft-font ID,
// or -1 for a resident font).
struct PrintedChar {
  int code;
  int x;
  int y;
  int font;
};

struct DecodeResult {
  std::vector<PageImage> pages;
  std::vector<std::vector<PrintedChar>> text;  // per page
  std::map<int, SoftFont> fonts;  // soft fonts present at the end of the stream
  // Per page: the soft fonts present when it was ejected, each with the codes of its characters.
  std::vector<std::map<int, std::string>> pageFonts;
  std::vector<std::string> log;   // what the decoder did not understand, and font definitions
  int fontHeaders = 0;      // headers received
  int fontDeletions = 0;    // single fonts deleted
  int rasterRows = 0;
  int rules = 0;
  int vectorCommands = 0;
  std::vector<std::string> errors;  // malformed input: truncated data, bad descriptors
};

DecodeResult decodePcl(const std::string& stream);

}  // namespace pcltest
