#include "editor/interaction/object_commands.h"

#include "document/composition/frames.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "editor/clipboard/clipboard.h"
#include "editor/interaction/selection.h"
#include "editor/objects/object_drawing.h"
#include "editor/objects/page_objects_view.h"
#include "editor/shell/editor_shell.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_entry.h"
#include "editor/view/page_view.h"
#include "foundation/input/devices.h"
#include "foundation/video/video_binding.h"

namespace {

constexpr int kDuplicateOffsetTwips = 144;
constexpr int kPictureKindNoBitmap = 7;
constexpr std::size_t kPictureScaled = 32;  // 1: drawn scaled to its box, 0: at its own size

int pictureKind(const std::uint8_t* r, Handle object) {
  return r[kObjType] == static_cast<std::uint8_t>(ObjectType::PictureFile) &&
                 globalSize(object) >= objectRecordSize(r[kObjType])
             ? doc::u16At(r, kObjPictureKind)
             : 0;
}

bool isPicture(int type) {
  return type == static_cast<int>(ObjectType::Bitmap) || type == static_cast<int>(ObjectType::PictureFile);
}

// The list index of the selected object, after text editing ended; -1 (reported) without a selection.
int selectedIndexForCommand() {
  const ObjectRef ref = selectedRef();
  if (ref.handle == 0) {
    reportNoSelection();
    return -1;
  }
  endTextEditing();
  return ref.index;
}

void swapEntries(int a, int b) {
  const Handle list = getPageObjectList();
  auto* w = static_cast<std::uint8_t*>(globalLock(list));
  if (w == nullptr) return;
  const Handle ha = doc::u16At(w, 2 * static_cast<std::size_t>(a));
  doc::putU16(w, 2 * static_cast<std::size_t>(a), doc::u16At(w, 2 * static_cast<std::size_t>(b)));
  doc::putU16(w, 2 * static_cast<std::size_t>(b), ha);
  globalUnlock(list);
}

Handle freeCached(std::uint8_t* r) {
  const Handle cached = doc::u16At(r, kObjScreenCopy);
  doc::putU16(r, kObjScreenCopy, 0);
  return cached;
}

}  // namespace

void reportObjectLimit() { showErrorText("Only 400 objects allowed per page!"); }

std::uint16_t objectFlagsOf(Handle object) {
  const auto* r = object ? static_cast<const std::uint8_t*>(globalLock(object)) : nullptr;
  if (r == nullptr) return 0;
  const std::uint16_t flags = doc::u16At(r, kObjFlags);
  globalUnlock(object);
  return flags;
}

int bringToFront() {
  const int index = selectedIndexForCommand();
  if (index < 0) return 0;
  const int last = countofKARDOObject() - 1;
  for (int i = index; i < last; ++i) swapEntries(i, i + 1);
  markAndRedrawSelected();
  return 0;
}

int sendToBack() {
  const int index = selectedIndexForCommand();
  if (index < 0) return 0;
  for (int i = index; i > 0; --i) swapEntries(i, i - 1);
  markAndRedrawSelected();
  return 0;
}

int shuffleUp() {
  const int index = selectedIndexForCommand();
  if (index < 0 || index + 1 >= countofKARDOObject()) return 0;
  swapEntries(index, index + 1);
  markAndRedrawSelected();
  return 0;
}

int shuffleDown() {
  const int index = selectedIndexForCommand();
  if (index <= 0) return 0;
  swapEntries(index, index - 1);
  markAndRedrawSelected();
  return 0;
}

void invertPictureBits(Handle object) {
  auto* r = static_cast<std::uint8_t*>(globalLock(object));
  if (r == nullptr) return;
  const Handle cached = freeCached(r);
  const Handle data = doc::u16At(r, kObjData);
  globalUnlock(object);
  if (cached) globalFree(cached);
  auto* bits = data ? static_cast<std::uint8_t*>(globalLock(data)) : nullptr;
  if (bits == nullptr) return;
  const std::uint32_t size = globalSize(data);
  for (std::uint32_t i = 4; i < size; ++i) bits[i] = static_cast<std::uint8_t>(~bits[i]);
  globalUnlock(data);
}

int reverseColorsCommand() {
  const Handle object = editorState().selectedObject;
  auto* r = object ? static_cast<std::uint8_t*>(globalLock(object)) : nullptr;
  if (r == nullptr) {
    reportNoSelection();
    return 0;
  }
  const int type = r[kObjType];
  const int kind = pictureKind(r, object);
  const bool hasData = isPicture(type) && globalSize(object) >= objectRecordSize(r[kObjType]) && doc::u16At(r, kObjData) != 0;
  globalUnlock(object);
  if (type == static_cast<int>(ObjectType::Line)) return 0;
  if (kind == kPictureKindNoBitmap) {
    showErrorMessage(lytres::kCannotReverse);
    return 0;
  }
  if (hasData) invertPictureBits(object);
  r = static_cast<std::uint8_t*>(globalLock(object));
  if (r == nullptr) return 0;
  if (!isPicture(type) && r[kObjFill] != 0)
    for (int i = 0; i < 8; ++i) r[kObjPattern + i] = static_cast<std::uint8_t>(~r[kObjPattern + i]);
  doc::putU16(r, kObjFlags, doc::u16At(r, kObjFlags) ^ 0x04);
  globalUnlock(object);
  markPageModified();
  markModified();
  redrawSelectedObject();
  return 0;
}

