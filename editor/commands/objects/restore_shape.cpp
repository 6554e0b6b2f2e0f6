/*
 * Brings the selected object back to a regular shape, or a picture to its imported state, and
 * repaints according to what changed. The click action notes the old box and hides the marks; the
 * restoring step then straightens a line or squares a box itself and hands a picture to a routine
 * that undoes its changes one after another. The changes come back as result bits, which choose
 * the kind of redraw. Boxes have inclusive corners, so a width w ends at left + w - 1.
 */
#include "editor/commands/objects/restore_shape.h"

#include <cstdlib>

#include "document/composition/frames.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pictures/bitmap.h"
#include "editor/clipboard/clipboard.h"
#include "editor/commands/objects/flip_rotate.h"
#include "editor/interaction/creation.h"
#include "editor/interaction/object_commands.h"
#include "editor/interaction/selection.h"
#include "editor/state/editor_state.h"
#include "editor/stories/frame_attributes.h"
#include "editor/view/page_view.h"
#include "foundation/dialogs/message_boxes.h"

namespace {

constexpr std::uint16_t kReversedFlag = 0x0004, kRunAroundFlag = 0x0002;
constexpr int kEpsKind = 7;

// A box past the page's right or bottom edge moved back; a start then below 0 moved to 0.
void fitOnAxis(int& a, int& b, int size) {
  // The size is a count and b an inclusive end, so the last place on the page is size - 1: with
  // size 100, 90..109 becomes 80..99. Both shifts keep the extent.
  if (b >= size) {
    a -= b - (size - 1);
    b = size - 1;
  }
  // Tested second so that the start wins when the extent is larger than the page: with size 100,
  // 0..109 becomes -10..99 above and 0..109 again here.
  if (a < 0) {
    b -= a;
    a = 0;
  }
}

// The picture's own size: its bitmap's, or an EPS picture's size words.
bool ownSize(Handle object, int& w, int& h) {
  const auto* r = static_cast<const std::uint8_t*>(globalLock(object));
  if (r == nullptr) return false;
  // Zeroed first, so a bitmap that cannot be locked or a picture of another kind gives false
  // instead of a size left from an earlier call.
  w = h = 0;
  if (const Handle data = doc::u16At(r, kObjData)) {
    if (const auto* bits = static_cast<const std::uint8_t*>(globalLock(data))) {
      w = bitmapWidth(bits);
      h = bitmapHeight(bits);
      globalUnlock(data);
    }
  } else if (r[kObjType] == static_cast<int>(ObjectType::PictureFile) && doc::u16At(r, kObjPictureKind) == kEpsKind) {
    w = doc::i16At(r, kObjPictureWords + 4);
    h = doc::i16At(r, kObjPictureWords + 6);
  }
  globalUnlock(object);
  return w > 0 && h > 0;
}

int restorePicture(Handle object, const ObjectBox& oldBox) {
  auto* r = static_cast<std::uint8_t*>(globalLock(object));
  if (r == nullptr) return 0;
  const bool resized = r[kObjScaledFlag] != 0;
  const bool hasBitmap = doc::u16At(r, kObjData) != 0;
  globalUnlock(object);
  std::uint16_t flags = objectFlagsOf(object);
  if (flags == 0 && !resized) return 0;
  if (showWarningBox("OK to restore image to Original?") == 27) return 0;
  int result = 0;
  if ((flags & kReversedFlag) != 0) {
    invertPictureBits(object);
    // The steps clear bits in this local copy; the object receives them in one write after the
    // last step.
    flags &= static_cast<std::uint16_t>(~kReversedFlag);
    result |= 2;
  }
  int w = 0, h = 0;
  if (resized && ownSize(object, w, h)) {
    if ((r = static_cast<std::uint8_t*>(globalLock(object))) != nullptr) {
      r[kObjScaledFlag] = 0;
      globalUnlock(object);
    }
    const ObjectBox b = getObjectBox(object);
    ObjectBox size{b.left, b.top, b.left + w - 1, b.top + h - 1};
    fitOnAxis(size.left, size.right, getPageWidth());
    fitOnAxis(size.top, size.bottom, getPageHeight());
    setObjectBox(size, object);
    result |= 1;
  }
  // The flips are undone before the turn. With one flip and an odd number of quarter turns the
  // order matters, because the two do not commute.
  if (hasBitmap && (flags & kFlippedFlag) != 0 && transformPicture(object, kFlipTopBottom)) {
    flags &= static_cast<std::uint16_t>(~kFlippedFlag);
    result |= 2;
  }
  if (hasBitmap && (flags & kMirroredFlag) != 0 && transformPicture(object, 450)) {
    flags &= static_cast<std::uint16_t>(~kMirroredFlag);
    result |= 2;
  }
  if (!hasBitmap) flags &= static_cast<std::uint16_t>(~(kFlippedFlag | kMirroredFlag));
  const int turns = getObjectRotation(flags);
  // The turn is completed to a full circle: 1 quarter turn takes another 270 degrees, 3 take 90.
  // Without a bitmap there are no dots to turn, so clearing the rotation is enough.
  if (turns > 0 && (!hasBitmap || transformPicture(object, 360 - 90 * turns))) {
    // An odd number of quarter turns swaps width and height, so the box is measured again from the
    // turned bitmap; a half turn leaves it alone.
    if (hasBitmap && turns % 2 == 1 && ownSize(object, w, h)) {
      const ObjectBox b = getObjectBox(object);
      setObjectBoxRaw(object, {b.left, b.top, b.left + w - 1, b.top + h - 1});
      result |= 1;
    }
    flags = withObjectRotation(flags, 0);
    result |= 2;
  }
  if ((flags & kRunAroundFlag) != 0) {
    // The text that gave way to the old shape flows back: the indents under the old box are cleared.
    const int around[4] = {oldBox.left, oldBox.top, oldBox.right, oldBox.bottom};
    clearRunaroundInRect(around);
    result |= 4;
  }
  setObjectFlags(object, flags);
  markPageModified();
  markModified();
  resetCommandMode();
  return result;
}

}  // namespace

