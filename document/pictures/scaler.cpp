#include "document/pictures/scaler.h"

#include <cstdlib>
#include <cstring>

#include "document/model/document.h"
#include "foundation/services/program_services.h"
#include "document/pictures/bitmap.h"
#include "foundation/services/program_services.h"

namespace {

int widthTolerance = 0;
int heightTolerance = 0;

// The bitmap that scaleBitmapHandle scales.
const std::uint8_t* handleRows = nullptr;
int handleRowBytes = 0;

// The handles of one call; whatever is left is freed when the call ends.
struct CallHandles {
  Handle sourceRow = kNoHandle;
  Handle outputRow = kNoHandle;
  Handle target = kNoHandle;
  Handle tableX = kNoHandle;
  Handle tableY = kNoHandle;
  ~CallHandles() {
    for (Handle h : {sourceRow, outputRow, target, tableX, tableY})
      if (h != kNoHandle) globalUnlockFree(h);
  }
};

// m(i) = i * ratio / 1024, from a table when there is one.
struct IndexMap {
  std::int64_t ratio = 1024;
  const std::uint16_t* table = nullptr;
  int operator()(int i) const { return table ? table[i] : static_cast<int>(i * ratio / 1024); }
};

Handle allocLocked(std::uint32_t size, std::uint8_t** bytes) {
  const Handle handle = globalAlloc(0, size);
  if (handle == kNoHandle) return kNoHandle;
  *bytes = static_cast<std::uint8_t*>(globalLock(handle));
  if (*bytes == nullptr) {
    globalFree(handle);
    return kNoHandle;
  }
  return handle;
}

// A table of `steps` entries of `map`; 0 when it cannot be had.
Handle makeTable(IndexMap& map, int steps) {
  std::uint8_t* bytes = nullptr;
  const Handle handle = allocLocked(static_cast<std::uint32_t>(steps) * 2, &bytes);
  if (handle == kNoHandle) return kNoHandle;
  auto* table = reinterpret_cast<std::uint16_t*>(bytes);
  for (int i = 0; i < steps; ++i) table[i] = static_cast<std::uint16_t>(map(i));
  map.table = table;
  return handle;
}

inline bool black(const std::uint8_t* row, int x) { return (row[x >> 3] & (0x80 >> (x & 7))) == 0; }
inline void ink(std::uint8_t* row, int x) { row[x >> 3] &= static_cast<std::uint8_t>(~(0x80 >> (x & 7))); }

// One horizontal pass of a fetched source row into the output row, with the effect of copyInkPixel
// over the pass: widths equal, the row is ANDed in; reduced, every black source pixel x inks output
// pixel m(x); enlarged or sampled, output pixel c takes source pixel m(c).
struct RowPass {
  int sourceWidth;
  int targetWidth;
  bool overSource;  // the pass runs over the source columns (a merging reduction)
  IndexMap map;

  void run(const std::uint8_t* source, std::uint8_t* output) const {
    if (sourceWidth == targetWidth) {
      for (int b = 0; b < bitmapRowBytes(targetWidth); ++b) output[b] &= source[b];
      return;
    }
    if (overSource) {
      for (int b = 0; b < bitmapRowBytes(sourceWidth); ++b) {
        unsigned inkBits = static_cast<std::uint8_t>(~source[b]);
        while (inkBits != 0) {
          const int bit = 31 - __builtin_clz(inkBits);  // highest ink bit = leftmost pixel
          inkBits &= ~(1u << bit);
          const int x = b * 8 + 7 - bit;
          if (x >= sourceWidth) break;
          ink(output, map(x));
        }
      }
      return;
    }
    for (int b = 0; b < bitmapRowBytes(targetWidth); ++b) {
      unsigned value = 0xFF;
      const int count = targetWidth - b * 8 < 8 ? targetWidth - b * 8 : 8;
      for (int k = 0; k < count; ++k)
        if (black(source, map(b * 8 + k))) value &= ~(0x80u >> k);
      output[b] &= static_cast<std::uint8_t>(value);
    }
  }
};

}  // namespace

void setScaleTolerance(int width, int height) {
  widthTolerance = width;
  heightTolerance = height;
}

