// The interactive crop of a picture (Objects > Crop Image, then a click on the picture): a band held
// inside the picture's box, with its size read out in the current unit, then "Ok to Crop?"; a picture
// file records the crop relative to its uncropped picture, and the bitmap is cut to the band.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pictures/bitmap.h"
#include "editor/clipboard/clipboard.h"
#include "editor/interaction/creation.h"
#include "editor/interaction/object_commands.h"
#include "editor/interaction/selection.h"
#include "editor/objects/page_objects_view.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/menus.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "editor/toolbox/toolbox.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/regions.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/video/video_binding.h"

namespace {

constexpr int kToolCropBand = 12;
constexpr std::size_t kCropRecord = kObjPictureWords;  // left, top, right, bottom, 0, 0, width, height (twips)
// Set once the record holds a crop. recordCrop then adds to the crop instead of starting afresh,
// and setObjectBox in object_commands.cpp tests the same bit before it scales the crop words.
constexpr std::uint8_t kCroppedMark = 0x40;

// Rows hold one bit a pixel, rounded up to whole bytes: 17 pixels take (17 + 7) / 8 = 3 bytes.
int bitmapRowBytes(int width) { return (width + 7) / 8; }

// Drawn by XOR, so a second call with the same band takes it off again. That works only while the
// view has not scrolled between the two calls.
void xorCropBand(const ObjectBox& band) {
  const ObjectBox b = normalisedBox(band);
  // A band under 2 units either way draws nothing, as at the first press. The matching erase
  // returns here too, so draw and erase stay paired.
  if (b.right - b.left < 2 || b.bottom - b.top < 2 || b.right - b.left > 32766 || b.bottom - b.top > 32766) return;
  const PageView& v = pageView();
  const int l = std::max(pageToScreenX(b.left), v.viewLeft), r = std::min(pageToScreenX(b.right), v.viewRight);
  const int t = std::max(pageToScreenY(b.top), v.viewTop), bo = std::min(pageToScreenY(b.bottom), v.viewBottom);
  // The edges were cut to the view, so a band lying wholly outside it ends with its sides crossed.
  if (l > r || t > bo) return;
  hideMouse();
  clipToView();
  xorScreenBox(l, t, r, bo);
  markBoxOnRulers(l, t, r, bo);
  showMouse();
}

void showReadout(const ObjectBox& band) {
  const VideoState* state = videoGetState();
  const int unit = editorState().workspace.measureUnit;
  // Dots per inch over units per inch gives dots per unit. At 72 dots, a band from 0 to 143 counts
  // 144 dots (both edges belong to it): 2.0000 inches, or 144 / 12 = 12.0000 picas.
  const double perInch = unit == kUnitPicas ? 6.0 : unit == kUnitCentimetres ? 2.54 : 1.0;
  const char* name = unit == kUnitPicas ? "(picas)" : unit == kUnitCentimetres ? "(cm)" : "(inches)";
  const double dpiX = state != nullptr && state->resolutionY > 0 ? state->resolutionY : 72.0;
  const double dpiY = state != nullptr && state->resolutionX > 0 ? state->resolutionX : 72.0;
  const ObjectBox b = normalisedBox(band);
  char text[80];
  std::snprintf(text, sizeof text, "Width: %.4f Height %.4f %s", (b.right - b.left + 1) / (dpiX / perInch),
                (b.bottom - b.top + 1) / (dpiY / perInch), name);
  // Padded to the status line's width, so that no longer text shows behind it.
  std::string line(text);
  line.resize(69, ' ');
  const int rows = state != nullptr && cellHeight() > 0 ? state->screenHeight / cellHeight() : 30;
  // The clip in force is lifted for the status row and put back afterwards, so the caller's
  // drawing stays confined as before.
  std::int16_t clip[4];
  videoGetClip(clip);
  videoResetClip();
  hideMouse();
  drawTextAt(line.c_str(), 0, (rows - 1) * cellHeight(), 0);
  showMouse();
  videoSetClip(clip[0], clip[1], clip[2], clip[3]);
}

// Gives a point, not a box: the nearest position inside the box, in left and top. Right and bottom
// carry nothing.
ObjectBox clampInto(const ObjectBox& box, int x, int y) {
  return {std::clamp(x, box.left, box.right), std::clamp(y, box.top, box.bottom), 0, 0};
}

// The crop record of a picture file: the band's edges relative to the box in twips; a later crop adds to
// the recorded start, so the record stays relative to the uncropped picture.
void recordCrop(Handle object, const ObjectBox& band) {
  auto* r = static_cast<std::uint8_t*>(globalLock(object));
  if (r == nullptr) return;
  const ObjectBox box = readObjectBox(r);
  const ObjectBox b = normalisedBox(band);
  int left = viewToTwipsX(b.left - box.left), top = viewToTwipsY(b.top - box.top);
  int right = viewToTwipsX(b.right - box.left), bottom = viewToTwipsY(b.bottom - box.top);
  const auto word = [&](int i) { return doc::i16At(r, kCropRecord + 2 * static_cast<std::size_t>(i)); };
  const auto put = [&](int i, int v) { doc::putU16(r, kCropRecord + 2 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(v)); };
  // The first crop also stores the picture's full size in words 6 and 7; later crops leave those
  // two alone.
  if ((r[kObjFlagsByte] & kCroppedMark) == 0) {
    put(6, viewToTwipsX(box.right) - viewToTwipsX(box.left));
    put(7, viewToTwipsY(box.bottom) - viewToTwipsY(box.top));
  } else {
    // The size is taken before the start is shifted. With a recorded start of 1440, a new crop
    // from 300 to 1000 is 700 wide and is stored as 1740 to 2440.
    const int width = right - left, height = bottom - top;
    left += word(0);
    top += word(1);
    right = left + width;
    bottom = top + height;
  }
  put(0, left);
  put(1, top);
  put(2, right);
  put(3, bottom);
  put(4, 0);
  put(5, 0);
  r[kObjFlagsByte] = static_cast<std::uint8_t>(r[kObjFlagsByte] | kCroppedMark);
  globalUnlock(object);
}

// Cuts the picture's bitmap to the band. The band is held to the source's own size (which may be a pixel
// smaller than the box), and the byte after a row's last is read only where the row has one.
void cropBitmap(Handle object, const ObjectBox& band) {
  markModified();
  auto* r = static_cast<std::uint8_t*>(globalLock(object));
  if (r == nullptr) return;
  const ObjectBox box = readObjectBox(r);
  // The band is measured in box units, so a scaled picture is cut from its screen copy when it has
  // one, otherwise from its own data.
  const Handle source = r[kObjScaledFlag] != 0 && doc::u16At(r, kObjScreenCopy) != 0 ? doc::u16At(r, kObjScreenCopy)
                                                                                   : doc::u16At(r, kObjData);
  globalUnlock(object);
  const auto* src = source ? static_cast<const std::uint8_t*>(globalLock(source)) : nullptr;
  if (src == nullptr) return;
  const int srcW = doc::u16At(src, 0), srcH = doc::u16At(src, 2), srcRow = bitmapRowBytes(srcW);
  const ObjectBox b = normalisedBox(band);
  const int sx = b.left - box.left, sy = b.top - box.top;
  // With a box 100 wide over a bitmap of 99, a band from 50 to 99 gives min(50, 99 - 50) = 49
  // columns.
  const int width = std::min(b.right - b.left + 1, srcW - sx), height = std::min(b.bottom - b.top + 1, srcH - sy);
  globalUnlock(source);
  if (sx < 0 || sy < 0 || width <= 0 || height <= 0) return;
  const int row = bitmapRowBytes(width);
  const Handle cut = createBitmap(width, height);
  auto* out = cut ? static_cast<std::uint8_t*>(globalLock(cut)) : nullptr;
  src = static_cast<const std::uint8_t*>(globalLock(source));
  // Nothing in the object has changed yet, so giving up here costs just the new bitmap.
  if (out == nullptr || src == nullptr) {
    if (cut) globalUnlockFree(cut);
    if (src) globalUnlock(source);
    reportInsufficientMemory();
    return;
  }
  // A band starting at pixel 19 begins in byte 2 at bit 3: an output byte joins the low 5 bits of
  // one source byte to the top 3 of the next.
  const int startByte = sx / 8, bit = sx % 8;
  for (int y = 0; y < height; ++y) {
    // The 4 bytes skipped are the width and height words that precede the rows.
    const std::uint8_t* from = src + 4 + static_cast<std::size_t>(sy + y) * srcRow;
    std::uint8_t* to = out + 4 + static_cast<std::size_t>(y) * row;
    for (int i = 0; i < row; ++i) {
      const int at = startByte + i;
      // Bits wanted from beyond the source row are filled with ones.
      const std::uint8_t hi = at < srcRow ? from[at] : 0xFF;
      const std::uint8_t lo = at + 1 < srcRow ? from[at + 1] : 0xFF;
      to[i] = bit == 0 ? hi : static_cast<std::uint8_t>(hi << bit | lo >> (8 - bit));
    }
  }
  globalUnlock(source);
  globalUnlock(cut);
  r = static_cast<std::uint8_t*>(globalLock(object));
  if (r == nullptr) {
    globalFree(cut);
    return;
  }
  // The old handles are kept aside and freed after the record points to the cut, so it does not
  // refer to a freed block.
  const Handle oldData = doc::u16At(r, kObjData), oldCopy = doc::u16At(r, kObjScreenCopy);
  r[kObjScaledFlag] = 0;
  doc::putU32(r, kObjKept40, 0);
  doc::putU16(r, kObjScreenCopy, 0);
  doc::putU16(r, kObjData, cut);
  doc::putU32(r, kObjDataLength, globalSize(cut));
  // The right and bottom edges come from the size really cut, not from the band, so box and bitmap
  // agree to the pixel.
  writeObjectBox(r, {b.left, b.top, b.left + width - 1, b.top + height - 1});
  globalUnlock(object);
  if (oldCopy) globalFree(oldCopy);
  if (oldData) globalFree(oldData);
  markPageModified();
}

// Tells whether a press landed on a menu title, a tool cell or a work area region; cropPicture
// takes such a press as giving up the crop.
bool onScreenRegion(const EventRecord& e) {
  const std::uint32_t point = packPoint(e.y, e.x);
  return hitRegion(menuBar().titleRegions, point) > 0 || toolCellAt(e.x, e.y) > 0 ||
         hitRegion(editorState().workAreaRegions, point) > 0;
}

}  // namespace

