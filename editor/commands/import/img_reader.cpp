// GEM IMG: a header of big-endian words, then rows of solid runs, literal runs, pattern runs and row
// replication records. The file stores 1 = black; the bitmap 1 = white.
#include <algorithm>
#include <cstring>
#include <vector>

#include "document/pictures/bitmap.h"
#include "editor/commands/import/import_file.h"
#include "editor/commands/import/picture_blocks.h"
#include "editor/commands/import/raster_readers.h"

namespace {

constexpr int kHeaderWords = 8;

enum class RowResult { Done, EndOfFile, BadRecord };

// Decodes one row of codes into `row`; *repeat takes the replication count of a 00 00 FF n record.
RowResult decodeRow(ImportFile& file, std::uint8_t* row, int rowBytes, std::vector<std::uint8_t>& pattern,
                    int* repeat) {
  int at = 0;
  auto put = [&](std::uint8_t value) {
    if (at < rowBytes) row[at] = value;
    ++at;
  };
  while (at < rowBytes) {
    const int code = file.readByte();
    if (code < 0) return RowResult::EndOfFile;
    if (code == 0x80) {
      const int count = file.readByte();
      if (count < 0) return RowResult::EndOfFile;
      for (int i = 0; i < count; ++i) {
        const int value = file.readByte();
        if (value < 0) return RowResult::EndOfFile;
        put(static_cast<std::uint8_t>(~value));
      }
    } else if (code != 0) {
      const std::uint8_t value = (code & 0x80) ? 0x00 : 0xFF;
      for (int i = 0; i < (code & 0x7F); ++i) put(value);
    } else {
      const int count = file.readByte();
      if (count < 0) return RowResult::EndOfFile;
      if (count == 0) {
        const int marker = file.readByte();
        if (marker < 0) return RowResult::EndOfFile;
        if (marker != 0xFF) return RowResult::BadRecord;
        const int times = file.readByte();
        if (times < 0) return RowResult::EndOfFile;
        *repeat = times;
        continue;
      }
      // A pattern run in a file whose header gives patterns no bytes repeats nothing: a bad record.
      if (pattern.empty()) return RowResult::BadRecord;
      if (!file.readExact(pattern)) return RowResult::EndOfFile;
      for (int i = 0; i < count && at < rowBytes; ++i)
        for (std::uint8_t value : pattern) put(static_cast<std::uint8_t>(~value));
    }
  }
  return RowResult::Done;
}

}  // namespace

Handle loadIMG(std::string_view path) {
  ImportFile file;
  if (!file.open(path)) return kNoHandle;
  int header[kHeaderWords];
  for (int& word : header) word = file.readU16BigEndian();
  const int headerWords = header[1], planes = header[2], patternLength = header[3];
  const int width = header[6], rows = header[7];
  // A header that cannot describe a picture (no planes, width or rows, or data past the file's end) is
  // a damaged file.
  if (headerWords < kHeaderWords || planes < 1 || width <= 0 || width > 32767 || rows <= 0 || rows > 32767 ||
      patternLength < 0 || !file.seek(static_cast<std::uint32_t>(headerWords) * 2))
    return refuseDamagedPicture();
  const int rowBytes = bitmapRowBytes(width);
  if (static_cast<std::uint32_t>(rowBytes) * static_cast<std::uint32_t>(rows) > kImportMaxRowBytes) {
    showPictureMessage(kMessageImgTooLarge.id);
    return kNoHandle;
  }
  if (planes > 1) {
    showPictureMessage(kMessageImgPlanes.id);
    return kNoHandle;
  }
  // A file that ends with its header holds none of the rows.
  if (file.atEnd()) return refuseDamagedPicture();
  std::uint8_t* bits = nullptr;
  const Handle bitmap = newLockedBitmap(width, rows, &bits);
  if (bitmap == kNoHandle) {
    reportPictureMemory();
    return kNoHandle;
  }
  std::vector<std::uint8_t> pattern(static_cast<std::size_t>(patternLength));
  for (int y = 0; y < rows;) {
    std::uint8_t* row = bits + static_cast<std::size_t>(y) * rowBytes;
    int repeat = 1;
    const RowResult result = decodeRow(file, row, rowBytes, pattern, &repeat);
    if (result == RowResult::BadRecord) {
      globalUnlock(bitmap);
      globalFree(bitmap);
      return refuseDamagedPicture();
    }
    if (result == RowResult::EndOfFile) break;
    const int copies = std::clamp(repeat, 1, rows - y);
    for (int n = 1; n < copies; ++n) std::memcpy(row + static_cast<std::size_t>(n) * rowBytes, row, rowBytes);
    y += copies;
  }
  globalUnlock(bitmap);
  return bitmap;
}
