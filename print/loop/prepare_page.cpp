// Page preparation before the first band: missing pictures, preloaded images, and the turn of a
// landscape page for a printer fed in portrait.
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pictures/bitmap.h"
#include "document/pictures/tiff_reader.h"
#include "foundation/debug/debug.h"
#include "print/dispatch/dispatch.h"
#include "print/loop/page_loop.h"
#include "print/status/status_box.h"

namespace {

// Gets a page's objects ready for banding: old picture images are dropped, small ones are loaded
// again within a memory budget, and a landscape page is turned a quarter anticlockwise.
// preparePage runs the steps in a fixed order and stops at the first nonzero code. The steps share
// the object records, reached by locking a handle, and above all the kObjData word, which holds an
// image handle or 0.
constexpr const char* kInternalError = "An internal error has occurred.";
constexpr std::uint32_t kPreloadLimit = 60000;
constexpr std::uint32_t kBudgetReserve = 40000;
constexpr std::uint32_t kPreloadSlack = 10240 + 4;

bool isPreloadable(const std::uint8_t* r) {
  if (r[kObjType] != static_cast<std::uint8_t>(ObjectType::PictureFile)) return false;
  const std::uint16_t kind = doc::u16At(r, kObjPictureKind);
  return kind == kPictureKindTiff || kind == kPictureKindTextArt;
}

std::string picturePath(const std::uint8_t* r) {
  return std::string(reinterpret_cast<const char*>(r + kObjPicturePath),
                     strnlen(reinterpret_cast<const char*>(r + kObjPicturePath), kPathSize));
}

// Replaces the bitmap in `field` of the object by its quarter turn.
int turnBitmapField(std::uint8_t* r, std::size_t field) {
  // The caller keeps the object locked, since r is written at the end. The old bitmap is freed
  // only once the turned one exists, so a failure returns 1 with the field unchanged.
  const Handle old = doc::u16At(r, field);
  showPrintStatus(4, "Rotating bitmap");
  const Handle turned = rotateBitmap90(old);
  showPrintStatus(4, nullptr);
  if (turned == 0) return 1;
  globalFree(old);
  doc::putU16(r, field, turned);
  return 0;
}

}  // namespace

int preparePage(int count) {
  if (const int rc = resolveMissingPictures(count); rc != 0) return rc;
  // Must come before loadTIFFs, which overwrites kObjData without freeing what it held and takes
  // its budget from the memory free at that moment.
  killTIFFscreens(count);
  if (const int rc = loadTIFFs(count); rc != 0) return rc;
  // processFTR sets both values before it prints the pages. A portrait page, or any page for
  // PostScript, keeps its coordinates and bitmaps as they are.
  if (!pageLoop().landscape || printerType() == kPrinterPostScript) return 0;
  if (const int rc = rotateBoundings(count); rc != 0) return rc;
  return rotateBitmaps(count);
}

int killTIFFscreens(int count) {
  long saved = 0;
  for (int i = 0; i < count; ++i) {
    const Handle object = getPageObject(i);
    auto* r = static_cast<std::uint8_t*>(globalLock(object));
    if (r == nullptr) continue;
    if (isPreloadable(r) && doc::u16At(r, kObjData) != 0) {
      const Handle image = doc::u16At(r, kObjData);
      saved += static_cast<long>(globalSize(image));
      globalFree(image);
      // With the old handle left in place, rotateBitmaps could try to turn a bitmap that is
      // already freed.
      doc::putU16(r, kObjData, 0);
    }
    globalUnlock(object);
  }
  debugPrintf("killTIFFscreens: %ld bytes saved", saved);
  return 0;
}

