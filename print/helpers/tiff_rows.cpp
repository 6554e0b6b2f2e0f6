// The row producer of TIFF pictures: output rows of a picture turned by 0, 90, 180 or 270 degrees and
// mirrored, from the file the TIFF reader has open or from a preloaded bitmap.
//
// A picture read from the file is decoded once, at beginTiffRows, into a bitmap of its own: a turned
// picture needs every source row for each output row, and reading them from the file each time would
// decode the picture once per output row. Rows the file cannot deliver are remembered, so that a
// request needing one of them fails as a direct read would. A picture too big for one bitmap block
// (a page-wide picture at the printer's resolution) that is not turned a quarter is read from the file
// row by row instead, since each output row then needs one source row.
#include <algorithm>
#include <cstring>
#include <vector>

#include "document/pictures/bitmap.h"
#include "print/helpers/helpers.h"
#include "print/status/status_box.h"

namespace {

struct TiffRows {
  int angle = 0, mirror = 0;
  int rowBytes = 0, limit = 0, width = 0;
  int imageWidth = 0, imageHeight = 0;
  int sourceBytes = 0;
  bool invert = false;
  Handle preloaded = 0;
  Handle decoded = 0;       // the picture read from the file, as a bitmap
  int rowsRead = 0;         // rows of `decoded` the file delivered
  const std::uint8_t* picture = nullptr;  // the locked bitmap the rows come from
  std::vector<std::uint8_t> fileRow;      // not empty: the rows are read from the file, one at a time
};
TiffRows gRows;

bool black(const std::uint8_t* row, int x) { return (row[x / 8] & (0x80 >> (x % 8))) == 0; }
void makeBlack(std::uint8_t* row, int x) { row[x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8))); }

bool hasRows() { return gRows.picture != nullptr || !gRows.fileRow.empty(); }

// Source row i, or null when it cannot be had (the image's last row counts as read, white). A row read
// from the file lasts until the next one is asked for.
const std::uint8_t* sourceRow(int i, const std::uint8_t* white) {
  if (!hasRows() || i < 0 || i >= gRows.imageHeight) return nullptr;
  if (!gRows.fileRow.empty()) {
    if (tiffReadRows(kTiffFullImage, i, 1, gRows.fileRow) > 0) return gRows.fileRow.data();
    return i == gRows.imageHeight - 1 ? white : nullptr;
  }
  if (gRows.decoded != 0 && i >= gRows.rowsRead) return i == gRows.imageHeight - 1 ? white : nullptr;
  return bitmapRow(gRows.picture, i);
}

void releasePicture() {
  if (gRows.picture != nullptr) globalUnlock(gRows.decoded != 0 ? gRows.decoded : gRows.preloaded);
  if (gRows.decoded != 0) globalFree(gRows.decoded);
  gRows.picture = nullptr;
  gRows.decoded = 0;
}

// Reads the open file's rows into a new bitmap, up to the first row it cannot deliver; an upright or
// upside-down picture larger than a bitmap block is left to be read row by row.
void decodePicture() {
  const bool quarterTurn = gRows.angle == 90 || gRows.angle == 270;
  if (!quarterTurn && bitmapBlockSize(gRows.imageWidth, gRows.imageHeight) > kBitmapMaxBlock) {
    gRows.fileRow.resize(static_cast<std::size_t>(gRows.sourceBytes));
    return;
  }
  gRows.decoded = createBitmap(gRows.imageWidth, gRows.imageHeight);
  auto* bitmap = gRows.decoded != 0 ? static_cast<std::uint8_t*>(globalLock(gRows.decoded)) : nullptr;
  if (bitmap == nullptr) {
    if (gRows.decoded != 0) globalFree(gRows.decoded);
    gRows.decoded = 0;
    return;
  }
  const auto bytes = static_cast<std::size_t>(gRows.sourceBytes);
  int row = 0;
  while (row < gRows.imageHeight && tiffReadRows(kTiffFullImage, row, 1, {bitmapRow(bitmap, row), bytes}) > 0)
    ++row;
  gRows.rowsRead = row;
  gRows.picture = bitmap;
}

}  // namespace

