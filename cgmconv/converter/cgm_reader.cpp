// Element headers, the parameter cursor, the mark of the picture body and the two look-ahead modes.
#include "cgmconv/converter/cgm_reader.h"

#include <algorithm>

#include "cgmconv/converter/config.h"
#include "cgmconv/converter/grey.h"
#include "cgmconv/converter/interpreter.h"
#include "cgmconv/converter/converter.h"
#include "cgmconv/converter/state.h"

namespace mfconv {

ElementHeader gElement;
std::array<char, kStringBufferSize> gString{};

namespace {

std::FILE* gSource = nullptr;
bool gOverrun = false;  // this element was read past its end (warned once)

struct Mark {
  long position = 0;
  ElementHeader header;
};
Mark gMark;

// The converter reads its source alone, byte by byte, once per band: the stream's buffer without
// its lock.
int streamByte() {
  const int c = getc_unlocked(gSource);
  return c == EOF ? -1 : c;
}

int streamWord() {
  const int high = streamByte();
  const int low = streamByte();
  if (high < 0 || low < 0) return -1;
  return high << 8 | low;
}

// Moves on to the next partition: its length word, the partition and pad flags.
bool nextPartition() {
  const int word = streamWord();
  if (word < 0) {
    gElement.partition = false;
    gElement.remaining = 0;
    return false;
  }
  int n = word & 0x7FFF;
  if (word & 0x8000) {
    if (n & 1) gElement.pad = !gElement.pad;
  } else {
    // The last partition is followed by the padding byte when the whole parameter list is odd.
    gElement.partition = false;
    if (n & 1) gElement.pad = !gElement.pad;
    if (gElement.pad) ++n;
    gElement.pad = false;
  }
  gElement.remaining = n;
  return true;
}

// The next parameter byte of the element; -1 at its end (or the file's).
int parameterByte() {
  while (gElement.remaining == 0) {
    if (!gElement.partition || !nextPartition()) {
      if (!gOverrun) warn(kShortParameters);
      gOverrun = true;
      return -1;
    }
  }
  const int c = streamByte();
  if (c < 0) {
    gElement.remaining = 0;
    gElement.partition = false;
    return -1;
  }
  --gElement.remaining;
  return c;
}

int parameterWord() {
  const int high = parameterByte();
  const int low = parameterByte();
  if (high < 0 || low < 0) return 0;
  return high << 8 | low;
}

}  // namespace

void attachSource(std::FILE* file) {
  gSource = file;
  gElement = ElementHeader{};
  gMark = Mark{};
}

std::FILE* source() { return gSource; }

bool sourceEnded() { return std::feof(gSource) || std::ferror(gSource); }

void readElementHeader() {
  gOverrun = false;
  gElement.partition = false;
  gElement.pad = false;
  const int w = streamWord();
  if (w < 0) {
    gElement = ElementHeader{};
    return;
  }
  gElement.elementClass = w >> 12;
  gElement.id = (w >> 5) & 0x7F;
  int remaining = w & 0x1F;
  if (remaining == 31) {
    const int length = streamWord();
    if (length < 0) {
      gElement.remaining = 0;
      return;
    }
    if (length & 0x8000) {
      gElement.partition = true;
      remaining = length & 0x7FFF;
      gElement.pad = (remaining & 1) != 0;
      gElement.remaining = remaining;
      return;
    }
    remaining = length;
  }
  gElement.remaining = remaining + (remaining & 1);
}

int skipElement() {
  for (;;) {
    int n = gElement.remaining;
    if (gElement.pad && !gElement.partition) ++n;
    gElement.pad = gElement.partition && gElement.pad;
    char drop[128];
    while (n > 0) {
      const std::size_t chunk = std::min<std::size_t>(static_cast<std::size_t>(n), sizeof drop);
      const std::size_t got = std::fread(drop, 1, chunk, gSource);
      if (got < chunk) {
        n = 0;
        gElement.partition = false;
        break;
      }
      n -= static_cast<int>(got);
    }
    gElement.remaining = 0;
    if (!gElement.partition || !nextPartition()) break;
  }
  gElement.remaining = 0;
  return sourceEnded() ? 0 : 1;
}

int readWords(int n, std::int16_t* out) {
  // Whole words of the current partition, straight from the stream in one read; the cursor below for
  // the rest. A read cut short means the source ended (or failed) inside the element.
  int count = std::max(std::min(n, gElement.remaining / 2), 0);
  if (count > 0) {
    const std::size_t got = std::fread(out, 2, static_cast<std::size_t>(count), gSource);
    for (std::size_t i = 0; i < got; ++i) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(out + i);
      out[i] = static_cast<std::int16_t>(bytes[0] << 8 | bytes[1]);  // big-endian in the file
    }
    if (got < static_cast<std::size_t>(count)) {
      gElement.remaining = 0;
      gElement.partition = false;
      if (sourceEnded()) {
        gRun.fatal = true;
        return 0;
      }
      return static_cast<int>(got);
    }
    gElement.remaining -= 2 * count;
  }
  for (; count < n; ++count) {
    if (gElement.remaining == 0 && !gElement.partition) break;
    const int high = parameterByte();
    const int low = high < 0 ? -1 : parameterByte();
    if (high < 0 || low < 0) {
      if (sourceEnded()) {
        gRun.fatal = true;
        return 0;
      }
      break;
    }
    out[count] = static_cast<std::int16_t>(high << 8 | low);
  }
  return count;
}

