#include "platform/scaler/face.h"

#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <limits>

#include "platform/charset/cp437.h"
#include "platform/scaler/kit.h"

namespace scaler {
namespace {

constexpr std::int64_t kUnitsPer250Points = 250 * 2540;  // per 72 points of design size

void putWord(std::vector<std::uint8_t>& record, int offset, std::uint16_t value) {
  record[offset] = static_cast<std::uint8_t>(value);
  record[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::vector<std::uint8_t> emptyRecord() { return std::vector<std::uint8_t>(kGlyphRows, 0); }

}  // namespace

std::int32_t kitUnits(std::int64_t designUnits, int unitsPerEm) {
  const std::int64_t numerator = designUnits * kUnitsPer250Points;
  const std::int64_t denominator = 72 * std::int64_t{unitsPerEm};
  const std::int64_t half = denominator / 2;
  return static_cast<std::int32_t>(numerator >= 0 ? (numerator + half) / denominator
                                                  : (numerator - half) / denominator);
}

std::string openOutlines(FT_Library library, const std::string& fontFile, Face& face) {
  FT_Face raw = nullptr;
  if (FT_New_Face(library, fontFile.c_str(), 0, &raw) != 0) return "cannot open " + fontFile;
  face.face.reset(raw);
  if (!FT_IS_SCALABLE(raw)) return fontFile + " is not a scalable face";
  if (FT_Select_Charmap(raw, FT_ENCODING_UNICODE) != 0) return fontFile + " has no Unicode map";
  for (int c = 0; c < 256; ++c) {
    // Codes below 20h are control characters in running text: no glyph.
    const char32_t u = c < 0x20 ? 0 : charset::cp437ToUnicode(static_cast<std::uint8_t>(c));
    face.glyphs[c] = u == 0 ? 0 : FT_Get_Char_Index(raw, u);
  }
  return {};
}

std::string openFace(FT_Library library, const FaceFiles& files, Face& face, std::string& warning) {
  if (std::string error = openOutlines(library, files.fontFile, face); !error.empty()) return error;
  FT_Face raw = face.face.get();
  if (!files.metricsFile.empty() && FT_Attach_File(raw, files.metricsFile.c_str()) != 0) {
    warning = "cannot attach " + files.metricsFile + ": no pair kerning";
  }
  for (int c = 0; c < 256; ++c) {
    FT_Fixed advance = 0;
    if (face.glyphs[c] != 0 && FT_Get_Advance(raw, face.glyphs[c], FT_LOAD_NO_SCALE, &advance) == 0) {
      face.widths[c] = static_cast<std::uint16_t>(
          std::clamp<std::int32_t>(kitUnits(advance, raw->units_per_EM), 0, 0xFFFF));
    }
  }
  return {};
}

std::int16_t pairValue(const Face& face, std::uint8_t first, std::uint8_t second) {
  if (face.cachedPairs) {
    const std::uint32_t key = std::uint32_t{first} << 24 | std::uint32_t{second} << 16;
    const auto found = std::lower_bound(face.pairs.begin(), face.pairs.end(), key);
    if (found == face.pairs.end() || (*found >> 16) != (key >> 16)) return 0;
    return static_cast<std::int16_t>(*found & 0xFFFF);
  }
  const FT_UInt left = face.glyphs[first];
  const FT_UInt right = face.glyphs[second];
  FT_Vector kern{0, 0};
  if (left == 0 || right == 0 || !FT_HAS_KERNING(face.face.get())) return 0;
  if (FT_Get_Kerning(face.face.get(), left, right, FT_KERNING_UNSCALED, &kern) != 0) return 0;
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(
      kitUnits(kern.x, face.face->units_per_EM), std::numeric_limits<std::int16_t>::min(),
      std::numeric_limits<std::int16_t>::max()));
}

int renderGlyph(Face& face, const RenderParams& params, std::uint8_t c, std::uint32_t rasterLimit,
                std::vector<std::uint8_t>& record) {
  const FT_UInt index = face.glyphs[c];
  if (index == 0) {
    record = emptyRecord();
    return kCgOk;
  }
  FT_Face ft = face.face.get();
  if (face.sizeWidth != params.charWidth || face.sizeHeight != params.charHeight ||
      face.sizeXdpi != params.xdpi || face.sizeYdpi != params.ydpi) {
    face.sizeWidth = 0;
    if (FT_Set_Char_Size(ft, params.charWidth, params.charHeight, params.xdpi, params.ydpi) != 0) {
      return kCgBadSize;
    }
    face.sizeWidth = params.charWidth;
    face.sizeHeight = params.charHeight;
    face.sizeXdpi = params.xdpi;
    face.sizeYdpi = params.ydpi;
  }
  // Hinting fits stems to the pixel grid; under shear or rotation there is no grid to fit to.
  const FT_Int32 load = FT_LOAD_NO_BITMAP | (params.transformed ? FT_LOAD_NO_HINTING : FT_LOAD_TARGET_MONO);
  if (FT_Load_Glyph(ft, index, load) != 0 || ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    return kCgRenderFailed;
  }
  FT_Outline* outline = &ft->glyph->outline;
  if ((params.boldX != 0 || params.boldY != 0) &&
      FT_Outline_EmboldenXY(outline, params.boldX, params.boldY) != 0) {
    return kCgRenderFailed;
  }
  if (params.transformed) FT_Outline_Transform(outline, &params.matrix);

  // Refuse before rendering what cannot fit: the rendered box is at most a pixel smaller on each side
  // than the outline's box rounded outwards.
  FT_BBox box;
  FT_Outline_Get_CBox(outline, &box);
  const std::int64_t wideAtLeast = std::max<std::int64_t>(0, (((box.xMax + 63) >> 6) - (box.xMin >> 6)) - 2);
  const std::int64_t tallAtLeast = std::max<std::int64_t>(0, (((box.yMax + 63) >> 6) - (box.yMin >> 6)) - 2);
  if ((wideAtLeast + 7) / 8 * tallAtLeast > rasterLimit) return kCgGlyphTooLarge;

  if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO) != 0) return kCgRenderFailed;
  const FT_Bitmap& bitmap = ft->glyph->bitmap;
  if (bitmap.rows == 0 || bitmap.width == 0) {
    record = emptyRecord();
    return kCgOk;
  }
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.pitch <= 0) return kCgRenderFailed;
  const std::uint32_t rowBytes = (bitmap.width + 7) / 8;
  const std::int64_t left = std::int64_t{ft->glyph->bitmap_left} * 16;
  const std::int64_t top = std::int64_t{ft->glyph->bitmap_top} * 16;
  constexpr std::int64_t kMin = std::numeric_limits<std::int16_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int16_t>::max();
  if (std::uint64_t{rowBytes} * bitmap.rows > rasterLimit || bitmap.width > 0xFFFF || bitmap.rows > 0xFFFF ||
      left < kMin || left > kMax || top < kMin || top > kMax) {
    return kCgGlyphTooLarge;
  }

  record.assign(kGlyphRows + std::size_t{rowBytes} * bitmap.rows, 0);
  putWord(record, kGlyphBytesPerRow, static_cast<std::uint16_t>(rowBytes));
  putWord(record, kGlyphRowCount, static_cast<std::uint16_t>(bitmap.rows));
  putWord(record, kGlyphOriginX, static_cast<std::uint16_t>(left));
  putWord(record, kGlyphOriginY, static_cast<std::uint16_t>(top));
  putWord(record, kGlyphImage, static_cast<std::uint16_t>(bitmap.width));
  putWord(record, kGlyphImage + 2, static_cast<std::uint16_t>(bitmap.rows));
  const std::uint8_t lastMask = static_cast<std::uint8_t>(0xFF00 >> (((bitmap.width - 1) & 7) + 1));
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const std::uint8_t* from = bitmap.buffer + std::size_t{row} * bitmap.pitch;
    std::uint8_t* to = record.data() + kGlyphRows + std::size_t{row} * rowBytes;
    std::copy(from, from + rowBytes, to);
    to[rowBytes - 1] &= lastMask;
  }
  return kCgOk;
}

}  // namespace scaler
