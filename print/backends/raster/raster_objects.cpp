// The graphic objects of the raster back end: each handler is called once per band for its object
// until the object is done, draws the part of it that falls into the band, reports progress and marks
// the object done once its last row lies in or above the band.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pictures/scaler.h"
#include "document/pictures/tiff_reader.h"
#include "foundation/debug/debug.h"
#include "foundation/services/program_services.h"
#include "print/backends/raster/raster_text.h"
#include "print/backends/raster/rprint.h"
#include "print/helpers/helpers.h"
#include "print/loop/page_loop.h"
#include "print/raster/raster.h"
#include "print/raster/shapes.h"
#include "print/status/status_box.h"

using doc::i16At;
using doc::u16At;

namespace {

constexpr std::uint16_t kNoLine = 0xAAAA;
constexpr int kLineUnitTwips = 18;
constexpr int kCornerTwips = 72;
constexpr std::uint16_t kScalerDrawWord = 254;
constexpr int kPictureTolerance = 5;
constexpr std::uint16_t kOpaque = 0x0001;
constexpr std::uint16_t kInverse = 0x0004;
constexpr std::uint8_t kCropped = 0x40;
constexpr std::uint16_t kPictureInMemory = 8;

// A locked page object, unlocked when the handler returns.
class LockedObject {
 public:
  explicit LockedObject(Handle handle) : handle_(handle), bytes_(static_cast<std::uint8_t*>(globalLock(handle))) {}
  ~LockedObject() {
    if (bytes_ != nullptr) globalUnlock(handle_);
  }
  LockedObject(const LockedObject&) = delete;
  LockedObject& operator=(const LockedObject&) = delete;
  explicit operator bool() const { return bytes_ != nullptr; }
  std::uint8_t* bytes() const { return bytes_; }
  int word(std::size_t at) const { return i16At(bytes_, at); }
  std::uint16_t uword(std::size_t at) const { return u16At(bytes_, at); }

 private:
  Handle handle_;
  std::uint8_t* bytes_;
};

// An object's rows in page rows and columns in dots.
struct Box {
  int x1, y1, x2, y2;
};

Box boxOf(const LockedObject& object) {
  return {columnOfTwips(object.word(kObjBox)), rowOfTwips(object.word(kObjBox + 2)), columnOfTwips(object.word(kObjBox + 4)),
          rowOfTwips(object.word(kObjBox + 6))};
}

int band(int row) { return row - rasterBandState().bandTop; }
bool firstPass() { return rasterBandState().bandCounter == 0; }

// An object whose last row lies above the band was left behind: it is logged and done.
bool tooHigh(Handle handle, const LockedObject& object, int top, int bottom) {
  const int bandTop = rasterBandState().bandTop;
  if (top >= bandTop || bottom >= bandTop) return false;
  char name[kObjNameSize + 1] = {};
  std::memcpy(name, object.bytes() + kObjName, kObjNameSize);
  debugPrintf("tooHigh: EXCEPTION - %d %d %d %d \"%s\"", object.word(kObjBox), object.word(kObjBox + 2),
              object.word(kObjBox + 4), object.word(kObjBox + 6), name);
  markObjectDone(handle);
  return true;
}

// True when rows top..bottom miss the band: the object has nothing to draw in it, and its progress
// reads 0.
bool missesBand(int top, int bottom) {
  const RasterBandState& s = rasterBandState();
  if (rowInBand(top) || rowInBand(bottom) || (top < s.bandTop && bottom > s.bandBottom)) return false;
  setObjectPercent(0, 0);
  return true;
}

// Done once the last row is drawn: it lies in (or, left behind, above) the band.
void doneWhenReached(Handle handle, int bottom) {
  if (bottom <= rasterBandState().bandBottom) markObjectDone(handle);
}

void patternOff() { expandFillPattern(nullptr, 0, 0); }

void scaledPattern(const LockedObject& object) {
  const RasterBandState& s = rasterBandState();
  expandFillPattern(object.bytes() + kObjPattern, std::max(s.xdpi / 80, 1), std::max(s.ydpi / 80, 1));
}

int widthDots(int widthByte, int dpi) { return std::max(twipsToDots(widthByte * kLineUnitTwips, dpi), 1); }

// The corner sectors of a rounded rectangle (boxes and points), in the order top-left, top-right,
// bottom-right, bottom-left.
struct Corner {
  int bx1, by1, bx2, by2, sx, sy, ex, ey;
};
std::array<Corner, 4> cornersOf(int X1, int Y1, int X2, int Y2, int rx, int ry) {
  return {{{X1, Y1, X1 + 2 * rx, Y1 + 2 * ry, X1 + rx, Y1, X1, Y1 + ry},
           {X2 - 2 * rx, Y1, X2, Y1 + 2 * ry, X2, Y1 + ry, X2 - rx, Y1},
           {X2 - 2 * rx, Y2 - 2 * ry, X2, Y2, X2 - rx, Y2, X2, Y2 - ry},
           {X1, Y2 - 2 * ry, X1 + 2 * rx, Y2, X1, Y2 - ry, X1 + rx, Y2}}};
}

// The picture being streamed into the scaler.
std::uint16_t tiffRowSource(int row, std::uint8_t* buffer) { return static_cast<std::uint16_t>(nextTiffRow(row, buffer)); }

struct ClipAndTolerance {
  RasterClip clip = rasterGetClip();
  int width = 0, height = 0;
  ClipAndTolerance() { getScaleTolerance(&width, &height); }
  ~ClipAndTolerance() {
    rasterSetClip(clip);
    setScaleTolerance(width, height);
  }
};

}  // namespace