int loadTIFFs(int count) {
  // The budget is read once, in bytes, and then counted down by hand: the estimated size plus 1024
  // for each loaded image.
  long budget = static_cast<long>(globalAvailKB(kMemCon | kMemExp)) * 1024;
  for (int i = 0; i < count; ++i) {
    const Handle object = getPageObject(i);
    if (isObjectDone(object)) continue;
    auto* r = static_cast<std::uint8_t*>(globalLock(object));
    if (r == nullptr) continue;
    if (!isPreloadable(r)) {
      globalUnlock(object);
      continue;
    }
    const std::string path = picturePath(r);
    globalUnlock(object);
    TiffContext context;
    const int opened = tiffOpen(path, &context);
    tiffClose();
    if (opened != 0) {
      debugPrintf("loadTIFFs: EXCEPTION - #1 unable to load TIFF \"%s\"", path.c_str());
      prtShowErrorMessage(kMessageReadFailed.id, path.c_str());
      return opened;
    }
    const long width = context.full.width, height = context.full.height;
    // Rows are rounded up to whole bytes at one bit a pixel. A picture of 1000 by 398 gives 125 *
    // 398 + 10244 = 59994 and may load; with 400 rows it is 60244, over the limit of 60000.
    long size = ((width + 7) / 8) * height + static_cast<long>(kPreloadSlack);
    if (context.compression != kTiffNoCompression) {
      debugPrintf("loadTIFFs: image is compressed");
      size *= 2;
    }
    if (std::getenv("TIFFLOAD") != nullptr) size = kPreloadLimit + 1;
    if (size > static_cast<long>(kPreloadLimit)) {
      debugPrintf("loadTIFFs: image \"%s\" NOT loaded -- %ld bytes, %ld bytes remaining", path.c_str(), size, budget);
      continue;
    }
    // Being short of room is not an error: the picture stays without an image. From a budget of
    // 100000, a size of 59994 leaves 40006 and passes; the budget then drops to 38982, below the
    // reserve, so no later image loads.
    if (budget - size < static_cast<long>(kBudgetReserve) ||
        !globalMakeRoom(kMemCon, static_cast<std::uint32_t>(size)))
      continue;
    showPrintStatus(4, "Loading TIFF");
    Handle image = 0;
    const int read = tiffScreenRead(path, static_cast<int>(width), static_cast<int>(height), &image, -1, -1, 0x8000);
    showPrintStatus(4, nullptr);
    // The reader has said why it could not make the picture, naming the file.
    if (read != 0 || image == 0) {
      debugPrintf("loadTIFFs: EXCEPTION - #2 unable to load TIFF \"%s\"", path.c_str());
      return 1;
    }
    r = static_cast<std::uint8_t*>(globalLock(object));
    if (r == nullptr) {
      globalFree(image);
      return 1;
    }
    doc::putU16(r, kObjData, image);
    globalUnlock(object);
    debugPrintf("loadTIFFs: image \"%s\" loaded -- %ld bytes, %ld bytes remaining", path.c_str(), size,
                budget - size - 1024);
    budget -= size + 1024;
  }
  return 0;
}

int rotateBoundings(int count) {
  const Handle header = getDocHeader();
  const auto* h = static_cast<const std::uint8_t*>(globalLock(header));
  if (h == nullptr) {
    debugPrintf("rotateBoundings: EXCEPTION - failed on lock of header handle %d", header);
    prtShowMessage(kInternalError);
    return 1;
  }
  const int width = doc::i16At(h, kHdrPageWidth);
  globalUnlock(header);
  for (int i = 0; i < count; ++i) {
    const Handle object = getPageObject(i);
    auto* r = static_cast<std::uint8_t*>(globalLock(object));
    if (r == nullptr) {
      debugPrintf("rotateBoundings: EXCEPTION - failed on lock of object handle %d", object);
      prtShowMessage(kInternalError);
      return 1;
    }
    const auto type = static_cast<ObjectType>(r[kObjType]);
    // Page numbers and headers or footers keep their boxes. For kPrinterPclGl2 only bitmaps and
    // picture files have theirs turned.
    const bool skipped = type == ObjectType::PageNumber || type == ObjectType::HeaderFooter ||
                         (printerType() == kPrinterPclGl2 && type != ObjectType::Bitmap &&
                          type != ObjectType::PictureFile);
    if (!skipped) {
      const int x1 = doc::i16At(r, kObjBox), y1 = doc::i16At(r, kObjBox + 2);
      const int x2 = doc::i16At(r, kObjBox + 4), y2 = doc::i16At(r, kObjBox + 6);
      // A point (x, y) goes to (y, width - x), with the width of the page before the turn. For
      // width 1000, the box (100, 200)-(300, 500) becomes (200, 900)-(500, 700).
      int nx1 = y1, ny1 = width - x1, nx2 = y2, ny2 = width - x2;
      // The turn reverses the order of the y values, so the swap puts the smaller first again:
      // (200, 700)-(500, 900). A line keeps its end points paired, as a swap would tilt it the
      // other way.
      if (type != ObjectType::Line) std::swap(ny1, ny2);
      doc::putU16(r, kObjBox, static_cast<std::uint16_t>(nx1));
      doc::putU16(r, kObjBox + 2, static_cast<std::uint16_t>(ny1));
      doc::putU16(r, kObjBox + 4, static_cast<std::uint16_t>(nx2));
      doc::putU16(r, kObjBox + 6, static_cast<std::uint16_t>(ny2));
    }
    globalUnlock(object);
  }
  return 0;
}

