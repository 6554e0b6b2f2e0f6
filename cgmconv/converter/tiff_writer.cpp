// TIFF header, strips and the PackBits rows of the converter.
#include "cgmconv/converter/tiff_writer.h"

#include <algorithm>

#include "cgmconv/converter/state.h"

namespace mfconv {

ConverterTiff gTiff;

namespace {

void put16(std::span<std::uint8_t> at, std::size_t offset, std::uint16_t v) {
  at[offset] = static_cast<std::uint8_t>(v);
  at[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::span<std::uint8_t> at, std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kRational = 5;

}  // namespace

std::array<std::uint8_t, kTiffHeaderSize> tiffHeaderBytes(const ConverterTiff& tiff) {
  std::array<std::uint8_t, kTiffHeaderSize> bytes{};
  bytes[0] = 'I';
  bytes[1] = 'I';
  put16(bytes, 2, 42);
  put32(bytes, 4, 8);
  put16(bytes, 8, 13);
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
  };
  const Entry entries[13] = {
      {255, kShort, 1, 1},
      {256, kLong, 1, tiff.imageWidth},
      {257, kLong, 1, tiff.imageLength},
      {258, kShort, 1, 1},
      {259, kShort, 1, 32773},
      {262, kShort, 1, 1},
      {273, kLong, tiff.stripCount, tiff.stripOffsetsValue},
      {277, kShort, 1, 1},
      {278, kLong, 1, tiff.rowsPerStrip},
      {279, kLong, tiff.stripCount, tiff.stripCountsValue},
      {282, kRational, 1, 170},
      {283, kRational, 1, 178},
      {296, kShort, 1, tiff.resolutionUnit},
  };
  std::size_t at = 10;
  for (const Entry& e : entries) {
    put16(bytes, at, e.tag);
    put16(bytes, at + 2, e.type);
    put32(bytes, at + 4, e.count);
    put32(bytes, at + 8, e.value);
    at += 12;
  }
  put32(bytes, 166, 0);
  put32(bytes, 170, tiff.xResolution);
  put32(bytes, 174, 1);
  put32(bytes, 178, tiff.yResolution);
  put32(bytes, 182, 1);
  return bytes;
}

bool writeTiffHeader(std::FILE* out) {
  const auto bytes = tiffHeaderBytes(gTiff);
  return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

bool writeStripTable(std::FILE* out, std::span<const std::uint32_t> table) {
  for (std::uint32_t v : table) {
    std::uint8_t b[4];
    put32(b, 0, v);
    if (std::fwrite(b, 1, 4, out) != 4) return false;
  }
  return true;
}

std::vector<std::uint8_t> packBitsRow(std::span<const std::uint8_t> row) {
  std::vector<std::uint8_t> out;
  const std::size_t n = row.size();
  std::size_t i = 0;
  while (n - i > 1) {
    const std::uint8_t b = row[i];
    if (row[i + 1] == b) {
      std::size_t count = 2;
      while (i + count < n && count < 128 && row[i + count] == b) ++count;
      out.push_back(static_cast<std::uint8_t>(1 - static_cast<int>(count)));
      out.push_back(b);
      i += count;
      continue;
    }
    std::size_t count = 2;
    while (i + count < n && count < 128) {
      // Three equal bytes ahead start a run: give the last byte taken back.
      if (i + count + 1 < n && row[i + count - 1] == row[i + count] && row[i + count] == row[i + count + 1]) {
        --count;
        break;
      }
      ++count;
    }
    out.push_back(static_cast<std::uint8_t>(count - 1));
    out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(i), row.begin() + static_cast<std::ptrdiff_t>(i + count));
    i += count;
  }
  if (n - i == 1) {
    out.push_back(0);
    out.push_back(row[i]);
  }
  return out;
}

std::size_t packBitsWriteRow(std::FILE* out, std::span<const std::uint8_t> row) {
  const std::vector<std::uint8_t> packed = packBitsRow(row);
  return std::fwrite(packed.data(), 1, packed.size(), out);
}

void extractColumn(int column, int rows, std::span<std::uint8_t> out) {
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  const std::size_t byte = static_cast<std::size_t>(column / 8);
  const int bit = 7 - column % 8;
  for (int r = 0; r < rows; ++r) {
    const std::uint8_t pixel = (gImage[static_cast<std::size_t>(r) * static_cast<std::size_t>(gBand.bytesPerRow) + byte] >> bit) & 1;
    if (pixel) out[static_cast<std::size_t>(r / 8)] |= static_cast<std::uint8_t>(0x80 >> (r % 8));
  }
}

bool finishTiff(std::FILE* out) {
  const std::uint32_t strips = static_cast<std::uint32_t>(gTiff.stripOffsets.size());
  gTiff.stripCount = strips;
  if (strips == 1) {
    gTiff.stripOffsetsValue = gTiff.stripOffsets[0];
    gTiff.stripCountsValue = gTiff.stripByteCounts[0];
  } else {
    if (std::fseek(out, 0, SEEK_END) != 0) return false;
    gTiff.stripOffsetsValue = static_cast<std::uint32_t>(std::ftell(out));
    if (!writeStripTable(out, gTiff.stripOffsets)) return false;
    gTiff.stripCountsValue = static_cast<std::uint32_t>(std::ftell(out));
    if (!writeStripTable(out, gTiff.stripByteCounts)) return false;
  }
  if (std::fseek(out, 0, SEEK_SET) != 0) return false;
  if (!writeTiffHeader(out)) return false;
  return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace mfconv
