// TIFF files the tools cannot write, built from their published layouts: compression 2 and text-art
// images. Shared by the reader's tests and its fuzz target.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "document/pictures/tiff_reader.h"
#include "tests/pictures/picture_fixture.h"

namespace pictest {

// TIFF bytes in either byte order (little-endian unless `big`), for the files the tools cannot write.
struct TiffBytes {
  std::string bytes;
  bool big = false;
  void u16(std::uint32_t v) {
    const char low = static_cast<char>(v), high = static_cast<char>(v >> 8);
    bytes += big ? high : low;
    bytes += big ? low : high;
  }
  void u32(std::uint32_t v) { big ? (u16(v >> 16), u16(v)) : (u16(v), u16(v >> 16)); }
  // A SHORT value lies in the first two bytes of the field.
  void entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    u16(tag), u16(type), u32(count);
    if (type == 3 && count == 1)
      u16(value), u16(0);
    else
      u32(value);
  }
};

// Rows in the modified Huffman code (compression 2), written with the reader's code tables: every row
// starts on a byte boundary, runs alternate from white.
inline std::string huffmanRows(const Picture& p) {
  std::string out;
  auto code = [](std::span<const HuffmanCode> codes, int run) -> std::string {
    for (const auto& c : codes)
      if (c.run == run) return c.bits;
    for (const auto& c : extendedMakeUpCodes())
      if (c.run == run) return c.bits;
    return "";
  };
  for (const auto& row : p.pixels) {
    std::string bits;
    bool black = false;
    for (int x = 0; x < p.width || !black;) {
      int run = 0;
      while (x + run < p.width && row[x + run] == black) ++run;
      const auto codes = black ? blackRunCodes() : whiteRunCodes();
      int left = run;
      while (left >= 64) {
        const int makeUp = std::min(left / 64 * 64, 2560);
        bits += code(codes, makeUp);
        left -= makeUp;
      }
      bits += code(codes, left);
      x += run;
      black = !black;
      if (x >= p.width) break;
    }
    while (bits.size() % 8) bits += '0';
    for (std::size_t i = 0; i < bits.size(); i += 8) out += static_cast<char>(std::stoi(bits.substr(i, 8), nullptr, 2));
  }
  return out;
}

// A one-strip TIFF of the given compression and photometric reading around `data`.
inline std::string tiffAround(const Picture& p, std::uint16_t compression, std::uint16_t photometric,
                              const std::string& data, bool big = false, std::uint16_t fillOrder = 0) {
  TiffBytes t;
  t.big = big;
  t.bytes = big ? "MM" : "II";
  t.u16(42);
  t.u32(8);
  const std::uint16_t entries = fillOrder != 0 ? 9 : 8;
  t.u16(entries);
  const std::uint32_t dataAt = 8 + 2 + entries * 12 + 4;
  t.entry(256, 3, 1, p.width);
  t.entry(257, 3, 1, p.height);
  t.entry(258, 3, 1, 1);
  t.entry(259, 3, 1, compression);
  t.entry(262, 3, 1, photometric);
  if (fillOrder != 0) t.entry(266, 3, 1, fillOrder);
  t.entry(273, 4, 1, dataAt);
  t.entry(278, 4, 1, p.height);
  t.entry(279, 4, 1, static_cast<std::uint32_t>(data.size()));
  t.u32(0);
  return t.bytes + data;
}

// A text-art image as its writer lays it out: "II", one directory of 15 entries at 8, the two private
// tags last, PackBits strips, then the objects block and the preview block.
inline std::string textArtImage(const Picture& image, const std::vector<std::uint8_t>& preview, bool withObjects) {
  const int rowBytes = (image.width + 7) / 8;
  std::string strips[2];
  const int rows = image.height / 2 + 1;
  const int perStrip = rows + 8 - rows % 8;
  const auto block = pictest::toBitmap(image);
  for (int y = 0; y < image.height; ++y) {
    std::string& s = strips[y < perStrip ? 0 : 1];
    s += static_cast<char>(rowBytes - 1);  // one literal run: rows below 129 bytes
    s.append(reinterpret_cast<const char*>(bitmapRow(block.data(), y)), rowBytes);
  }
  const std::string objects = std::string("\1\0\4\0abcd", 8);
  const int entries = withObjects ? 15 : 14;
  const std::uint32_t stripsAt = 210;
  const std::uint32_t objectsAt = stripsAt + 16 + static_cast<std::uint32_t>(strips[0].size() + strips[1].size());
  const std::uint32_t previewAt = objectsAt + static_cast<std::uint32_t>(objects.size());
  TiffBytes t;
  t.bytes = "II";
  t.u16(42);
  t.u32(8);
  t.u16(entries);
  t.entry(254, 3, 1, 0);
  t.entry(256, 4, 1, image.width);
  t.entry(257, 4, 1, image.height);
  t.entry(258, 3, 1, 1);
  t.entry(259, 3, 1, kTiffPackBits);
  t.entry(262, 3, 1, 1);
  t.entry(273, 4, 2, 210);
  t.entry(277, 3, 1, 1);
  t.entry(278, 4, 1, perStrip);
  t.entry(279, 4, 2, 218);
  t.entry(282, 5, 1, 194);
  t.entry(283, 5, 1, 202);
  t.entry(296, 3, 1, 2);
  t.entry(kTagIkiPreview, 1, static_cast<std::uint32_t>(preview.size()), previewAt);
  if (withObjects) t.entry(kTagIkiObjects, 1, static_cast<std::uint32_t>(objects.size()), objectsAt);
  t.u32(0);
  t.bytes.resize(194, '\0');
  t.u32(300), t.u32(1), t.u32(300), t.u32(1);
  t.u32(stripsAt + 16), t.u32(stripsAt + 16 + static_cast<std::uint32_t>(strips[0].size()));
  t.u32(static_cast<std::uint32_t>(strips[0].size())), t.u32(static_cast<std::uint32_t>(strips[1].size()));
  return t.bytes + strips[0] + strips[1] + objects + std::string(preview.begin(), preview.end());
}

}  // namespace pictest
