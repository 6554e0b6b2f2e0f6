// PCX, PCC and PCH: run-length coded lines of one plane. 1-bit pictures are kept as they are; 2 to 8
// bits per pixel are reduced to black and white by the majority of each pixel's bits. A .PCH file
// stores its bits inverted.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "document/pictures/bitmap.h"
#include "editor/commands/import/import_file.h"
#include "editor/commands/import/picture_blocks.h"
#include "editor/commands/import/raster_readers.h"
#include "foundation/input/cursors.h"

namespace {

constexpr std::uint32_t kDataStart = 128;
constexpr int kHeaderBytes = 68;
constexpr int kCodesPerStep = 500;
constexpr int kLinesPerStep = 20;

bool endsWithPch(std::string_view path) {
  if (path.size() < 3) return false;
  const std::string_view last = path.substr(path.size() - 3);
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  return upper(last[0]) == 'P' && upper(last[1]) == 'C' && upper(last[2]) == 'H';
}

// The run-length decoder. A 1-bit picture is one stream, so a run may go on into the next line; with
// more bits per pixel a run that passes the line's end is cut there.
struct RunDecoder {
  ImportFile& file;
  std::uint8_t invert;
  bool carryRuns;
  int codes = 0;
  int pending = 0;
  std::uint8_t value = 0;

  // Fills one line of `length` bytes; false when the file ended before the line was full.
  bool decodeLine(std::uint8_t* line, int length) {
    int at = 0;
    while (at < length) {
      if (pending == 0) {
        int code = file.readByte();
        if (code < 0) return false;
        if (++codes % kCodesPerStep == 0) stepWaitCursor();
        pending = 1;
        if ((code & 0xC0) == 0xC0) {
          pending = code & 0x3F;
          code = file.readByte();
          if (code < 0) return false;
        }
        value = static_cast<std::uint8_t>(code ^ invert);
      }
      for (; pending > 0 && at < length; --pending) line[at++] = value;
    }
    if (!carryRuns) pending = 0;
    return true;
  }
};

// One bitmap row from a line of several bits per pixel: each output pixel is reduced from its own source
// pixel, the `bitsPerPixel` bits from bit x * bitsPerPixel of the line (the top bit of a byte first); it
// is white when more of them are 1 than 0. (Taking groups of line bytes / row bytes bits instead garbles
// every picture whose width is not a multiple of 8, whose lines carry more pixels' room than the row.)
// The line holds at least `width` pixels.
void reduceLine(const std::uint8_t* line, std::uint8_t* row, int width, int bitsPerPixel) {
  for (int x = 0; x < width; ++x) {
    const long first = static_cast<long>(x) * bitsPerPixel;
    int ones = 0;
    for (long bit = first; bit < first + bitsPerPixel; ++bit) ones += (line[bit / 8] >> (7 - bit % 8)) & 1;
    if (ones * 2 <= bitsPerPixel) row[x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
  }
}

}  // namespace

Handle loadPCX(std::string_view path) {
  const std::uint8_t invert = endsWithPch(path) ? 0xFF : 0x00;
  ImportFile file;
  if (!file.open(path)) return kNoHandle;
  std::uint8_t header[kHeaderBytes] = {};
  const bool wholeHeader = file.readExact(header);
  if (header[0] != 0x0A) return kNoHandle;
  if (!wholeHeader) return refuseDamagedPicture();
  auto word = [&](int at) { return static_cast<int>(header[at] | header[at + 1] << 8); };
  const int bitsPerPixel = header[3], planes = header[65], lineBytes = word(66);
  if (planes > 1) {
    showPictureBox(kPcxMultiPlaneText);
    return kNoHandle;
  }
  int width = static_cast<std::int16_t>(word(8)) - static_cast<std::int16_t>(word(4)) + 1;
  const int height = static_cast<std::int16_t>(word(10)) - static_cast<std::int16_t>(word(6)) + 1;
  // A window without pixels, a pixel size the reader does not take, or lines too short to hold a pixel
  // (or, with several bits per pixel, the whole width) cannot describe a picture: the header is damaged.
  if (width <= 0 || height <= 0 || bitsPerPixel < 1 || bitsPerPixel > 8 || lineBytes == 0 ||
      (bitsPerPixel > 1 && 8L * lineBytes < static_cast<long>(width) * bitsPerPixel))
    return refuseDamagedPicture();
  // A 1-bit line shorter than the header's width gives the picture its own length (less one pixel), so
  // that each row is read from its own line and not sheared across the next.
  if (bitsPerPixel == 1 && lineBytes < bitmapRowBytes(width)) width = lineBytes * 8 - 1;
  const int rowBytes = bitmapRowBytes(width);
  if (static_cast<std::uint32_t>(rowBytes) * static_cast<std::uint32_t>(height) > kImportMaxRowBytes) {
    char text[64];
    std::snprintf(text, sizeof text, kPcxTooLargeFormat, width, height);
    showPictureBox(text);
    return kNoHandle;
  }
  // A file that ends before the image data holds none of the rows.
  if (file.size() <= kDataStart) return refuseDamagedPicture();
  std::uint8_t* bits = nullptr;
  const Handle bitmap = newLockedBitmap(width, height, &bits);
  if (bitmap == kNoHandle) return kNoHandle;
  file.seek(kDataStart);
  std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
  RunDecoder decoder{file, invert, bitsPerPixel == 1};
  // Bits of the last byte beyond the width stay white.
  const std::uint8_t padding = static_cast<std::uint8_t>(0xFF >> (width % 8 == 0 ? 8 : width % 8));
  for (int y = 0; y < height; ++y) {
    std::fill(line.begin(), line.end(), 0xFF);
    const bool whole = decoder.decodeLine(line.data(), lineBytes);
    std::uint8_t* row = bits + static_cast<std::size_t>(y) * rowBytes;
    if (bitsPerPixel == 1) {
      std::copy_n(line.begin(), rowBytes, row);
      row[rowBytes - 1] |= padding;
    } else {
      if ((y + 1) % kLinesPerStep == 0) stepWaitCursor();
      reduceLine(line.data(), row, width, bitsPerPixel);
    }
    if (!whole) break;
  }
  globalUnlock(bitmap);
  return bitmap;
}