void getScaleTolerance(int* width, int* height) {
  *width = widthTolerance;
  *height = heightTolerance;
}

Handle scaleBitmap(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, int screenX, int screenY,
                   std::uint16_t drawWord, std::uint16_t flags, int firstRow, int lastRow, ScalerRowSource fetchRow) {
  CallHandles handles;
  std::uint8_t* sourceRow = nullptr;
  handles.sourceRow = allocLocked(bitmapBlockSize(sourceWidth > 0 ? sourceWidth : 0, 1), &sourceRow);
  if (handles.sourceRow == kNoHandle) {
    operationStatus = kStatusOutOfMemory;
    return kNoHandle;
  }
  if (std::abs(targetWidth - sourceWidth) <= widthTolerance) targetWidth = sourceWidth;
  if (std::abs(targetHeight - sourceHeight) <= heightTolerance) targetHeight = sourceHeight;
  if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return kNoHandle;
  const bool whole = (flags & kScaleWholeTarget) != 0;
  if (whole && static_cast<std::uint32_t>(bitmapRowBytes(targetWidth)) * static_cast<std::uint32_t>(targetHeight) >
                   kScaledTargetLimit) {
    operationStatus = kStatusPictureTooLarge;
    return kNoHandle;
  }
  setBitmapSize(sourceRow, sourceWidth, 1);

  std::uint8_t* outputRow = nullptr;
  handles.outputRow = allocLocked(bitmapBlockSize(targetWidth, 1), &outputRow);
  std::uint8_t* target = nullptr;
  if (handles.outputRow != kNoHandle && whole)
    handles.target = allocLocked(bitmapBlockSize(targetWidth, targetHeight), &target);
  if (handles.outputRow == kNoHandle || (whole && handles.target == kNoHandle)) {
    operationStatus = kStatusOutOfMemory;
    return kNoHandle;
  }
  std::memset(outputRow, 0xFF, bitmapBlockSize(targetWidth, 1));
  setBitmapSize(outputRow, targetWidth, 1);
  if (whole) {
    std::memset(target, 0xFF, bitmapBlockSize(targetWidth, targetHeight));
    setBitmapSize(target, targetWidth, targetHeight);
  }

  // Ratios and the side each pass runs over.
  const bool sampling = (flags & kScaleSample) != 0;
  IndexMap mapX, mapY;
  int stepsX = targetWidth, stepsY = targetHeight;
  if (sampling) {
    mapX.ratio = std::int64_t{sourceWidth} * 1024 / targetWidth;
    mapY.ratio = std::int64_t{sourceHeight} * 1024 / targetHeight;
  } else {
    stepsX = sourceWidth > targetWidth ? sourceWidth : targetWidth;
    stepsY = sourceHeight > targetHeight ? sourceHeight : targetHeight;
    mapX.ratio = std::int64_t{sourceWidth < targetWidth ? sourceWidth : targetWidth} * 1024 / stepsX;
    mapY.ratio = std::int64_t{sourceHeight < targetHeight ? sourceHeight : targetHeight} * 1024 / stepsY;
  }
  selectBitmaps(sourceRow, outputRow, 0);
  if (whole) selectTargetBitmap(target);
  if ((flags & kScaleIndexTables) != 0) {
    handles.tableX = makeTable(mapX, stepsX);
    handles.tableY = handles.tableX != kNoHandle ? makeTable(mapY, stepsY) : kNoHandle;
    if (handles.tableY == kNoHandle) {
      mapX.table = nullptr;
      mapY.table = nullptr;
    }
  }

  const RowPass pass{sourceWidth, targetWidth, !sampling && sourceWidth > targetWidth, mapX};
  std::uint8_t* const sourceBits = sourceRow + kBitmapHeaderSize;
  std::uint8_t* const outputBits = outputRow + kBitmapHeaderSize;
  const int rowBytes = bitmapRowBytes(targetWidth);
  if (firstRow < 0) firstRow = 0;
  if (lastRow > targetHeight - 1) lastRow = targetHeight - 1;
  int fetched = -1;

  auto fetch = [&](int row) {
    if (row == fetched) return true;
    if (fetchRow(row, sourceRow) != 0) return false;
    fetched = row;
    return true;
  };
  auto emit = [&](int row) {
    if (screenX != -1)
      programServices().putMonoImage(screenX, screenY + row, outputRow, (flags & kScaleReplaceMode) ? 3 : 1, drawWord);
    if (whole) andRowIntoTarget(row);
    std::memset(outputBits, 0xFF, rowBytes);
  };

  bool stopped = false;
  if (sampling || sourceHeight <= targetHeight) {
    // One step per output row: sampling, a merging enlargement, or equal heights.
    for (int r = firstRow; r <= lastRow && !stopped; ++r) {
      const int row = sourceHeight == targetHeight ? r : mapY(r);
      if (!fetch(row)) {
        stopped = true;
        break;
      }
      pass.run(sourceBits, outputBits);
      emit(r);
    }
  } else {
    // A merging reduction: every source row that maps to an output row in range is merged into it.
    int pending = -1;
    for (int y = 0; y < sourceHeight; ++y) {
      const int r = mapY(y);
      if (r > lastRow) break;
      if (r < firstRow) continue;
      if (pending != -1 && r != pending) emit(pending);
      pending = r;
      if (!fetch(y)) {
        stopped = true;
        break;
      }
      pass.run(sourceBits, outputBits);
    }
    if (!stopped && pending != -1) emit(pending);
  }
  if (stopped) {
    operationStatus = kStatusRowSourceStopped;
    return kNoHandle;
  }
  if (!whole) return kNoHandle;
  const Handle result = handles.target;
  handles.target = kNoHandle;
  globalUnlock(result);
  return result;
}