int restoreObjectShape() {
  const Handle object = editorState().selectedObject;
  if (object == 0) return 0;
  const auto* r = static_cast<const std::uint8_t*>(globalLock(object));
  if (r == nullptr) return 0;
  const int type = r[kObjType];
  globalUnlock(object);
  saveUndoBox(object);
  ObjectBox b = getObjectBox(object);
  if (type == static_cast<int>(ObjectType::PageNumber)) return 0;
  if (type == static_cast<int>(ObjectType::Bitmap) || type == static_cast<int>(ObjectType::PictureFile)) {
    clearUndo();  // a restored picture cannot be undone
    return restorePicture(object, b);
  }
  if (type == static_cast<int>(ObjectType::Line)) {
    const int dx = std::abs(b.right - b.left), dy = std::abs(b.bottom - b.top);
    if (dx == dy) return 0;
    // The left or top end stays and the other end moves: 30 across and 80 down becomes vertical at
    // b.left. Equal distances have no longer axis and were left unchanged above.
    if (dx < dy) b.right = b.left;
    else b.bottom = b.top;
  } else {
    // The sides are compared in twips, not view units, so that the result is square by real
    // measure even if the two axes convert differently. The top-left corner stays.
    const int w = viewToTwipsX(b.right - b.left + 1), h = viewToTwipsY(b.bottom - b.top + 1);
    if (w == h) return 0;
    if (w < h) b.bottom = b.top + twipsToViewY(w - 1);
    else b.right = b.left + twipsToViewX(h - 1);
  }
  setObjectBoxRaw(object, b);
  if (type == static_cast<int>(ObjectType::Rectangle)) syncFrameBox(object, true);
  markPageModified();
  markModified();
  return 1;
}

void restoreOriginalImage() {
  const Handle object = editorState().selectedObject;
  if (object == 0) return;
  const ObjectBox old = getObjectBox(object);
  hideObjectMarks();
  const int result = restoreObjectShape();
  // Several bits can be set at once, so the widest redraw is tested first: 7 redraws the whole
  // view, 3 goes by the changed box. The old box had to be noted beforehand, since the object now
  // holds the new one.
  if ((result & 4) != 0) {
    redrawView();
  } else if ((result & 1) != 0) {
    resizeSelectedObject(old);
  } else if ((result & 2) != 0) {
    eraseSelectedObject();
    redrawDirtyArea();
  }
  showSelectionMarks();
}
