// A raster target for tests: the bits between guard bytes, shown and compared as text rows ('#' for a 1
// bit, '.' for a 0 bit).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "document/pictures/bitmap.h"
#include "print/raster/raster.h"

inline constexpr std::uint8_t kGuardByte = 0x5A;
inline constexpr int kGuardBytes = 32;

struct Canvas {
  int width;
  int height;
  int rowBytes;
  std::uint8_t fill;
  std::vector<std::uint8_t> storage;

  Canvas(int w, int h, std::uint8_t fillByte = 0x00)
      : width(w), height(h), rowBytes((w + 7) / 8), fill(fillByte),
        storage(static_cast<std::size_t>(rowBytes * h + 2 * kGuardBytes), kGuardByte) {
    std::fill(bits(), bits() + rowBytes * h, fill);
    rasterInit(width, height, bits());
  }

  std::uint8_t* bits() { return storage.data() + kGuardBytes; }
  bool pixel(int x, int y) { return (bits()[y * rowBytes + x / 8] >> (7 - x % 8)) & 1; }

  std::vector<std::string> art() {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
      std::string row;
      for (int x = 0; x < width; ++x) row += pixel(x, y) ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }

  // The guard bytes and the spare bits right of the last pixel of each row still hold what they held.
  ::testing::AssertionResult untouchedOutside() {
    for (int i = 0; i < kGuardBytes; ++i) {
      if (storage[i] != kGuardByte || storage[storage.size() - 1 - i] != kGuardByte) {
        return ::testing::AssertionFailure() << "a guard byte was written";
      }
    }
    const int spare = rowBytes * 8 - width;
    if (spare == 0) return ::testing::AssertionSuccess();
    const auto spareMask = static_cast<std::uint8_t>((1u << spare) - 1);
    for (int y = 0; y < height; ++y) {
      if ((bits()[y * rowBytes + rowBytes - 1] & spareMask) != (fill & spareMask)) {
        return ::testing::AssertionFailure() << "spare bits of row " << y << " were written";
      }
    }
    return ::testing::AssertionSuccess();
  }
};

inline std::string joinRows(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// A one-bit bitmap block from text rows ('#' a 1 bit); the spare bits of each row are set to `spare`.
inline std::vector<std::uint8_t> makeBitmap(const std::vector<std::string>& rows, bool spare = false) {
  const int width = static_cast<int>(rows.at(0).size());
  const int height = static_cast<int>(rows.size());
  std::vector<std::uint8_t> block(bitmapBlockSize(width, height), spare ? 0xFF : 0x00);
  setBitmapSize(block.data(), width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitmapRow(block.data(), y);
    for (int x = 0; x < width; ++x) {
      const auto mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
      row[x / 8] = static_cast<std::uint8_t>(rows[y][x] == '#' ? row[x / 8] | mask : row[x / 8] & ~mask);
    }
  }
  return block;
}