int drawLineRASTER(Handle handle) {
  if (firstPass()) return 0;
  LockedObject object(handle);
  if (!object) return 1;
  const RasterBandState& s = rasterBandState();
  const Box box = boxOf(object);
  const bool horizontal = box.y1 == box.y2;
  const int w = widthDots(object.bytes()[kObjLineWidth], horizontal ? s.ydpi : s.xdpi);
  const int top = std::min(box.y1, box.y2) - w;
  const int bottom = std::max(box.y1, box.y2) + w - 1;
  if (tooHigh(handle, object, top, bottom)) return 0;
  if (object.uword(kObjLineStyle) == kNoLine) {
    markObjectDone(handle);
    setObjectPercent(100, 100);
    return 0;
  }
  if (missesBand(top, bottom)) return 0;
  rasterSetColour(object.bytes()[kObjColour]);
  patternOff();
  int x1 = box.x1, x2 = box.x2, y1 = band(box.y1), y2 = band(box.y2);
  for (int i = 0; i < w; ++i) {
    rasterLine(x1, y1, x2, y2);
    if (horizontal) ++y1, ++y2;
    else ++x1, ++x2;
  }
  doneWhenReached(handle, bottom);
  if (horizontal) setObjectPercent(100, 100);
  else reportObjectProgress(std::min(box.y1, box.y2), std::max(box.y1, box.y2), std::abs(box.y2 - box.y1));
  return 0;
}

int drawRectRASTER(Handle handle) {
  LockedObject object(handle);
  if (!object) return 1;
  const std::uint16_t frameId = object.uword(kObjFrameId);
  if (firstPass()) return frameId != 0 ? registerFrameLines(frameId, rasterBandState().ydpi, rasterBandState().yOffset) : 0;
  const RasterBandState& s = rasterBandState();
  const Box box = boxOf(object);
  const int wx = widthDots(object.bytes()[kObjLineWidth], s.xdpi);
  const int wy = widthDots(object.bytes()[kObjLineWidth], s.ydpi);
  const int top = box.y1 - wy;
  const int bottom = box.y2 + wy;
  if (tooHigh(handle, object, top, bottom)) return 0;
  if (missesBand(top, bottom)) return 0;
  rasterSetColour(object.bytes()[kObjColour]);
  patternOff();
  int x1 = box.x1, x2 = box.x2, y1 = band(top), y2 = band(bottom);
  if (object.uword(kObjLineStyle) != kNoLine) {
    for (int i = 0; i < wx; ++i, ++x1, --x2) {
      rasterLine(x1, y1, x1, y2);
      rasterLine(x2, y1, x2, y2);
    }
    for (int i = 0; i < wy; ++i, ++y1, --y2) {
      rasterLine(x1, y1, x2, y1);
      rasterLine(x1, y2, x2, y2);
    }
  }
  if (object.bytes()[kObjType] != 0 && object.bytes()[kObjFill] != 0) {
    rasterSetColour(0);
    scaledPattern(object);
    rasterSetPatternPhase(x1, y1 + s.bandTop);
    rasterRect(x1, y1, x2, y2, kRasterFill);
    patternOff();
  }
  if (frameId != 0 && frameHasText(frameId) != 0) {
    if (const int rc = drawFrameBandRASTER(frameId); rc != 0) return rc;
  }
  doneWhenReached(handle, bottom);
  reportObjectProgress(top, bottom, bottom - top + 1);
  return 0;
}

