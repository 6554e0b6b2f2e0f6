#include <array>
#include <string>

#include "foundation/debug/debug.h"
#include "platform/dos/files.h"
#include "platform/dos/stream.h"
#include "platform/dos/user_files.h"
#include "print/packbits/packbits.h"
#include "textart/iki/iki_file.h"

namespace {

bool writeBytes(std::FILE* file, const void* data, std::size_t length) {
  return std::fwrite(data, 1, length, file) == length;
}

bool write16(std::FILE* file, std::uint16_t value) {
  std::array<std::uint8_t, 2> b{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  return writeBytes(file, b.data(), b.size());
}

bool write32(std::FILE* file, std::uint32_t value) {
  return write16(file, static_cast<std::uint16_t>(value)) && write16(file, static_cast<std::uint16_t>(value >> 16));
}

bool write32At(std::FILE* file, long offset, std::uint32_t value) {
  return std::fseek(file, offset, SEEK_SET) == 0 && write32(file, value);
}

struct IfdEntry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint32_t value;
};

int writeIkiHeader(std::FILE* file) {
  static constexpr std::uint8_t kHeader[] = {'I', 'I', 42, 0, 8, 0, 0, 0, kIkiEntryCount, 0};
  return writeBytes(file, kHeader, sizeof kHeader) ? 0 : 1;
}

int writeIfdEntry(std::FILE* file, const IfdEntry& entry) {
  return write16(file, entry.tag) && write16(file, entry.type) && write32(file, entry.count) &&
                 write32(file, entry.value)
             ? 0
             : 1;
}

// The file under its temporary name: closed and deleted on abort, put in place on success.
struct PendingFile {
  std::FILE* file = nullptr;
  std::string tempPath;