void setObjectBox(const ObjectBox& box, Handle object) {
  auto* r = static_cast<std::uint8_t*>(globalLock(object));
  if (r == nullptr) return;
  const int type = r[kObjType];
  const ObjectBox old = readObjectBox(r);
  const int kind = pictureKind(r, object);
  if ((kind == 6 || kind == 10) && (r[kObjFlagsByte] & 0x40) != 0 &&
      (box.right - box.left != old.right - old.left || box.bottom - box.top != old.bottom - old.top)) {
    for (int i = 0; i < 8; ++i) {
      const std::size_t at = kObjPictureWords + 2 * static_cast<std::size_t>(i);
      const int v = doc::i16At(r, at);
      const int scaled = i % 2 == 0 ? scaleByRatio(v, box.right - box.left, old.right - old.left)
                                    : scaleByRatio(v, box.bottom - box.top, old.bottom - old.top);
      doc::putU16(r, at, static_cast<std::uint16_t>(scaled));
    }
  }
  writeObjectBox(r, box);
  Handle cached = 0;
  if (isPicture(type) && globalSize(object) >= objectRecordSize(r[kObjType])) {
    r[kPictureScaled] = 1;
    cached = freeCached(r);
    const int w = box.right - box.left + 1, h = box.bottom - box.top + 1;
    int ownW = w, ownH = h;
    if (kind == kPictureKindNoBitmap) {
      ownW = doc::i16At(r, kObjPictureWords + 4);
      ownH = doc::i16At(r, kObjPictureWords + 6);
    } else if (const Handle data = doc::u16At(r, kObjData)) {
      if (const auto* bits = static_cast<const std::uint8_t*>(globalLock(data))) {
        ownW = doc::u16At(bits, 0);
        ownH = doc::u16At(bits, 2);
        globalUnlock(data);
      }
    }
    if (ownW == w && ownH == h) r[kPictureScaled] = 0;
  }
  globalUnlock(object);
  if (cached) globalFree(cached);
  if (type == static_cast<int>(ObjectType::Rectangle)) {
    markPageModified();
    syncFrameBox(object, true);
  } else if (type == static_cast<int>(ObjectType::PageNumber) || type == static_cast<int>(ObjectType::HeaderFooter)) {
    fitTextObject(object);
  }
  markPageModified();
  markModified();
}

int copyFrameText(Handle, Handle) { return 0; }

int duplicateSelection() {
  const Handle object = editorState().selectedObject;
  if (object == 0) {
    reportNoSelection();
    return 0;
  }
  if (objectSize(object) > (globalAvailKB(kMemCon | kMemExp | kMemExt | kMemVir) - 25) * 1024u) {
    reportInsufficientMemory();
    return 0;
  }
  if (countofKARDOObject() >= kMaxPageObjects) {
    reportObjectLimit();
    return 0;
  }
  globalSetFatalHandler(noFatalHandler);
  const Handle copy = duplicateObject(object);
  globalSetFatalHandler(mmFatal);
  if (copy == 0) {
    reportInsufficientMemory();
    return 0;
  }
  ObjectBox b = getObjectBox(copy);
  int dx = twipsToViewX(kDuplicateOffsetTwips), dy = twipsToViewY(kDuplicateOffsetTwips);
  if (b.left + dx >= getPageWidth() || b.right + dx >= getPageWidth()) dx = -dx;
  if (b.top + dy >= getPageHeight() || b.bottom + dy >= getPageHeight()) dy = -dy;
  b = {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
  if (auto* r = static_cast<std::uint8_t*>(globalLock(copy))) {
    writeObjectBox(r, b);
    r[kObjFlagsByte] = static_cast<std::uint8_t>(r[kObjFlagsByte] & ~0x02);
    doc::putU16(r, kObjFlags, static_cast<std::uint16_t>(doc::u16At(r, kObjFlags) & ~0x02));
    globalUnlock(copy);
  }
  copyFrameText(object, copy);
  hideMouse();
  deselectAll();
  if (addPageObject(copy) < 0) {
    freeObjectCopy(copy);
    showMouse();
    return 0;
  }
  markModified();
  std::int16_t clip[4];
  videoGetClip(clip);
  clipToView();
  operationStatus = 0;
  const auto* r = static_cast<const std::uint8_t*>(globalLock(copy));
  const bool inView = r != nullptr && isObjectInView(r);
  globalUnlock(copy);
  if (inView) drawObject(copy);
  if (operationStatus == 2) reportInsufficientMemory();
  else selectAndOutline(copy);
  showMouse();
  videoResetClip();
  return 0;
}
