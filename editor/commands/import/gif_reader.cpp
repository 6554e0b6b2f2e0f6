// GIF87a and GIF89a: the first image, LZW-decoded, each pixel white when the darkness of its colour is 50 or less.
#include <array>
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pictures/bitmap.h"
#include "editor/commands/import/import_file.h"
#include "editor/commands/import/object_readers.h"
#include "editor/commands/import/picture_object.h"
#include "foundation/services/program_services.h"
#include "platform/dos/files.h"

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kWhiteLimit = 50;

// Darkness of each colour index, for the decode in progress.
std::array<std::uint8_t, 256> greyTable;

// Codes from the data sub-blocks, least significant bit first.
struct CodeReader {
  ImportFile& file;
  int blockLeft = 0;
  std::uint32_t bits = 0;
  int bitCount = 0;
  bool ended = false;

  int nextByte() {
    while (blockLeft == 0) {
      const int count = file.readByte();
      if (count <= 0) return -1;  // the end of the file, or the empty block that ends the data
      blockLeft = count;
    }
    --blockLeft;
    return file.readByte();
  }

  // The next code of `width` bits, or -1 when the data end first.
  int read(int width) {
    while (bitCount < width) {
      const int byte = ended ? -1 : nextByte();
      if (byte < 0) {
        ended = true;
        return -1;
      }
      bits |= static_cast<std::uint32_t>(byte) << bitCount;
      bitCount += 8;
    }
    const int code = static_cast<int>(bits & ((1u << width) - 1));
    bits >>= width;
    bitCount -= width;
    return code;
  }
};

// Where decoded lines go, and which row comes next.
struct LineOutput {
  int mode;
  std::uint8_t* bitmap;  // kGifToBitmap
  int file;              // the file modes
  int imageWidth, imageHeight;
  bool interlaced;
  int row = 0;
  int pass = 0;
  bool writeFailed = false;

  bool done() const { return row >= imageHeight; }

