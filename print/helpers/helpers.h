// Helpers that more than one back end calls: the printer-font selection with the driver's start and end
// codes, objects added to the page while it prints (crop lines and labels), the text-frame test, twips
// and dots, a row producer that streams a TIFF picture turned and mirrored as the page needs it, the
// scaler's glyph-size test, and text drawn and measured through callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "document/fonts/font_layer.h"
#include "document/pictures/tiff_reader.h"
#include "foundation/memory/memory_manager.h"

// ---- Printer fonts ----------------------------------------------------------------------------------------
//
// One printer-resident font is in force at a time: ids 0 to 255 are fonts of the printer driver, whose
// codes are sent here; 256 and above are scalable typefaces the back ends render or download themselves.
// While the device font is held, driver fonts are selected for measuring only and no codes are sent.

inline constexpr int kFirstScalableFont = 256;

// Selects a font for printing; the metrics record receives the font layer's metrics. 0, or the first
// failure of the byte sink. The reset forms (font -1, style -1): size 1 sends the end codes of the
// driver font in force and forgets it; any other size also releases the hold and sends nothing.
int selectPrintFont(int font, int size, int style, FontMetrics* metrics);
// The start or end codes of the driver font in force: 0 or the first send failure.
int sendStartCodes();
int sendEndCodes();
void holdDeviceFont();
void releaseDeviceFont();
// The driver font in force (-1 none), for the back ends' own tests.
int currentPrintFont();

// ---- Added objects ----------------------------------------------------------------------------------------
//
// Page objects appended to the current page's list while it prints; the page loop prints them after
// the page's own objects.

// A "CROP_LINE" line object, turned like the page on a landscape page of a raster or PCL printer. 0, or
// 1 when there is no memory or the page's list is full.
int addCropLine(int x1, int y1, int x2, int y2, int pageWidth);
// A page-number object at (x, y) whose name field holds the text (at most 19 characters kept). 0 or 1.
int addLabelObject(int x, int y, const char* text);

// 1 when the text frame's story holds text, 0 when it does not or the frame or story is unknown.
int frameHasText(std::uint16_t frameId);

// ---- Page numbers -----------------------------------------------------------------------------------------

// The document's page-number font, style and point size; zeros when its header cannot be locked.
struct PageNumberFont {
  int font = 0, size = 0;
  std::uint16_t style = 0;
};
PageNumberFont pageNumberFont();
// The current page's number, measured into box (twips) as measurePageNumber does, and (x, y), the top
// left of the page-number object `record`, moved to centre the text in the object's box in each
// direction where the box is the larger.
const char* measureCentredPageNumber(const std::uint8_t* record, std::int16_t* box, int& x, int& y);

// ---- Units and rows ---------------------------------------------------------------------------------------

constexpr int twipsToDots(int value, int dpi) {
  return static_cast<int>(static_cast<std::int64_t>(value) * dpi / 1440);
}
constexpr int dotsToTwips(int value, int dpi) {
  return dpi == 0 ? 0 : static_cast<int>(static_cast<std::int64_t>(value) * 1440 / dpi);
}
// Fills count bytes with FFh (white).
void fillWhite(std::uint8_t* address, std::size_t count);

// ---- TIFF rows --------------------------------------------------------------------------------------------
//
// One picture at a time: beginTiffRows, nextTiffRow for each output row, endTiffRows. The picture comes
// from the TIFF file the reader has open (tiffOpen), or from a preloaded bitmap. Angles are 0, 90, 180
// and 270 degrees; mirror bit 0 flips the output left-right for 90 and 270, bit 1 flips the source's
// columns (90, 270) or rows (0); bits 0 and 1 mirror a 0-degree picture like a 180-degree one.

inline constexpr int kTiffMirrorOutput = 0x01;
inline constexpr int kTiffMirrorSource = 0x02;

// rowBytes: bytes per output row; limit: source columns (90, 270) or source rows (0, 180); width:
// output pixels per row (source rows for 90 and 270). A non-zero invert toggle flips the inversion that
// the file's photometric reading asks for. preloaded: a bitmap handle, 0 to read the file.
void beginTiffRows(int angle, int mirror, const TiffContext& context, int rowBytes, int limit, int width,
                   int invertToggle, Handle preloaded);
// Output row n into the one-row bitmap `out` (header and rowBytes bytes, 1 = white): 0, or 1 when a
// source row could not be read or there is no source buffer.
int nextTiffRow(int n, std::uint8_t* out);
void endTiffRows();
// Shows why the picture file at `path` cannot be printed, naming it: its compression or damage when it
// opened as `context`, damage when it did not open (null). The result is 1, the record's failure.
int reportTiffFailure(const std::string& path, const TiffContext* context);

// ---- Glyphs and text --------------------------------------------------------------------------------------

// Whether a glyph of that size in points at that resolution (three times the bytes when emboldened,
// style bit 80h) would not fit the scaler's cache.
bool glyphTooBig(int dpi, std::uint16_t style, int widthPoints, int heightPoints);
// A character set (one bit per code, code c at bit 7 - c % 8 of byte c / 8) that holds only the space
// gains the full stop.
void completeSpaceOnlySet(std::span<std::uint8_t, 32> set);

using TextSelectFont = int (*)(int font, int size, std::uint16_t style, FontMetrics* metrics);
using TextDrawChar = int (*)(int x, int y, int c);
using TextCharWidth = int (*)(int c);

// Draws a zero-terminated text from (x, y), each character advancing x by its width; size 0 keeps the
// font in force. 0 or the first callback failure.
int ssTextDraw(int font, int size, std::uint16_t style, const char* text, int x, int y, TextSelectFont select,
               TextDrawChar draw, TextCharWidth width);
// The text's width (sum of the character widths) and the font's line height; 0.
int ssTextMeasure(int font, int size, std::uint16_t style, const char* text, TextSelectFont select,
                  TextCharWidth width, int* widthOut, int* heightOut);