  int abort(int result) {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
    dos::deleteFile(tempPath);
    return result;
  }
};

std::string folderOf(const std::string& path) {
  std::size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::FILE* packFile = nullptr;

std::uint16_t packByte(std::uint16_t value) {
  return std::fputc(value & 0xFF, packFile) == EOF ? 1 : 0;
}

}  // namespace

bool ikiStripLayout(int width, int height, IkiStripLayout& layout) {
  if (width <= 0 || height <= 0) return false;
  const int bytesPerRow = (width + 7) / 8;
  int rows = 32000 / bytesPerRow;
  if (rows < 1) rows = 1;
  rows -= rows % 8;
  if (rows == 0) return false;
  if (rows > height) rows = height;
  int strips = (height + rows - 1) / rows;
  if (strips == 1) {
    rows = height / 2 + 1;
    rows += 8 - rows % 8;
    strips = 2;
  }
  layout = {rows, strips};
  return true;
}

int ikiWrite(const char* path, int width, int height, int xres, int yres, IkiNotify fullNotify,
             IkiSend fullSend, IkiSend objSend, IkiSend subSend) {
  const std::string target = path != nullptr ? path : "";
  IkiStripLayout layout;
  if (!ikiStripLayout(width, height, layout) || width > 0xFFFF || height > 0xFFFF) {
    debugPrintf("ikiWrite: EXCEPTION - image of %d x %d dots is beyond the format", width, height);
    return 1;
  }

  PendingFile out;
  int handle = -1;
  if (target.empty() || dos::checkUserFile(target) == dos::kAccessDenied ||
      dos::createUniqueFile(folderOf(target), "$$$", handle, out.tempPath) != dos::kNoError) {
    debugPrintf("ikiWrite: EXCEPTION - unable to open file \"%s\"", target.c_str());
    return 1;
  }
  dos::closeFile(handle);
  out.file = dos::openStream(out.tempPath, "wb+");
  if (out.file == nullptr) {
    debugPrintf("ikiWrite: EXCEPTION - unable to open file \"%s\"", target.c_str());
    return out.abort(1);
  }

  const auto n = static_cast<std::uint32_t>(layout.stripCount);
  const IfdEntry entries[kIkiEntryCount] = {
      {254, 3, 1, 0},
      {256, 4, 1, static_cast<std::uint32_t>(width)},
      {257, 4, 1, static_cast<std::uint32_t>(height)},
      {258, 3, 1, 1},
      {259, 3, 1, 32773},
      {262, 3, 1, 1},
      {273, 4, n, kIkiStripArrays},
      {277, 3, 1, 1},
      {278, 4, 1, static_cast<std::uint32_t>(layout.rowsPerStrip)},
      {279, 4, n, static_cast<std::uint32_t>(kIkiStripArrays + 4 * n)},
      {282, 5, 1, 194},
      {283, 5, 1, 202},
      {296, 3, 1, 2},
      {kIkiPreviewTag, 1, 0, 0},
      {kIkiObjectsTag, 1, 0, 0},
  };
  if (int rc = writeIkiHeader(out.file); rc != 0) return out.abort(rc);
  for (const IfdEntry& entry : entries) {
    if (int rc = writeIfdEntry(out.file, entry); rc != 0) return out.abort(rc);
  }
  bool ok = write32(out.file, 0) && write32(out.file, static_cast<std::uint16_t>(xres)) && write32(out.file, 1) &&
            write32(out.file, static_cast<std::uint16_t>(yres)) && write32(out.file, 1);
  for (std::uint32_t i = 0; ok && i < 2 * n; ++i) ok = write32(out.file, 0);
  if (!ok) return out.abort(1);

  if (int rc = fullNotify != nullptr ? fullNotify(layout.rowsPerStrip) : 0; rc != 0) {
    debugPrintf("ikiWrite: EXCEPTION - fullNotify returned %d", rc);
    return out.abort(rc);
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    long start = std::ftell(out.file);
    int rc = fullSend != nullptr ? fullSend(out.file) : 0;
    if (rc != 0) {
      debugPrintf("ikiWrite: EXCEPTION - fullSend failed on %u of %u with rc = %d", i, n, rc);
      return out.abort(rc);
    }
    long end = std::ftell(out.file);
    if (start < 0 || end < start || !write32At(out.file, kIkiStripArrays + 4 * i, static_cast<std::uint32_t>(start)) ||
        !write32At(out.file, kIkiStripArrays + 4 * (n + i), static_cast<std::uint32_t>(end - start)) ||
        std::fseek(out.file, end, SEEK_SET) != 0) {
      return out.abort(1);
    }
  }

  struct Block {
    IkiSend send;
    long entry;
    const char* name;
  };
  for (const Block& block : {Block{objSend, kIkiObjectsEntry, "objSend"}, Block{subSend, kIkiPreviewEntry, "subSend"}}) {
    long start = std::ftell(out.file);
    int rc = block.send != nullptr ? block.send(out.file) : 0;
    if (rc != 0) {
      debugPrintf("ikiWrite: EXCEPTION - %s returned %d", block.name, rc);
      return out.abort(rc);
    }
    long end = std::ftell(out.file);
    if (start < 0 || end < start || !write32At(out.file, block.entry + 4, static_cast<std::uint32_t>(end - start)) ||
        !write32At(out.file, block.entry + 8, static_cast<std::uint32_t>(start)) ||
        std::fseek(out.file, 0, SEEK_END) != 0) {
      return out.abort(1);
    }
  }

  std::FILE* file = out.file;
  out.file = nullptr;
  if (std::fclose(file) != 0 || dos::installUserFile(out.tempPath, target) != dos::kNoError) {
    debugPrintf("ikiWrite: EXCEPTION - unable to open file \"%s\"", target.c_str());
    return out.abort(1);
  }
  return 0;
}

int ikiWriteStripRows(std::FILE* file, const std::uint8_t* rows, int bytesPerRow, int rowCount) {
  packFile = file;
  for (int r = 0; r < rowCount; ++r) {
    std::uint16_t length = 0;
    if (packBitsRow(rows + static_cast<std::size_t>(r) * bytesPerRow, static_cast<std::int16_t>(bytesPerRow), length,
                    packByte) != 0) {
      return 1;
    }
  }
  return 0;
}

int ikiWritePreviewBlock(std::FILE* file, int width, int height, const std::uint8_t* rows) {
  const std::size_t bytes = static_cast<std::size_t>(width / 8) * static_cast<std::size_t>(height);
  if (!write16(file, static_cast<std::uint16_t>(width)) || !write16(file, static_cast<std::uint16_t>(height))) return 1;
  return bytes == 0 || writeBytes(file, rows, bytes) ? 0 : 1;
}