int drawRRectRASTER(Handle handle) {
  if (firstPass()) return 0;
  LockedObject object(handle);
  if (!object) return 1;
  const RasterBandState& s = rasterBandState();
  const Box box = boxOf(object);
  if (tooHigh(handle, object, box.y1, box.y2)) return 0;
  if (missesBand(box.y1, box.y2)) return 0;
  const int rx = twipsToDots(kCornerTwips, s.xdpi);
  const int ry = twipsToDots(kCornerTwips, s.ydpi);
  const int X1 = box.x1, X2 = box.x2, Y1 = band(box.y1), Y2 = band(box.y2);
  const auto corners = cornersOf(X1, Y1, X2, Y2, rx, ry);
  const auto sector = [&](const Corner& c, int mode) {
    rasterArc(mode, c.bx1, c.by1, c.bx2, c.by2, c.sx, c.sy, c.ex, c.ey, s.bandTop);
  };
  if (object.bytes()[kObjFill] != 0) {
    rasterSetColour(0);
    scaledPattern(object);
    const auto part = [&](int x, int y) { rasterSetPatternPhase(x, y + s.bandTop); };
    const int rects[3][4] = {{X1 + rx, Y1, X2 - rx, Y2}, {X1, Y1 + ry, X2, Y2 - ry}, {X1 + rx, Y2 - ry, X2 - rx, Y2}};
    part(corners[0].bx1, corners[0].by1), sector(corners[0], kRasterFill);
    part(rects[0][0], rects[0][1]), rasterRect(rects[0][0], rects[0][1], rects[0][2], rects[0][3], kRasterFill);
    part(corners[1].bx1, corners[1].by1), sector(corners[1], kRasterFill);
    part(rects[1][0], rects[1][1]), rasterRect(rects[1][0], rects[1][1], rects[1][2], rects[1][3], kRasterFill);
    part(corners[2].bx1, corners[2].by1), sector(corners[2], kRasterFill);
    part(rects[2][0], rects[2][1]), rasterRect(rects[2][0], rects[2][1], rects[2][2], rects[2][3], kRasterFill);
    part(corners[3].bx1, corners[3].by1), sector(corners[3], kRasterFill);
  }
  rasterSetColour(object.bytes()[kObjColour]);
  patternOff();
  const int edges[4][4] = {{X1 + rx, Y1, X2 - rx, Y1}, {X2, Y1 + ry, X2, Y2 - ry}, {X1 + rx, Y2, X2 - rx, Y2}, {X1, Y1 + ry, X1, Y2 - ry}};
  for (int i = 0; i < 4; ++i) {
    sector(corners[static_cast<std::size_t>(i)], 2);
    rasterLine(edges[i][0], edges[i][1], edges[i][2], edges[i][3]);
  }
  doneWhenReached(handle, box.y2);
  reportObjectProgress(box.y1, box.y2, box.y2 - box.y1 + 1);
  return 0;
}

int drawEllipseRASTER(Handle handle) {
  if (firstPass()) return 0;
  LockedObject object(handle);
  if (!object) return 1;
  const RasterBandState& s = rasterBandState();
  const Box box = boxOf(object);
  if (tooHigh(handle, object, box.y1, box.y2)) return 0;
  if (missesBand(box.y1, box.y2)) return 0;
  if (object.bytes()[kObjFill] != 0) {
    rasterSetColour(0);
    scaledPattern(object);
    rasterSetPatternPhase(box.x1, box.y1);
    rasterEllipse(kRasterFill, box.x1, band(box.y1), box.x2, band(box.y2), s.bandTop);
  }
  rasterSetColour(object.bytes()[kObjColour]);
  patternOff();
  rasterEllipse(2, box.x1, band(box.y1), box.x2, band(box.y2), s.bandTop);
  doneWhenReached(handle, box.y2);
  reportObjectProgress(box.y1, box.y2, box.y2 - box.y1 + 1);
  return 0;
}

// Rows of a picture of `height` rows from page row y1 that the band needs, one row of margin either side.
static void bandRowsOf(int y1, int height, int& first, int& last) {
  const RasterBandState& s = rasterBandState();
  first = y1 < s.bandTop ? s.bandTop - y1 - 1 : 0;
  last = y1 + height - 1 > s.bandBottom ? s.bandBottom - y1 + 1 : height;
}

static int drawBitmapInBand(int x1, int y1, int x2, int y2, Handle bitmap, std::uint16_t flags) {
  if (missesBand(y1, y2)) return 0;
  const int height = y2 - y1 + 1;
  int first = 0, last = 0;
  bandRowsOf(y1, height, first, last);
  scaleBitmapHandle(bitmap, x2 - x1 + 1, height, x1, band(y1), kScalerDrawWord, (flags & kOpaque) != 0 ? kScaleReplaceMode : 0,
                    first, last);
  reportObjectProgress(y1, y2, height);
  return 0;
}

