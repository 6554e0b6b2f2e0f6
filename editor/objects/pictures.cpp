// Pictures on screen: a bitmap of the box's size drawn as it is, any other through a scaled copy kept
// with the object (or, when none may be kept, scaled row by row for the rows the clip shows), and the
// checkerboard placeholder when pictures are off.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pictures/bitmap.h"
#include "document/pictures/scaler.h"
#include "editor/objects/object_drawing.h"
#include "editor/objects/object_geometry.h"
#include "editor/objects/page_objects_view.h"
#include "editor/view/page_view.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/input/devices.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/services/program_services.h"
#include "foundation/video/video_binding.h"
#include "foundation/dialogs/dialog_engine.h"

using doc::i16At;
using doc::putU16;
using doc::u16At;

namespace {

// The largest scaled copy, in bytes, that may stay with an object; drawPictureObject compares rows
// times row bytes with it.
constexpr std::uint32_t kKeptCopyLimit = 65535;

// The picture's bitmap locked and checked; null when it has none or its block is not a whole bitmap.
const std::uint8_t* lockBitmap(Handle bitmap) {
  if (bitmap == 0) return nullptr;
  const auto* bytes = static_cast<const std::uint8_t*>(globalLock(bitmap));
  if (!bytes) return nullptr;
  // The lock is given back before a null return, so a caller owes a globalUnlock only for a
  // pointer it received.
  if (!bitmapBlockValid({bytes, globalSize(bitmap)})) {
    globalUnlock(bitmap);
    return nullptr;
  }
  return bytes;
}

// The progress of a scaling shown on the status line: 0, 10, 20 ... percent of the source rows.
struct Progress {
  // Borrowed from the locked bitmap: it is valid only while drawPictureObject holds that lock
  // during the row-by-row scaling.
  const std::uint8_t* source = nullptr;
  int rowBytes = 0;
  int rowsPerStep = 1;
  int nextRow = 0;
  int percent = 0;
};
// Kept at file level because the row callback receives just a row number and a buffer. It is set
// afresh before the scaleBitmap call that uses it.
Progress progress;

std::uint16_t progressRow(int row, std::uint8_t* buffer) {
  // One step is shown per call at most. A bitmap of 95 rows has steps of 9 rows, so row 0 shows
  // 0%, row 9 shows 10% and row 90 shows 100%; the test on percent then stops further messages.
  if (row >= progress.nextRow && progress.percent <= 100) {
    char text[32];
    std::snprintf(text, sizeof text, "%d%% of image resized.", progress.percent);
    showStatusText(text);
    progress.percent += 10;
    progress.nextRow += progress.rowsPerStep;
  }
  // The row goes behind a header's worth of bytes left free at the start of the buffer, which must
  // therefore hold kBitmapHeaderSize plus one source row.
  std::memcpy(buffer + kBitmapHeaderSize, progress.source + kBitmapHeaderSize + static_cast<std::size_t>(row) * progress.rowBytes,
              static_cast<std::size_t>(progress.rowBytes));
  return 0;
}

int errorBox(const char* text);

}  // namespace

void drawPicturePlaceholder(const std::uint8_t* r) {
  const ObjectBox box = normalisedBox(readObjectBox(r));
  const int x1 = pageToScreenX(box.left), y1 = pageToScreenY(box.top);
  const int x2 = pageToScreenX(box.right), y2 = pageToScreenY(box.bottom);
  videoSetColor(0);
  videoSetFillPattern(kPlaceholderPattern);
  videoDrawBox(kShapeFilled, x1, y1, x2, y2);
  resetFill();
  // The name may fill its field without a terminating zero: it is read within the field.
  char name[kObjNameSize + 1] = {};
  std::memcpy(name, r + kObjName, kObjNameSize);
  const int length = static_cast<int>(std::strlen(name));
  const int cw = cellWidth(), ch = cellHeight();
  // The name appears only when it fits the box whole, in both directions. Five characters of 8
  // pixels in a box 100 pixels wide take 40, so the text starts 30 pixels in.
  if (length > 0 && length * cw <= x2 - x1 + 1 && ch <= y2 - y1 + 1) {
    videoSetColor(editorState().textColor);
    drawTextAt(name, x1 + (x2 - x1 + 1 - length * cw) / 2, y1 + (y2 - y1 + 1 - ch) / 2, 255);
  }
}