// Runs its own event loop from the click to the answer, and returns 0 whether the picture was cut,
// refused or left alone.
int cropPicture(Handle object) {
  const auto* r = object ? static_cast<const std::uint8_t*>(globalLock(object)) : nullptr;
  if (r == nullptr) return 0;
  const int type = r[kObjType];
  const int kind = pictureKind(r, object);
  // The record's size is tested before the data handle is read, since a shorter record may not
  // reach that field.
  const bool hasData = hasAttachedData(r[kObjType]) && globalSize(object) >= objectRecordSize(r[kObjType]) &&
                       doc::u16At(r, kObjData) != 0;
  const std::uint16_t flags = doc::u16At(r, kObjFlags);
  globalUnlock(object);
  if (!hasData || !(type == static_cast<int>(ObjectType::Bitmap) || kind == 6 || kind == 10)) {
    showErrorMessage(lytres::kCannotCrop);
    resetCommandMode();
    return 0;
  }
  const ObjectBox box = getObjectBox(object);
  deselectAll();
  // Bit 1 is set for the length of the crop, and the saved flags are put back at the end. An
  // object that lacked the bit is drawn now, so there is a picture to drag over.
  setObjectFlags(object, flags | 1);
  if ((flags & 1) == 0) {
    hideMouse();
    clipToView();
    drawObject(object);
    showMouse();
  }
  selectAndOutline(object);
  shellState().toolPending = true;
  showStatusMessage(lytres::kCropStart);
  // The click that chose the picture must be over first, or its press could be taken as the start
  // of the band.
  waitButtonRelease();
  setToolMode(kToolCropBand);
  setToolCursor(kToolCropBand);
  showStatusMessage(lytres::kCropBand);

  const int mouse = isMousePresent();
  EventRecord e;
  ObjectBox band;
  bool started = false, ended = false;
  // A press inside the picture starts the band and one on a screen region ends the wait; presses
  // elsewhere and other events are dropped.
  while (!started && !ended) {
    pollInput(mouse);
    while (!started && !ended && getEvent(&e)) {
      if (e.type != kEventButtonDown) continue;
      const int x = screenToPageX(e.x), y = screenToPageY(e.y);
      if (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) {
        band = {x, y, x, y};
        started = true;
      } else if (onScreenRegion(e)) {
        ended = true;
      }
    }
  }
  if (started) {
    xorCropBand(band);
    showReadout(band);
    int lastX = e.x, lastY = e.y;
    for (bool released = false; !released;) {
      pollInput(mouse);
      while (!released && getEvent(&e)) {
        if (e.type == kEventButtonUp) released = true;
        // Button-down events that arrive during the drag serve as its movement. Those at an
        // unchanged position are skipped, and the release itself does not move the band.
        if (e.type != kEventButtonDown || (e.x == lastX && e.y == lastY)) continue;
        // The band comes off before the scroll, while its page position still maps to the pixels
        // it was drawn on.
        xorCropBand(band);
        scrollTowardsPoint(e.x, e.y);
        if (e.shift & 3) {
          // Shift moves the whole band, still inside the box.
          const ObjectBox n = normalisedBox(band);
          // The step is limited by the sorted band, as the dragged corner may lie left of or above
          // the first. In a box from 100 to 300, a band from 220 to 280 moves at most 20 right.
          const int dx = std::clamp(e.x - lastX, box.left - n.left, box.right - n.right);
          const int dy = std::clamp(e.y - lastY, box.top - n.top, box.bottom - n.bottom);
          band = {band.left + dx, band.top + dy, band.right + dx, band.bottom + dy};
        } else {
          // The first corner stays fixed; the mouse, held inside the box, sets the opposite one.
          const ObjectBox corner = clampInto(box, screenToPageX(e.x), screenToPageY(e.y));
          band.right = corner.left;
          band.bottom = corner.top;
        }
        lastX = e.x;
        lastY = e.y;
        xorCropBand(band);
        showReadout(band);
      }
    }
    xorCropBand(band);
    hideObjectMarks();
    const int answer = showQuestionBox("Ok to Crop?", "Cropping");
    // An answer of 27 leaves the picture as it was; any other carries out the crop.
    if (answer != 27) {
      // The record comes first: it measures the band against the old box, which cropBitmap
      // overwrites.
      if (type == static_cast<int>(ObjectType::PictureFile)) recordCrop(object, band);
      cropBitmap(object, band);
      clearUndo();
    }
  }
  // The picture's old area holds its new one: repainting it clears what the crop cut off.
  setObjectFlags(object, flags);
  hideObjectMarks();
  repaintArea(box, false, 0);
  showSelectionMarks();
  videoResetClip();
  resetCommandMode();
  return 0;
}
