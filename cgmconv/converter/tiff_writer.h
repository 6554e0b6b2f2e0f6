// The converter's TIFF output: a little-endian bilevel file with a fixed 186-byte header, one PackBits
// strip per band, and the strip tables after the last strip when there is more than one strip. The
// header is written first with empty strip entries and again when the last band is done.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

namespace mfconv {

inline constexpr int kTiffHeaderSize = 186;

struct ConverterTiff {
  std::uint32_t imageWidth = 0;
  std::uint32_t imageLength = 0;
  std::uint32_t rowsPerStrip = 0;
  std::uint32_t xResolution = 300;
  std::uint32_t yResolution = 300;
  std::uint16_t resolutionUnit = 1;
  std::uint32_t stripCount = 0;        // 0 until the file is finished
  std::uint32_t stripOffsetsValue = 0;  // the table's offset, or the one strip's offset
  std::uint32_t stripCountsValue = 0;   // the table's offset, or the one strip's byte count
  std::vector<std::uint32_t> stripOffsets;
  std::vector<std::uint32_t> stripByteCounts;
};

extern ConverterTiff gTiff;

std::array<std::uint8_t, kTiffHeaderSize> tiffHeaderBytes(const ConverterTiff& tiff);

// Each returns false when the output stream failed.
bool writeTiffHeader(std::FILE* out);
bool writeStripTable(std::FILE* out, std::span<const std::uint32_t> table);
// Appends one PackBits-compressed row to `out`; the bytes written.
std::size_t packBitsWriteRow(std::FILE* out, std::span<const std::uint8_t> row);
// The PackBits form of one row.
std::vector<std::uint8_t> packBitsRow(std::span<const std::uint8_t> row);
// Gathers raster column `column` of the band, top row first, into a packed row of `rows` pixels.
void extractColumn(int column, int rows, std::span<std::uint8_t> out);
// Writes the strip tables (more than one strip) or the single strip's entries, then the header again at
// offset 0. False when the output failed.
bool finishTiff(std::FILE* out);

}  // namespace mfconv
