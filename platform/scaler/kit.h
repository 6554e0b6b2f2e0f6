// The scalable-font kit: outline typefaces measured and rendered for the font layer, over FreeType.
//
// Start-up runs once, in this order: CGIFinit, CGIFconfig, CGIFfund for pools 1 and 0, CGIFenter. Then
// CGIFfont selects a font by its FontContext, and CGIFwidth, CGIFkern and CGIFchar answer for the
// selected font. Every call returns 0 or one of the CgResult codes.
//
// What the kit keeps true:
//  1. Widths and pair values come from the faces' design units, never from pixels: they are the same
//     at every resolution and at every point size, so screen and print break lines alike. Their unit is
//     the width at 250 points in 1/2540 inch, rounded to the nearest unit; the font layer turns it
//     into twips at size s as raw x s x 1440 / 250 / 2540.
//  2. A glyph image is rendered at the context's resolution, point size, set size, shear, rotation and
//     emboldening; its bytes never exceed the raster buffer size given to CGIFconfig.
//  3. Rendered glyphs are kept in a least-recently-used cache keyed by the whole selection and the
//     character; the images it holds never add up to more than the cache pool's size.
//  4. A failed CGIFfont leaves no font selected: what follows fails with kNoFont instead of answering
//     for the previous font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace scaler {

// Plain values, so that callers can print them as the kit's return codes.
enum CgResult : int {
  kCgOk = 0,
  kCgCallOrder = 1,      // a call out of the start-up order, or before CGIFinit
  kCgBadConfig = 2,      // the configuration record has no raster buffer size
  kCgBadPool = 3,        // CGIFfund with a pool other than 0 (cache) and 1 (work buffer)
  kCgNoLibrary = 4,      // the font library index is in neither folder, or cannot be read
  kCgBadLibrary = 5,     // the font library index is malformed (the log names the line)
  kCgEngineFailed = 6,   // FreeType or fontconfig could not be started
  kCgUnknownFont = 7,    // the font id is not in the index, or neither its face nor its regular face
                         // is installed
  kCgBadSize = 8,        // point or set size 0, or beyond what can be rendered
  kCgBadResolution = 9,  // x or y resolution outside 1..10000 dots per inch
  kCgBadTransform = 10,  // a shear of 90 degrees or more, or a zero rotation vector
  kCgNoFont = 11,        // no font selected
  kCgBadArgument = 12,   // a character code above 255, an empty or overlong range, a null pointer
  kCgGlyphTooLarge = 13, // the glyph's image does not fit the raster buffer
  kCgRenderFailed = 14,  // the face could not load or render the glyph
};

// A 16.16 vector: shear (sine, cosine of the slant) and rotation (cosine, sine of the angle).
struct Fixed2 {
  std::int32_t x;
  std::int32_t y;
};

// The font request, 48 bytes, fields in the kit's order.
struct FontContext {
  std::uint32_t font_id;     // 90000 + typeface
  std::uint16_t point_size;  // 1/8 point
  std::uint16_t set_size;    // 1/8 point: the width the characters are set at
  Fixed2 shear;              // (0, 0x10000) upright; (0x2C74, 0xFC1C) is a 10-degree slant
  Fixed2 rotate;             // (0x10000, 0) upright; counter-clockwise
  std::uint32_t xres;        // dots per metre (dpi x 39375 / 1000)
  std::uint32_t yres;
  std::uint32_t xspot;       // spot size, 16.16; recorded only
  std::uint32_t yspot;
  std::uint16_t xbold;       // emboldening: the outline grows by xbold / 5000 em to the right
  std::uint16_t ybold;       // and by ybold / 5000 em upwards, keeping its left edge, its baseline
                             // and its advance (200: a bold weight)
  std::uint16_t ssnum;       // symbol set; recorded only (characters are always the PC set)
  std::uint16_t format;      // recorded only
};
static_assert(sizeof(FontContext) == 48);

// The configuration record of CGIFconfig.
struct CgConfig {
  std::uint16_t mode = 0;       // 500 in print mode, 100 on screen; recorded only
  std::uint16_t option = 0;     // recorded only
  void* rasterBuffer = nullptr; // recorded only: the kit renders into its own memory
  std::uint32_t rasterSize = 0; // bounds the bytes of one glyph image
  std::uint16_t count = 0;      // recorded only
  std::string programFolder;    // host folders; the font library index (FONTLIB.LST) is looked
  std::string libraryFolder;    // for in the library folder first, then in the program folder
};

inline constexpr const char* kFontLibraryName = "FONTLIB.LST";

int CGIFinit();
int CGIFconfig(const CgConfig& config);
// Pool 0 is the glyph cache, pool 1 the work buffer; only their sizes matter here.
int CGIFfund(std::uint16_t pool, void* buffer, std::uint32_t size);
// Reads the font library index and starts the engine.
int CGIFenter();
int CGIFfont(const FontContext& context);
// Widths of the characters first .. first + widths.size() - 1 (at most 255) in the kit's unit; a
// character the face lacks has width 0.
int CGIFwidth(std::uint16_t first, std::span<std::uint16_t> widths);
// The pair value of two characters in the same unit (negative brings them closer); 0 for a pair the
// face does not list.
int CGIFkern(std::uint16_t first, std::uint16_t second, std::int16_t* value);
// Renders character c of the selected font and points *glyph at its record (layout below). The
// record stays valid until the next CGIFchar, CGIFinit or CGIFenter. `reserved` must be 0. A character
// the face lacks gives an empty image.
int CGIFchar(std::uint16_t c, const std::uint8_t** glyph, std::uint16_t reserved);

// The glyph record: little-endian 16-bit words at these offsets.
inline constexpr int kGlyphBytesPerRow = 16;  // (width + 7) / 8
inline constexpr int kGlyphRowCount = 18;     // = image height
inline constexpr int kGlyphOriginX = 28;      // signed, 1/16 pixel: pen to the image's left edge
inline constexpr int kGlyphOriginY = 30;      // signed, 1/16 pixel: baseline up to the image's top
inline constexpr int kGlyphImage = 34;        // image: width in pixels, height in rows, then the rows
inline constexpr int kGlyphRows = 38;         // rows of (width + 7) / 8 bytes, leftmost pixel in the
                                              // high bit, 1 = ink
inline std::uint16_t glyphWord(const std::uint8_t* record, int offset) {
  return static_cast<std::uint16_t>(record[offset] | record[offset + 1] << 8);
}

// Where the kit's log lines go (fallbacks to a regular face, index faults, faces not installed).
// The default writes them to standard error.
using LogSink = void (*)(std::string_view line);
void setLogSink(LogSink sink);

// The files a font id resolved to at CGIFenter; both "" when the id is not in the index or not
// installed. For diagnostics and the tests.
struct ResolvedFace {
  std::string fontFile;
  std::string metricsFile;
};
ResolvedFace resolvedFace(std::uint32_t fontId);

struct CacheStats {
  std::size_t entries = 0;
  std::size_t bytes = 0;  // image records held
  std::size_t hits = 0;
  std::size_t misses = 0;
};
CacheStats glyphCacheStats();

}  // namespace scaler