  void put(const std::uint8_t* line) {
    if (done()) return;
    if (mode == kGifToBitmap) {
      if (row < bitmapHeight(bitmap)) {
        std::uint8_t* target = bitmapRow(bitmap, row);
        const int width = std::min<int>(imageWidth, bitmapWidth(bitmap));
        for (int x = 0; x < width; ++x)
          if (greyTable[line[x]] > kWhiteLimit) target[x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
      }
    } else {
      writeToFile(line);
    }
    advance();
  }

  void writeToFile(const std::uint8_t* line) {
    std::vector<std::uint8_t> bytes;
    if (mode == kGifToBitsFile) {
      bytes.assign(static_cast<std::size_t>(bitmapRowBytes(imageWidth)), 0xFF);
      for (int x = 0; x < imageWidth; ++x)
        if (greyTable[line[x]] > kWhiteLimit) bytes[x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    } else {
      bytes.resize(static_cast<std::size_t>(imageWidth));
      for (int x = 0; x < imageWidth; ++x) bytes[x] = static_cast<std::uint8_t>(greyTable[line[x]] * 255 / 100);
    }
    std::uint32_t position = 0;
    std::size_t written = 0;
    const auto at = static_cast<std::int32_t>(static_cast<std::uint32_t>(row) * bytes.size());
    if (dos::seekFile(file, at, dos::SeekOrigin::Start, position) != dos::kNoError ||
        dos::writeFile(file, bytes, written) != dos::kNoError || written != bytes.size())
      writeFailed = true;
  }

  void advance() {
    if (!interlaced) {
      ++row;
      return;
    }
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    row += kStep[pass];
    while (row >= imageHeight && ++pass < 4) row = kStart[pass];
    if (pass >= 4) row = imageHeight;
  }
};

// LZW decoding of the image data into lines.
void decodeImage(ImportFile& file, int codeSize, std::uint8_t* line, LineOutput& out) {
  std::array<std::uint16_t, kMaxCodes> prefix{};
  std::array<std::uint8_t, kMaxCodes> suffix{};
  std::array<std::uint8_t, kMaxCodes> first{};
  std::array<std::uint8_t, kMaxCodes> stack{};
  const int clear = 1 << codeSize, end = clear + 1;
  for (int c = 0; c < clear; ++c) suffix[c] = first[c] = static_cast<std::uint8_t>(c);
  CodeReader codes{file};
  int width = codeSize + 1, next = clear + 2, previous = -1, x = 0;
  auto emit = [&](int code) {
    int depth = 0;
    for (; code >= clear && depth < kMaxCodes; code = prefix[code]) stack[depth++] = suffix[code];
    stack[depth++] = static_cast<std::uint8_t>(code);
    while (depth > 0 && !out.done()) {
      line[x++] = stack[--depth];
      if (x == out.imageWidth) {
        out.put(line);
        x = 0;
      }
    }
  };
  while (!out.done()) {
    const int code = codes.read(width);
    if (code < 0 || code == end) break;
    if (code == clear) {
      width = codeSize + 1;
      next = clear + 2;
      previous = -1;
      continue;
    }
    if (previous < 0) {
      if (code > clear) break;  // nothing to refer to yet
      emit(code);
      previous = code;
      continue;
    }
    if (code > next || (code == next && next >= kMaxCodes)) break;  // a code that names no entry
    const std::uint8_t head = code < next ? first[code] : first[previous];
    if (next < kMaxCodes) {
      prefix[next] = static_cast<std::uint16_t>(previous);
      suffix[next] = head;
      first[next] = first[previous];
      ++next;
      if (next == 1 << width && width < 12) ++width;
    }
    emit(code);
    previous = code;
  }
  if (x > 0 && !out.done()) {
    std::memset(line + x, 0, static_cast<std::size_t>(out.imageWidth - x));
    out.put(line);
  }
}

// Reads up to the first image separator (2Ch), passing over the extension blocks (21h, a label, then
// data sub-blocks up to an empty one) that GIF89a files hold before it: graphic control, comments,
// application data. A graphic control block may name a transparent colour index (`transparent`, else
// -1). False at the trailer, at any other byte, or at the end of the file.
bool skipToImage(ImportFile& file, int& transparent) {
  constexpr int kImageSeparator = 0x2C, kExtension = 0x21, kGraphicControl = 0xF9;
  transparent = -1;
  for (;;) {
    const int introducer = file.readByte();
    if (introducer == kImageSeparator) return true;
    if (introducer != kExtension) return false;
    const int label = file.readByte();
    if (label < 0) return false;
    for (int count = file.readByte(); count != 0; count = file.readByte()) {
      if (count < 0) return false;
      std::uint8_t block[255];
      if (!file.readExact({block, static_cast<std::size_t>(count)})) return false;
      // Graphic control: flags (bit 0 a transparent colour), delay time, transparent colour index.
      if (label == kGraphicControl && count >= 4) transparent = (block[0] & 1) != 0 ? block[3] : -1;
    }
  }
}

void fillGreyTable(const std::uint8_t* colours, int entries) {
  greyTable.fill(0);
  for (int i = 0; i < entries; ++i)
    greyTable[i] = static_cast<std::uint8_t>(gifDarkness(colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]));
}

}  // namespace