std::int16_t readInt16() { return static_cast<std::int16_t>(parameterWord()); }

std::int32_t readFixedReal() {
  const std::int32_t whole = static_cast<std::int16_t>(parameterWord());
  const std::int32_t fraction = parameterWord();
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole) << 16 | static_cast<std::uint32_t>(fraction));
}

int readByte() { return std::max(parameterByte(), 0); }

int readCgmString() {
  int length = readByte();
  if (length == 255) length = parameterWord();
  const int kept = std::min(length, kStringBufferSize - 1);
  int stored = 0;
  for (; stored < kept; ++stored) {
    const int c = parameterByte();
    if (c < 0) break;
    gString[stored] = static_cast<char>(c);
  }
  gString[stored] = '\0';
  return stored;
}

std::uint16_t readRawWord() {
  const int w = streamWord();
  return static_cast<std::uint16_t>(w < 0 ? 0 : w);
}

void markPictureBody() {
  gMark.position = std::ftell(gSource);
  gMark.header = gElement;
}

void returnToPictureBody() {
  std::clearerr(gSource);
  std::fseek(gSource, gMark.position, SEEK_SET);
  gElement = gMark.header;
  gOverrun = false;
}

void skipToNextPicture() {
  markPictureBody();
  skipElement();
  readElementHeader();
  while (!sourceEnded()) {
    if (gElement.elementClass == 0 && gElement.id == 3) return;
    if (gElement.elementClass == 0 && gElement.id == 2) break;
    skipElement();
    readElementHeader();
  }
  returnToPictureBody();
}

// Steps from the current element through the following ones, handing each to `handle`, up to the
// delimiter element `id` (class 0). False when the source ends first (a fatal run) or `handle` gives
// false.
template <class Handler>
bool scanToDelimiter(int id, Handler handle) {
  skipElement();
  readElementHeader();
  for (;;) {
    if (sourceEnded()) {
      gRun.fatal = true;
      return false;
    }
    if (gElement.elementClass == 0 && gElement.id == id) return true;
    if (!handle()) return false;
    skipElement();
    readElementHeader();
  }
}

void prescanPicture() {
  gRun.firstBody = false;
  gMetafile.maxColourIndex = 255;
  if (!allocColourTable(255)) {
    warn(kOutOfMemory);
    gRun.fatal = true;
    return;
  }
  gColourTable[0] = static_cast<std::uint8_t>(gPicture.backgroundGrey);
  std::fill(gColourTable.begin() + 1, gColourTable.end(), static_cast<std::uint8_t>(gConfig.drawingGrey));
  gMetafile.colourPrecision = 16;
  gMetafile.colourIndexPrecision = 16;
  gPicture.selectionMode = 0;
  gPicture.lineWidthMode = 0;
  gPicture.markerSizeMode = 0;
  gPicture.edgeWidthMode = 0;

  // The colour table (class 5, element 34) up to the picture's body.
  const bool reachedBody = scanToDelimiter(4, [] {
    if (gElement.elementClass != 5 || gElement.id != 34) return true;
    if (gElement.remaining < 2) {
      warn(kShortParameters);
      gRun.fatal = true;
      return false;
    }
    int index = static_cast<std::uint16_t>(readInt16());
    while (index <= 255 && gElement.remaining >= 6) {
      const int grey = readDirectColour();
      if (grey >= 0) gColourTable[index] = static_cast<std::uint8_t>(grey);
      ++index;
    }
    return true;
  });
  if (!reachedBody) return;

  // The background colour (class 2, element 7) in the body, up to the picture's end.
  markPictureBody();
  const bool reachedEnd = scanToDelimiter(5, [] {
    if (gElement.elementClass == 2 && gElement.id == 7) {
      const int grey = readDirectColour();
      if (grey >= 0) gPicture.backgroundGrey = grey;
    }
    return true;
  });
  if (!reachedEnd) return;
  returnToPictureBody();
  setupPictureGeometry();
  doDelimiterElement();
}

}  // namespace mfconv