int drawBitmapRASTER(Handle handle) {
  if (firstPass()) return 0;
  LockedObject object(handle);
  if (!object) return 1;
  const Box box = boxOf(object);
  if (tooHigh(handle, object, box.y1, box.y2)) return 0;
  const int rc = drawBitmapInBand(box.x1, box.y1, box.x2, box.y2, object.uword(kObjData), object.uword(kObjFlags));
  doneWhenReached(handle, box.y2);
  return rc;
}

int drawPictureRASTER(Handle handle) {
  if (firstPass()) return 0;
  LockedObject object(handle);
  if (!object) return 1;
  const RasterBandState& s = rasterBandState();
  const Box box = boxOf(object);
  if (tooHigh(handle, object, box.y1, box.y2)) return 0;
  if (missesBand(box.y1, box.y2)) return 0;
  const ClipAndTolerance restore;
  setScaleTolerance(kPictureTolerance, kPictureTolerance);
  const std::uint16_t kind = object.uword(kObjPictureKind);
  const std::uint16_t flags = object.uword(kObjFlags);
  if (kind == kPictureInMemory) {
    drawBitmapInBand(box.x1, box.y1, box.x2, box.y2, object.uword(kObjData), flags);
  } else if (kind == kPictureKindTiff || kind == kPictureKindTextArt) {
    const int angle = ((flags >> 10) & 3) * 90;
    int mirror = (flags >> 8) & 3;
    int targetWidth = box.x2 - box.x1 + 1;
    int targetHeight = box.y2 - box.y1 + 1;
    int cropX = 0, cropY = 0;
    if ((object.bytes()[kObjFlagsByte] & kCropped) != 0) {
      const int w = kObjPictureWords;
      targetWidth = twipsToDots(object.word(w + 12) - object.word(w + 8), s.xdpi) + 1;
      targetHeight = twipsToDots(object.word(w + 14) - object.word(w + 10), s.ydpi) + 1;
      cropX = twipsToDots(object.word(w), s.xdpi);
      cropY = twipsToDots(object.word(w + 2), s.ydpi);
    }
    char path[81] = {};
    std::memcpy(path, object.bytes() + kObjPicturePath, 80);
    TiffContext context;
    if (tiffOpen(path, &context) != 0) {
      doneWhenReached(handle, box.y2);
      return reportTiffFailure(path, nullptr);
    }
    const Handle preloaded = object.uword(kObjData);
    int imageWidth = context.full.width;
    int imageHeight = context.full.height;
    if (pageLoop().landscape && preloaded != 0) {
      std::swap(imageWidth, imageHeight);
      mirror = ((mirror & 1) << 1) | ((mirror >> 1) & 1);
    }
    const bool turned = angle == 90 || angle == 270;
    const int sourceWidth = turned ? imageHeight : imageWidth;
    const int sourceHeight = turned ? imageWidth : imageHeight;
    int first = 0, last = 0;
    bandRowsOf(box.y1 - cropY, targetHeight, first, last);
    beginTiffRows(angle, mirror, context, (sourceWidth + 7) / 8, turned ? imageWidth : imageHeight, sourceWidth,
                  (flags & kInverse) != 0 ? 1 : 0, preloaded);
    RasterClip clip = restore.clip;
    // Only the box shows, also of a cropped picture's full image.
    clip.x1 = std::max(box.x1, 0);
    clip.x2 = box.x2;
    clip.y1 = band(box.y1);
    clip.y2 = band(box.y2);
    rasterSetClip(clip);
    operationStatus = 0;
    scaleBitmap(sourceWidth, sourceHeight, targetWidth, targetHeight, box.x1 - cropX, band(box.y1) - cropY, kScalerDrawWord,
                (flags & kOpaque) != 0 ? kScaleReplaceMode : 0, first, last, tiffRowSource);
    const bool readFailed = operationStatus == kStatusRowSourceStopped;
    endTiffRows();
    tiffClose();
    // A picture whose rows cannot be read is not printed as blank paper: the record fails.
    if (readFailed) return reportTiffFailure(path, &context);
    reportObjectProgress(box.y1, box.y2, box.y2 - box.y1 + 1);
  }
  if (box.y2 <= s.bandBottom) {
    if ((kind == kPictureKindTiff || kind == kPictureKindTextArt) && object.uword(kObjData) != 0) {
      globalFree(object.uword(kObjData));
      doc::putU16(object.bytes(), kObjData, 0);
    }
    markObjectDone(handle);
  }
  return 0;
}