int rotateBitmaps(int count) {
  for (int i = 0; i < count; ++i) {
    const Handle object = getPageObject(i);
    auto* r = static_cast<std::uint8_t*>(globalLock(object));
    if (r == nullptr) {
      debugPrintf("rotateBitmaps: EXCEPTION - failed on lock of object handle %d", object);
      prtShowMessage(kInternalError);
      return 1;
    }
    int rc = 0;
    const auto type = static_cast<ObjectType>(r[kObjType]);
    if (type == ObjectType::Bitmap && doc::u16At(r, kObjData) != 0) rc = turnBitmapField(r, kObjData);
    if (type == ObjectType::PictureFile) {
      if (isPreloadable(r)) {
        const int p = doc::i16At(r, kObjPictureWords + 12);
        // The old words are read before the first write, because sources and targets overlap.
        // Words 128 to 134 turn like a box inside the extent p: with p 800, (100, 50, 300, 250)
        // becomes (50, 500, 250, 700).
        const int w128 = doc::i16At(r, 128), w130 = doc::i16At(r, 130), w132 = doc::i16At(r, 132),
                  w134 = doc::i16At(r, 134), w142 = doc::i16At(r, 142);
        doc::putU16(r, 140, static_cast<std::uint16_t>(w142));
        doc::putU16(r, 142, static_cast<std::uint16_t>(p));
        doc::putU16(r, 128, static_cast<std::uint16_t>(w130));
        doc::putU16(r, 130, static_cast<std::uint16_t>(p - w132));
        doc::putU16(r, 132, static_cast<std::uint16_t>(w134));
        doc::putU16(r, 134, static_cast<std::uint16_t>(p - w128));
      }
      if (doc::u16At(r, kObjData) != 0) {
        rc = turnBitmapField(r, kObjData);
      } else {
        std::uint16_t flags = doc::u16At(r, kObjFlags);
        // With no image to turn, bits 10 and 11 record the turn as a count of quarters: 0 becomes
        // 3, and 1 becomes 0. Adding 3 modulo 4 steps back by one without going negative.
        const int quarter = ((flags >> 10) & 3);
        flags = static_cast<std::uint16_t>((flags & ~0x0C00) | (((quarter + 3) % 4) << 10));
        doc::putU16(r, kObjFlags, flags);
      }
    }
    globalUnlock(object);
    if (rc != 0) return rc;
  }
  return 0;
}

// Returns a new bitmap that the caller must free, leaving the source in place, or 0 if none could
// be made. Width and height change places: 300 by 200 gives 200 by 300.
Handle rotateBitmap90(Handle bitmap) {
  const auto* source = static_cast<std::uint8_t*>(globalLock(bitmap));
  if (source == nullptr) return 0;
  const int w = bitmapWidth(source), h = bitmapHeight(source);
  const std::uint32_t size = bitmapBlockSize(h, w);
  const Handle turned = size <= kBitmapMaxBlock ? createBitmap(h, w) : 0;
  if (turned == 0) {
    debugPrintf("rotateBitmap90: EXCEPTION - out of memory, new bitmap size = %ld", static_cast<long>(size));
    globalUnlock(bitmap);
    return 0;
  }
  auto* destination = static_cast<std::uint8_t*>(globalLock(turned));
  if (destination == nullptr) {
    debugPrintf("rotateBitmap90: EXCEPTION - couldn't lock, new bitmap size = %ld", static_cast<long>(size));
    globalFree(turned);
    globalUnlock(bitmap);
    return 0;
  }
  // transformRows is given no bitmaps and works on the pair selected here, so both stay locked
  // until the loop ends.
  selectBitmaps(const_cast<std::uint8_t*>(source), destination, kTurnAnticlockwise);
  // Row by row, with a busy step for about every 1000 pixels.
  long pixels = 0;
  for (int y = 0; y < h; ++y) {
    transformRows(y, 1);
    // The remainder carries over: rows of 300 pixels give the first step at the fourth row, with
    // 200 left.
    for (pixels += w; pixels >= 1000; pixels -= 1000) stepBusyIndicator();
  }
  globalUnlock(turned);
  globalUnlock(bitmap);
  return turned;
}
