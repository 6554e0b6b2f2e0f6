// ART, MacPaint and the row-indexed raster format of type 9.
#include <vector>

#include "document/pictures/bitmap.h"
#include "editor/commands/import/import_file.h"
#include "editor/commands/import/picture_blocks.h"
#include "editor/commands/import/raster_readers.h"

namespace {

constexpr std::uint32_t kArtHeader = 8;
constexpr int kMaxWidth = 32767;

constexpr int kMacWidth = 576, kMacHeight = 720;
constexpr std::uint32_t kMacRowBytes = kMacWidth / 8 * kMacHeight;  // 51840
constexpr std::uint32_t kMacDataStart = 512, kMacBinaryDataStart = 640;

constexpr std::uint32_t kIndexedHeader = 32;

// Type 9 codes of one row: n (1..255) and n literal bytes, or 0, count and value. Stops at the row's
// end, at the end of the row's `length` bytes of codes, or at the end of the file (false).
bool decodeIndexedRow(ImportFile& file, std::uint8_t* row, int rowBytes, std::uint32_t length) {
  const std::uint32_t end = file.position() + length;
  int at = 0;
  while (at < rowBytes && file.position() < end) {
    const int code = file.readByte();
    if (code < 0) return false;
    if (code != 0) {
      for (int i = 0; i < code; ++i) {
        const int value = file.readByte();
        if (value < 0) return false;
        if (at < rowBytes) row[at++] = static_cast<std::uint8_t>(value);
      }
      continue;
    }
    const int count = file.readByte();
    const int value = file.readByte();
    if (value < 0) return false;
    for (int i = 0; i < count && at < rowBytes; ++i) row[at++] = static_cast<std::uint8_t>(value);
  }
  return true;
}

}  // namespace

Handle loadART(std::string_view path) {
  ImportFile file;
  if (!file.open(path)) return kNoHandle;
  if (file.size() < kArtHeader) return refuseDamagedPicture();
  std::int32_t words[4];
  for (auto& word : words) word = file.readU16();
  const int height = words[3] - words[2];
  const std::uint32_t dataLength = file.size() - kArtHeader;
  // A height of no rows, more data than the format's 16-bit length (and the bitmap) holds, fewer bytes
  // than rows, or rows wider than a bitmap can be: the header and the file describe no picture.
  if (height <= 0 || dataLength > kImportMaxRowBytes) return refuseDamagedPicture();
  const int rowBytes = static_cast<int>(dataLength / static_cast<std::uint32_t>(height));
  if (rowBytes == 0 || rowBytes * 8 > kMaxWidth) return refuseDamagedPicture();
  std::uint8_t* bits = nullptr;
  const Handle bitmap = newLockedBitmap(rowBytes * 8, height, &bits);
  if (bitmap == kNoHandle) return kNoHandle;
  file.read({bits, static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height)});
  globalUnlock(bitmap);
  return bitmap;
}

Handle loadMacPaint(std::string_view path) {
  ImportFile file;
  if (!file.open(path)) return kNoHandle;
  std::uint8_t* bits = nullptr;
  const Handle bitmap = newLockedBitmap(kMacWidth, kMacHeight, &bits);
  if (bitmap == kNoHandle) {
    reportPictureMemory();
    return kNoHandle;
  }
  file.readByte();
  const int second = file.readByte();
  // A file that ends before (or at) the start of the rows is damaged.
  if (second < 0 || !file.seek(second != 0 ? kMacBinaryDataStart : kMacDataStart) || file.atEnd()) {
    globalUnlock(bitmap);
    globalFree(bitmap);
    return refuseDamagedPicture();
  }
  std::uint32_t at = 0;
  while (at < kMacRowBytes) {
    const int flag = file.readByte();
    if (flag < 0) break;
    if (flag < 0x80) {
      for (int i = 0; i <= flag && at < kMacRowBytes; ++i) {
        const int value = file.readByte();
        if (value < 0) break;
        bits[at++] = static_cast<std::uint8_t>(~value);
      }
      continue;
    }
    const int value = file.readByte();
    if (value < 0) break;
    for (int i = 0; i < 257 - flag && at < kMacRowBytes; ++i) bits[at++] = static_cast<std::uint8_t>(~value);
  }
  globalUnlock(bitmap);
  return bitmap;
}

Handle loadIndexedRaster(std::string_view path) {
  ImportFile file;
  if (!file.open(path)) return kNoHandle;
  std::uint8_t header[kIndexedHeader];
  if (!file.readExact(header)) return refuseDamagedPicture();
  const int width = static_cast<std::int16_t>(header[16] | header[17] << 8);
  const int height = static_cast<std::int16_t>(header[18] | header[19] << 8);
  if (width <= 0 || height <= 0) return refuseDamagedPicture();
  const int rowBytes = bitmapRowBytes(width);
  if (static_cast<std::uint32_t>(rowBytes) * static_cast<std::uint32_t>(height) > kImportMaxRowBytes) {
    showPictureMessage(kMessageRasterTooLarge.id);
    return kNoHandle;
  }
  // The rows follow the table of row lengths: a file that ends within the table holds none of them.
  std::vector<std::uint8_t> lengths(2 * static_cast<std::size_t>(height));
  if (!file.readExact(lengths)) return refuseDamagedPicture();
  std::uint8_t* bits = nullptr;
  const Handle bitmap = newLockedBitmap(width, height, &bits);
  if (bitmap == kNoHandle) return kNoHandle;
  std::uint32_t offset = kIndexedHeader + static_cast<std::uint32_t>(lengths.size());
  int rowsRead = 0;
  bool anyData = false;  // a row's codes were read from the file
  for (; rowsRead < height; ++rowsRead) {
    const auto length = static_cast<std::uint32_t>(lengths[2 * rowsRead] | lengths[2 * rowsRead + 1] << 8);
    if (length == 0) continue;
    if (offset >= file.size() || !file.seek(offset)) break;
    anyData = true;
    std::uint8_t* row = bits + static_cast<std::size_t>(rowsRead) * rowBytes;
    const bool whole = decodeIndexedRow(file, row, rowBytes, length);
    offset += length;
    if (!whole) {
      ++rowsRead;
      break;
    }
  }
  globalUnlock(bitmap);
  if (rowsRead == height) return bitmap;
  // A file that ends before its first row of data is damaged, whatever white rows come before it.
  if (!anyData) {
    globalFree(bitmap);
    return refuseDamagedPicture();
  }
  if (globalReAlloc(bitmap, bitmapBlockSize(width, rowsRead)) != 1) {
    globalFree(bitmap);
    return kNoHandle;
  }
  auto* block = static_cast<std::uint8_t*>(globalLock(bitmap));
  if (block == nullptr) {
    globalFree(bitmap);
    return kNoHandle;
  }
  setBitmapSize(block, width, rowsRead);
  globalUnlock(bitmap);
  return bitmap;
}