std::int16_t decodeGIF(std::string_view path, int mode, void* output) {
  ImportFile file;
  if (!file.open(path)) return kGifCannotOpen;
  std::uint8_t signature[6], screen[7], image[9];
  if (!file.readExact(signature) || (strncasecmp(reinterpret_cast<const char*>(signature), "GIF87a", 6) != 0 &&
                                     strncasecmp(reinterpret_cast<const char*>(signature), "GIF89a", 6) != 0))
    return kGifNotGif;
  std::uint8_t colours[3 * 256];
  int entries = 0;
  if (!file.readExact(screen)) return kGifNotGif;
  if (screen[4] & 0x80) {
    entries = 2 << (screen[4] & 7);
    if (!file.readExact({colours, static_cast<std::size_t>(3 * entries)})) return kGifNotGif;
  }
  int transparent = -1;
  if (!skipToImage(file, transparent) || !file.readExact(image)) return kGifNotGif;
  if (image[8] & 0x80) {
    entries = 2 << (image[8] & 7);
    if (!file.readExact({colours, static_cast<std::size_t>(3 * entries)})) return kGifNotGif;
  }
  if (entries == 0) {
    // No colour table: index 0 black, 1 white.
    static constexpr std::uint8_t kTwoColours[] = {0, 0, 0, 255, 255, 255};
    std::memcpy(colours, kTwoColours, sizeof kTwoColours);
    entries = 2;
  }
  fillGreyTable(colours, entries);
  if (transparent >= 0) greyTable[static_cast<std::size_t>(transparent)] = 0;  // shows the paper: white
  const int codeSize = file.readByte();
  if (codeSize < 2 || codeSize > 9) return kGifBadCodeSize;

  const int imageWidth = image[4] | image[5] << 8, imageHeight = image[6] | image[7] << 8;
  // An image without pixels holds nothing to decode: the descriptor is damaged.
  if (imageWidth == 0 || imageHeight == 0) return kGifNotGif;
  LineOutput out{mode, nullptr, -1, imageWidth, imageHeight, (image[8] & 0x40) != 0};
  if (mode == kGifToBitmap) {
    out.bitmap = static_cast<std::uint8_t*>(output);
  } else if (dos::createFile(static_cast<const char*>(output), 0, out.file) != dos::kNoError) {
    return kGifWriteFailed;
  }
  std::int16_t result = kGifDone;
  const Handle lineBlock = globalAlloc(0, static_cast<std::uint32_t>(imageWidth));
  auto* line = lineBlock != kNoHandle ? static_cast<std::uint8_t*>(globalLock(lineBlock)) : nullptr;
  if (line == nullptr) {
    result = kGifNoLineMemory;
  } else {
    decodeImage(file, codeSize, line, out);
    if (out.writeFailed) result = kGifWriteFailed;
  }
  if (lineBlock != kNoHandle) globalUnlockFree(lineBlock);
  if (out.file >= 0) dos::closeFile(out.file);
  return result;
}

namespace {

Handle unreadableGif(std::string_view path) {
  const std::string name(path);
  programServices().showErrorMessage(kMessageGifUnreadable.id, name.c_str());
  return kNoHandle;
}

}  // namespace

Handle loadGIF(std::string_view path) {
  std::uint8_t start[10];
  {
    ImportFile file;
    if (!file.open(path) || !file.readExact(start)) return unreadableGif(path);
  }
  const int width = start[6] | start[7] << 8, height = start[8] | start[9] << 8;
  if (width == 0 || height == 0) return unreadableGif(path);
  std::uint8_t* record = nullptr;
  const Handle object = newPictureObject(kPictureKindGif, path, fileNamePart(path), &record);
  if (object == kNoHandle) return kNoHandle;
  doc::putU16(record, kObjBox + 4, static_cast<std::uint16_t>(width - 1));
  doc::putU16(record, kObjBox + 6, static_cast<std::uint16_t>(height - 1));
  for (std::size_t at : {kObjPictureWords + 4, kObjPictureWords + 12}) {
    doc::putU16(record, at, static_cast<std::uint16_t>(width - 1));
    doc::putU16(record, at + 2, static_cast<std::uint16_t>(height - 1));
  }
  if (width <= 32767 && height <= 32767 && bitmapBlockSize(width, height) < 65536) {
    const Handle bitmap = createBitmap(width, height);
    auto* block = bitmap != kNoHandle ? static_cast<std::uint8_t*>(globalLock(bitmap)) : nullptr;
    if (block == nullptr) {
      if (bitmap != kNoHandle) globalFree(bitmap);
      globalUnlock(object);
      globalFree(object);
      return kNoHandle;
    }
    const std::int16_t result = decodeGIF(path, kGifToBitmap, block);
    globalUnlock(bitmap);
    if (result != kGifDone) {
      // Nothing was decoded (not a GIF file, a bad code size): no picture rather than an empty one that
      // would print as a white box in place of the picture the user chose.
      globalFree(bitmap);
      globalUnlock(object);
      globalFree(object);
      return unreadableGif(path);
    }
    doc::putU16(record, kObjData, bitmap);
    doc::putU32(record, kObjDataLength, globalSize(bitmap));
  }
  globalUnlock(object);
  return object;
}
