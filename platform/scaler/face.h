// One opened face: its PC character table, widths from design units, pair values, and glyph rendering.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scaler/font_library.h"

namespace scaler {

struct FtLibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FtFaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FtLibrary = std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter>;
using FtFace = std::unique_ptr<FT_FaceRec_, FtFaceDeleter>;

// Design units to the kit's unit (the width at 250 points in 1/2540 inch), rounded half away from 0.
std::int32_t kitUnits(std::int64_t designUnits, int unitsPerEm);

struct Face {
  // Null while the face is measured from the font cache alone: opened when a glyph is first rendered.
  FtFace face;
  std::array<FT_UInt, 256> glyphs{};         // glyph index per PC character, 0 = none; with face
  std::array<std::uint16_t, 256> widths{};   // kit units
  // The cached pair values (FaceMetrics::pairs) when the face is measured from the font cache.
  bool cachedPairs = false;
  std::vector<std::uint32_t> pairs;
  // The size last set on the face, so that it is set again only when it changes.
  FT_F26Dot6 sizeWidth = 0;
  FT_F26Dot6 sizeHeight = 0;
  FT_UInt sizeXdpi = 0;
  FT_UInt sizeYdpi = 0;
};

// Opens the font file, attaches the metrics file when there is one, and builds the character and
// width tables. Returns "" or what went wrong; a metrics file that cannot be attached is reported in
// `warning` and leaves the face without pair values.
std::string openFace(FT_Library library, const FaceFiles& files, Face& face, std::string& warning);

// Opens the font file for rendering only, and builds the character table: for a face whose widths
// and pair values came from the font cache. Returns "" or what went wrong.
std::string openOutlines(FT_Library library, const std::string& fontFile, Face& face);

// The pair value in kit units; 0 when the face lists no such pair.
std::int16_t pairValue(const Face& face, std::uint8_t first, std::uint8_t second);

// How a selection renders: the size in 26.6 points at whole dots per inch, the outline transform in
// device pixels, and the emboldening in 26.6 pixels.
struct RenderParams {
  FT_F26Dot6 charWidth = 0;
  FT_F26Dot6 charHeight = 0;
  FT_UInt xdpi = 0;
  FT_UInt ydpi = 0;
  FT_Matrix matrix{0x10000, 0, 0, 0x10000};
  bool transformed = false;
  FT_Pos boldX = 0;
  FT_Pos boldY = 0;
};

// Renders PC character c into a glyph record (the layout of kit.h). Returns a CgResult.
int renderGlyph(Face& face, const RenderParams& params, std::uint8_t c, std::uint32_t rasterLimit,
                std::vector<std::uint8_t>& record);

}  // namespace scaler