std::uint16_t fetchBitmapRow(int row, std::uint8_t* buffer) {
  std::memcpy(buffer + kBitmapHeaderSize, handleRows + static_cast<std::size_t>(row) * handleRowBytes,
              handleRowBytes);
  return 0;
}

Handle scaleBitmapHandle(Handle bitmap, int targetWidth, int targetHeight, int screenX, int screenY,
                         std::uint16_t drawWord, std::uint16_t flags, int firstRow, int lastRow) {
  if (bitmap == kNoHandle) return kNoHandle;
  auto* bytes = static_cast<std::uint8_t*>(globalLock(bitmap));
  if (bytes == nullptr) {
    operationStatus = kStatusOutOfMemory;
    return kNoHandle;
  }
  const int width = bitmapWidth(bytes);
  const int height = bitmapHeight(bytes);
  handleRows = bytes + kBitmapHeaderSize;
  handleRowBytes = bitmapRowBytes(width);
  const Handle result = scaleBitmap(width, height, targetWidth, targetHeight, screenX, screenY, drawWord, flags,
                                    firstRow, lastRow, fetchBitmapRow);
  handleRows = nullptr;
  globalUnlock(bitmap);
  return result;
}

void placeHeaderFooter(std::int16_t* box, int atTop, int alignment) {
  const int w = twipsToViewX(box[2]) + 1;
  const int h = twipsToViewY(box[3]) + 1;
  const int margin = twipsToViewX(720);
  const int edge = twipsToViewY(720);
  const ProgramServices& services = programServices();
  if (atTop != 0) {
    box[1] = static_cast<std::int16_t>(edge);
    box[3] = static_cast<std::int16_t>(edge + h);
  } else {
    box[3] = static_cast<std::int16_t>(services.getPageHeight() - edge);
    box[1] = static_cast<std::int16_t>(box[3] - h);
  }
  switch (alignment) {
    case 0:
      box[0] = static_cast<std::int16_t>(margin + margin / 2);
      box[2] = static_cast<std::int16_t>(box[0] + w);
      return;
    case 1:
      box[0] = static_cast<std::int16_t>(services.getPageWidth() / 2 - w / 2);
      box[2] = static_cast<std::int16_t>(box[0] + w);
      return;
    case 2:
      box[2] = static_cast<std::int16_t>(services.getPageWidth() - (margin + margin / 2));
      box[0] = static_cast<std::int16_t>(box[2] - w);
      return;
    default: box[2] = static_cast<std::int16_t>(w - 1); return;
  }
}