void beginTiffRows(int angle, int mirror, const TiffContext& context, int rowBytes, int limit, int width,
                   int invertToggle, Handle preloaded) {
  releasePicture();
  gRows = TiffRows{};
  gRows.angle = angle;
  gRows.mirror = mirror;
  gRows.rowBytes = std::max(rowBytes, 0);
  gRows.limit = limit;
  gRows.width = width;
  gRows.preloaded = preloaded;
  gRows.invert = preloaded == 0 && context.full.photometric == 0;
  if (invertToggle != 0) gRows.invert = !gRows.invert;
  if (preloaded != 0) {
    auto* bitmap = static_cast<std::uint8_t*>(globalLock(preloaded));
    if (bitmap == nullptr) return;
    if (!bitmapBlockValid({bitmap, globalSize(preloaded)})) {
      globalUnlock(preloaded);
      return;
    }
    gRows.picture = bitmap;
    gRows.imageWidth = bitmapWidth(bitmap);
    gRows.imageHeight = bitmapHeight(bitmap);
    gRows.sourceBytes = bitmapRowBytes(gRows.imageWidth);
    return;
  }
  gRows.imageWidth = context.full.width;
  gRows.imageHeight = context.full.height;
  gRows.sourceBytes = bitmapRowBytes(gRows.imageWidth);
  decodePicture();
}

int nextTiffRow(int n, std::uint8_t* out) {
  stepBusyIndicator();
  if (!hasRows()) return 1;
  setBitmapSize(out, gRows.width, 1);
  std::uint8_t* row = out + kBitmapHeaderSize;
  // Output pixels beyond the row's bytes are never written.
  const int outPixels = std::min(gRows.width, gRows.rowBytes * 8);
  fillWhite(row, static_cast<std::size_t>(gRows.rowBytes));
  std::vector<std::uint8_t> white(static_cast<std::size_t>(gRows.sourceBytes), 0xFF);

  int result = 0;
  if (gRows.angle == 90 || gRows.angle == 270) {
    const bool mirrorOut = (gRows.mirror & kTiffMirrorOutput) != 0;
    const bool mirrorSource = (gRows.mirror & kTiffMirrorSource) != 0;
    int column = gRows.angle == 90 ? (mirrorSource ? gRows.limit - 1 - n : n)
                                   : (mirrorSource ? n : gRows.limit - 1 - n);
    const bool columnInside = column >= 0 && column < gRows.imageWidth;
    for (int i = 0; i < gRows.width; ++i) {
      const std::uint8_t* source = sourceRow(i, white.data());
      if (source == nullptr) return 1;
      const int d = gRows.angle == 90 ? (mirrorOut ? i : gRows.width - 1 - i) : (mirrorOut ? gRows.width - 1 - i : i);
      if (columnInside && d < outPixels && black(source, column)) makeBlack(row, d);
    }
  } else {
    const bool flipRows = gRows.angle == 180 || (gRows.mirror & kTiffMirrorSource) != 0;
    const std::uint8_t* source = sourceRow(flipRows ? gRows.limit - 1 - n : n, white.data());
    if (source == nullptr) {
      result = 1;
    } else if (gRows.angle == 180 || (gRows.mirror & kTiffMirrorOutput) != 0) {
      const int pixels = std::min(gRows.width, gRows.imageWidth);
      for (int i = 0; i < pixels; ++i)
        if (gRows.width - 1 - i < outPixels && black(source, i)) makeBlack(row, gRows.width - 1 - i);
    } else {
      std::memcpy(row, source, static_cast<std::size_t>(std::min(gRows.rowBytes, gRows.sourceBytes)));
    }
  }
  if (gRows.invert)
    for (int i = 0; i < gRows.rowBytes; ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
  return result;
}

void endTiffRows() {
  releasePicture();
  gRows = TiffRows{};
}

int reportTiffFailure(const std::string& path, const TiffContext* context) {
  prtShowErrorMessage(context != nullptr ? tiffRowFailureMessage(*context) : kMessageReadFailed.id, path.c_str());
  return 1;
}
