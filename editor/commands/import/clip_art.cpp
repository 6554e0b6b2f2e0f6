#include "editor/commands/import/clip_art.h"

#include <algorithm>
#include <string>

#include "document/pictures/bitmap.h"
#include "editor/commands/import/import_file.h"
#include "editor/commands/import/picture_blocks.h"
#include "foundation/listbox/list_box.h"
#include "foundation/video/video_binding.h"
#include "platform/dos/files.h"

namespace {

enum class DataKind { Dat, Pog, Large };

constexpr std::uint32_t kPogStart = 10;
constexpr std::uint32_t kLargeCountAt = 8;
constexpr std::uint32_t kIndexEntrySize = 8;

// Row of a dialog: three rows lower on screens of more than 25 text rows.
int adjustDialogRow(int row) {
  const VideoState* state = videoGetState();
  return state != nullptr && state->textRows > 25 ? row + 3 : row;
}

bool exists(const std::string& path) {
  std::uint8_t attributes = 0;
  return dos::getAttributes(path, attributes) == dos::kNoError && !(attributes & dos::kAttrDirectory);
}

// The codes of a large picture into `rows`, which hold `size` bytes.
void decodeLargePicture(ImportFile& file, std::uint8_t* rows, std::uint32_t size) {
  std::int32_t left = file.readU16();
  std::uint32_t at = 0;
  while (left-- > 0 && at < size) {
    const int code = file.readByte();
    if (code < 0) return;
    auto run = [&](std::uint8_t value, int count) {
      for (; count > 0 && at < size; --count) rows[at++] = value;
    };
    if (code & 0x80) {
      run(0x00, ((code & 0x7F) ^ kClipZeroRunKey) + 1);
      continue;
    }
    const int count5 = code & 0x1F;
    switch (code & 0x60) {
      case 0x60:
        for (int n = ((count5 ^ kClipLiteralKey) + 1); n > 0 && left > 0; --n, --left) {
          const int value = file.readByte();
          if (value < 0) return;
          if (at < size) rows[at++] = static_cast<std::uint8_t>(value);
        }
        break;
      case 0x00: run(0xFF, (count5 ^ kClipPatternRunKey) + 1); break;
      case 0x20: run(0x55, (count5 ^ kClipPatternRunKey) + 1); break;
      default: run(0xAA, (count5 ^ kClipPatternRunKey) + 1); break;
    }
  }
}

// Reads picture k of the data file into the rows; false when the file (or its index) ends before it.
bool readPicture(ImportFile& file, DataKind kind, int k, std::uint8_t* rows, std::uint32_t size) {
  const auto index = static_cast<std::uint32_t>(k - 1);
  if (kind != DataKind::Large) {
    const std::uint32_t at = (kind == DataKind::Pog ? kPogStart : 0) + index * kSmallClipBytes;
    if (!file.seek(at) || file.atEnd()) return false;
    file.read({rows, size});
    return true;
  }
  if (!file.seek(kLargeCountAt)) return false;
  const std::int32_t small = file.readU16();
  if (small < 0) return false;
  const std::uint64_t entry = kPogStart + std::uint64_t{kSmallClipBytes} * static_cast<std::uint32_t>(small) +
                              std::uint64_t{kIndexEntrySize} * index + 4;
  if (entry + 4 > file.size() || !file.seek(static_cast<std::uint32_t>(entry))) return false;
  const std::int64_t data = file.readU32();
  if (data < 0 || data + 2 > file.size() || !file.seek(static_cast<std::uint32_t>(data))) return false;
  decodeLargePicture(file, rows, size);
  return true;
}

}  // namespace

Handle readClipArtPicture(std::string_view path, int k) {
  if (path.size() < 3 || k < 1) return kNoHandle;
  const std::string stem(path.substr(0, path.size() - 3));
  DataKind kind = DataKind::Dat;
  std::string data = stem + "DAT";
  if (!exists(data)) {
    kind = DataKind::Pog;
    data = stem + "POG";
  }
  if (!exists(data)) {
    kind = DataKind::Large;
    data = stem + "PNG";
  }
  if (!exists(data)) {
    showPictureMessage(kMessageNoClipArtData.id);
    return kNoHandle;
  }
  ImportFile file;
  if (!file.open(data)) return kNoHandle;
  const int width = kind == DataKind::Large ? kLargeClipWidth : kSmallClipWidth;
  const int height = kind == DataKind::Large ? kLargeClipHeight : kSmallClipHeight;
  std::uint8_t* rows = nullptr;
  const Handle bitmap = newLockedBitmap(width, height, &rows);
  if (bitmap == kNoHandle) return kNoHandle;
  const std::uint32_t size = static_cast<std::uint32_t>(width / 8 * height);
  std::fill_n(rows, size, 0x00);
  if (!readPicture(file, kind, k, rows, size)) {
    globalUnlock(bitmap);
    globalFree(bitmap);
    return refuseDamagedPicture();
  }
  for (std::uint32_t i = 0; i < size; ++i) rows[i] = static_cast<std::uint8_t>(~rows[i]);
  globalUnlock(bitmap);
  return bitmap;
}

Handle loadClipArt(std::string_view path) {
  ImportFile file;
  if (!file.open(path)) return kNoHandle;
  const std::uint32_t length = file.size();
  const std::uint32_t count = length / kClipArtNameSize;
  if (count == 0 || count > kMaxClipArtNames) return kNoHandle;
  const Handle names = globalAlloc(0, length);
  auto* bytes = names != kNoHandle ? static_cast<std::uint8_t*>(globalLock(names)) : nullptr;
  if (bytes == nullptr || !file.readExact({bytes, length})) {
    if (names != kNoHandle) globalUnlockFree(names);
    return kNoHandle;
  }
  file.close();
  std::replace(bytes, bytes + length, std::uint8_t{0}, std::uint8_t{' '});
  globalUnlock(names);
  const int result = runListDialog(kClipArtListDialog.id, adjustDialogRow(5), 15, names, static_cast<int>(count));
  globalFree(names);
  if (result == 27) return kNoHandle;
  return readClipArtPicture(path, result / 256);
}
