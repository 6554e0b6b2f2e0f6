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
  // The data length is a 16-bit number in the format: a longer file is not an ART picture.
  if (height <= 0 || dataLength > kImportMaxRowBytes) return kNoHandle;
  const int rowBytes = static_cast<int>(dataLength / static_cast<std::uint32_t>(height));
  // Fewer bytes than rows: the file holds not even one byte of each row.
  if (rowBytes == 0) return refuseDamagedPicture();
  if (rowBytes * 8 > kMaxWidth) return kNoHandle;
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
  if (width <= 0 || height <= 0) return kNoHandle;
  const int rowBytes = bitmapRowBytes(width);
  if (static_cast<std::uint32_t>(rowBytes) * static_cast<std::uint32_t>(height) > kImportMaxRowBytes) {
    showPictureMessage(kMessageRasterTooLarge.id);
    return kNoHandle;
  }
  std::uint8_t* bits = nullptr;
  const Handle bitmap = newLockedBitmap(width, height, &bits);
  if (bitmap == kNoHandle) return kNoHandle;
  // The row lengths that the file holds; a table cut short ends the picture where it ends.
  std::vector<std::uint16_t> lengths;
  lengths.reserve(static_cast<std::size_t>(height));
  for (int r = 0; r < height; ++r) {
    const std::int32_t length = file.readU16();
    if (length < 0) break;
    lengths.push_back(static_cast<std::uint16_t>(length));
  }
  std::uint32_t offset = kIndexedHeader + 2 * static_cast<std::uint32_t>(height);
  int rowsRead = 0;
  for (std::uint16_t length : lengths) {
    std::uint8_t* row = bits + static_cast<std::size_t>(rowsRead) * rowBytes;
    if (length != 0) {
      if (offset >= file.size() || !file.seek(offset)) break;
      const bool whole = decodeIndexedRow(file, row, rowBytes, length);
      offset += length;
      if (!whole) {
        ++rowsRead;
        break;
      }
    }
    ++rowsRead;
  }
  globalUnlock(bitmap);
  if (rowsRead == height) return bitmap;
  // A file that ends before its first row is damaged.
  if (rowsRead == 0) {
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