// The object stays locked until finish runs, since the record is read and written throughout. Once
// the lock has succeeded, the ways out go through finish, which also restores the clip saved here
// before it is narrowed.
void drawPictureObject(Handle object) {
  auto* r = static_cast<std::uint8_t*>(globalLock(object));
  if (!r) return;
  std::int16_t kept[4];
  videoGetClip(kept);
  const EditorState& s = editorState();
  const PageView& v = s.pageView;
  int rowTop = v.viewTop, rowBottom = v.viewBottom;
  if (s.redraw.fullRedraw == 0) {
    clipToRedrawRect();
    rowTop = s.redraw.redrawRect.top - 1;
    rowBottom = s.redraw.redrawRect.bottom;
  }
  const int left = i16At(r, kObjBox), top = i16At(r, kObjBox + 2);
  // The box's edges are inclusive, hence the + 1: a box from 10 to 209 is 200 wide.
  const int boxW = i16At(r, kObjBox + 4) - left + 1, boxH = i16At(r, kObjBox + 6) - top + 1;
  const int x = pageToScreenX(left), y = pageToScreenY(top);
  const Handle bitmapHandle = u16At(r, kObjData);
  const std::uint8_t* bitmap = documentWord(kHdrShowPictures, 1) != 0 ? lockBitmap(bitmapHandle) : nullptr;

  // Captures bitmap by reference, so it sees the value at the time of the call. Code that unlocks
  // the bitmap earlier must set the pointer to null, or the block would be unlocked twice.
  auto finish = [&] {
    if (bitmap) globalUnlock(bitmapHandle);
    globalUnlock(object);
    videoSetClip(kept[0], kept[1], kept[2], kept[3]);
  };
  if (!bitmap || boxW <= 0 || boxH <= 0) {
    drawPicturePlaceholder(r);
    return finish();
  }
  const std::uint16_t mode = (u16At(r, kObjFlags) & 1) ? 3 : 1;
  const int bitmapW = bitmapWidth(bitmap), bitmapH = bitmapHeight(bitmap);
  // A flag of 0 means the picture has not needed scaling so far. A difference of one pixel either
  // way still counts as the same size, so a bitmap 200 wide in a box 201 wide is drawn directly.
  // Once set to 1, the flag makes later draws skip this comparison.
  if (r[kObjScaledFlag] == 0) {
    if (std::abs(bitmapW - boxW) <= 1 && std::abs(bitmapH - boxH) <= 1) {
      putMonoImage(x, y, bitmap, mode);
      return finish();
    }
    r[kObjScaledFlag] = 1;
  }
  // A kept copy ends the drawing here even when it cannot be locked; in that case no picture is
  // drawn on this pass and no new scaling is started.
  if (const Handle copy = u16At(r, kObjScreenCopy); copy != 0) {
    if (const auto* image = static_cast<const std::uint8_t*>(globalLock(copy))) {
      putMonoImage(x, y, image, mode);
      globalUnlock(copy);
    }
    return finish();
  }

  std::uint16_t options = s.pictureScaleOptions;
  // 600 rows of 100 bytes come to 60000 and may be kept; 700 such rows come to 70000 and may not.
  // The document's own setting can also forbid keeping.
  const std::uint32_t copySize = static_cast<std::uint32_t>(boxH) * static_cast<std::uint32_t>(bitmapRowBytes(boxW));
  const bool keep = copySize <= kKeptCopyLimit && documentWord(kHdrKeepScaledCopies, 1) != 0;
  if (!keep) options &= static_cast<std::uint16_t>(~kScaleWholeTarget);
  if (u16At(r, kObjFlags) & 1) options |= kScaleReplaceMode;
  int firstRow = 0, lastRow = 32767;
  // Only a scaling that is not kept may be cut to the visible rows; a kept copy must be whole for
  // later draws. With rowTop 50 and y 40 the first row is 10, while 32767 leaves the end open.
  if (!keep) {
    if (y < rowTop) firstRow = rowTop - y;
    if (y + boxH - 1 > rowBottom) lastRow = rowBottom - y;
  }

  const ObjectViewHooks& hooks = objectViewHooks();
  // The program's fatal handler is set aside during the scaling, and failure is read from a zero
  // result and operationStatus instead. The status is therefore cleared first, and the handler is
  // put back right after the scaling.
  globalSetFatalHandler(noFatalHandler);
  operationStatus = kStatusNone;
  Handle result = 0;
  const bool inside = x >= v.viewLeft && x + boxW - 1 <= v.viewRight && y >= v.viewTop && y + boxH - 1 <= v.viewBottom;
  // A picture wholly inside the view is scaled from its handle, which is unlocked beforehand.
  // Otherwise progressRow supplies the source rows through the pointer in progress, so there the
  // bitmap has to stay locked until scaleBitmap returns.
  if (inside) {
    globalUnlock(bitmapHandle);
    bitmap = nullptr;
    result = scaleBitmapHandle(bitmapHandle, boxW, boxH, x, y, s.textColor, options, firstRow, lastRow);
  } else {
    progress = {bitmap, bitmapRowBytes(bitmapW), std::max(bitmapH / 10, 1), 0, 0};
    result = scaleBitmap(bitmapW, bitmapH, boxW, boxH, x, y, s.textColor, options, firstRow, lastRow, progressRow);
    showStatusText(" ");
  }
  globalSetFatalHandler(hooks.programFatal ? hooks.programFatal : noFatalHandler);
  // A zero is stored as well and means no kept copy: the next draw finds none and scales again.
  putU16(r, kObjScreenCopy, result);

  if (keep && result == 0) {
    if (operationStatus == kStatusPictureTooLarge) {
      beep();
      showMouse();
      errorBox("Bitmap graphic image too large!");
      hideMouse();
      // Falls back to the picture's natural size. With the flag cleared and the box set to the
      // bitmap's dimensions, the next draw takes the unscaled path above. A left edge of 10 and a
      // bitmap 200 wide give a right edge of 209. If the bitmap cannot be locked again, the box
      // keeps its size.
      r[kObjScaledFlag] = 0;
      if (!bitmap) bitmap = lockBitmap(bitmapHandle);
      if (bitmap) {
        // Drawn in the picture's own image mode: the scaling options word as a mode would invert it.
        putMonoImage(x, y, bitmap, mode);
        putU16(r, kObjBox + 4, static_cast<std::uint16_t>(left + bitmapWidth(bitmap) - 1));
        putU16(r, kObjBox + 6, static_cast<std::uint16_t>(top + bitmapHeight(bitmap) - 1));
      }
      markModified();
    } else {
      programServices().reportInsufficientMemory();
      drawPicturePlaceholder(r);
    }
  }
  finish();
}

namespace {
int errorBox(const char* text) {
  const ObjectViewHooks& hooks = objectViewHooks();
  return hooks.errorBox ? hooks.errorBox(text) : showErrorBox(text);
}
}  // namespace
