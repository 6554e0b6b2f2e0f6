/*
 * Carries out commands on page objects: changing their place in the page's list, reversing their
 * colours, giving them a new box and duplicating them, with small helpers to read and set fields
 * of a record. Records are reached through handles, so a routine locks one, takes what it needs
 * and unlocks it before calling others that lock it themselves. A new box goes through
 * setObjectBox, which also brings the crop record, the screen copy and the text frame into line
 * with it. Duplicating tests the limits first, then copies the record, shifts it, gives a text
 * frame its own frame and story, and finally adds the copy to the page.
 */
#include "editor/interaction/object_commands.h"

#include <algorithm>
#include <cstring>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "document/stories/text_attrs.h"
#include "editor/clipboard/clipboard.h"
#include "editor/commands/duplicate/duplicate_many.h"
#include "editor/interaction/selection.h"
#include "editor/objects/object_drawing.h"
#include "editor/objects/page_objects_view.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "editor/stories/frame_attributes.h"
#include "editor/text/text_entry.h"
#include "editor/view/page_view.h"
#include "foundation/input/devices.h"
#include "foundation/tables/block_access.h"
#include "foundation/video/video_binding.h"

namespace {

// A tenth of an inch, at 1440 twips to the inch.
constexpr int kDuplicateOffsetTwips = 144;
constexpr int kPictureKindNoBitmap = 7;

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

// The list is an array of 16-bit handles, so entry 3 lies at byte 6. Indices are not checked here;
// the callers keep them between 0 and the count less one.
void swapEntries(int a, int b) {
  const Handle list = getPageObjectList();
  auto* w = static_cast<std::uint8_t*>(globalLock(list));
  if (w == nullptr) return;
  const Handle ha = doc::u16At(w, 2 * static_cast<std::size_t>(a));
  doc::putU16(w, 2 * static_cast<std::size_t>(a), doc::u16At(w, 2 * static_cast<std::size_t>(b)));
  doc::putU16(w, 2 * static_cast<std::size_t>(b), ha);
  globalUnlock(list);
}

// Detaches the screen copy rather than freeing it: the field is cleared and the handle, 0 if there
// was none, goes to the caller, who frees it once the record is unlocked.
Handle freeCached(std::uint8_t* r) {
  const Handle cached = doc::u16At(r, kObjScreenCopy);
  doc::putU16(r, kObjScreenCopy, 0);
  return cached;
}

}  // namespace

void reportObjectLimit() { showErrorText("Only 400 objects allowed per page!"); }

// Here r must be the locked record of the same object. The kind is 0 for anything but a picture
// file, and for a record too short to hold the field.
int pictureKind(const std::uint8_t* r, Handle object) {
  return r[kObjType] == static_cast<std::uint8_t>(ObjectType::PictureFile) &&
                 globalSize(object) >= objectRecordSize(r[kObjType])
             ? doc::u16At(r, kObjPictureKind)
             : 0;
}

// Also 0 when the record cannot be reached, which looks the same as an object with no flags set.
std::uint16_t objectFlagsOf(Handle object) {
  const tables::BlockAccess r(object);
  return r ? doc::u16At(r.bytes().data(), kObjFlags) : 0;
}

void setObjectFlags(Handle object, std::uint16_t flags) {
  if (const tables::BlockAccess r(object); r) doc::putU16(r.bytes().data(), kObjFlags, flags);
}

int objectTypeOf(Handle object) {
  const tables::BlockAccess r(object);
  return r ? r.bytes()[kObjType] : -1;
}

// Neighbours are swapped step by step so that the other objects keep their order: moving B in A B
// C D gives A C B D, then A C D B.
int bringToFront() {
  const int index = selectedIndexForCommand();
  if (index < 0) return 0;
  const int last = countofKARDOObject() - 1;
  for (int i = index; i < last; ++i) swapEntries(i, i + 1);
  markAndRedrawSelected();
  return 0;
}

// The mirror of bringToFront: the object walks down to entry 0 and those it passes move up one
// place.
int sendToBack() {
  const int index = selectedIndexForCommand();
  if (index < 0) return 0;
  for (int i = index; i > 0; --i) swapEntries(i, i - 1);
  markAndRedrawSelected();
  return 0;
}

int shuffleUp() {
  const int index = selectedIndexForCommand();
  // The last object has nothing above it to change places with, so the page is left unmarked.
  if (index < 0 || index + 1 >= countofKARDOObject()) return 0;
  swapEntries(index, index + 1);
  markAndRedrawSelected();
  return 0;
}

int shuffleDown() {
  const int index = selectedIndexForCommand();
  // Covers both a missing selection (-1) and an object that is already first (0).
  if (index <= 0) return 0;
  swapEntries(index, index - 1);
  markAndRedrawSelected();
  return 0;
}

// The screen copy is dropped because it still shows the colours from before the change.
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
  // Starts at byte 4 to leave the width and height words alone; the rest of the block is flipped,
  // so a second call restores it.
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
  // All that is needed from the record is read under this lock, because invertPictureBits locks
  // the object itself.
  const bool hasData = isPicture(type) && globalSize(object) >= objectRecordSize(r[kObjType]) && doc::u16At(r, kObjData) != 0;
  globalUnlock(object);
  if (type == static_cast<int>(ObjectType::Line)) return 0;
  if (kind == kPictureKindNoBitmap) {
    showErrorMessage(lytres::kCannotReverse);
    return 0;
  }
  if (hasData) invertPictureBits(object);
  // The earlier pointer ended with its unlock, so the record is locked afresh.
  r = static_cast<std::uint8_t*>(globalLock(object));
  if (r == nullptr) return 0;
  // A filled object that is not a picture has its 8 pattern bytes flipped instead of a bitmap.
  if (!isPicture(type) && r[kObjFill] != 0)
    for (int i = 0; i < 8; ++i) r[kObjPattern + i] = static_cast<std::uint8_t>(~r[kObjPattern + i]);
  // The bit is toggled, not set, so running the command twice brings back the first state.
  doc::putU16(r, kObjFlags, doc::u16At(r, kObjFlags) ^ 0x04);
  globalUnlock(object);
  markPageModified();
  markModified();
  redrawSelectedObject();
  return 0;
}

// Stores the box and then everything that depends on it. The old box is read first, since the crop
// record is scaled by the ratio of the two.
void setObjectBox(const ObjectBox& box, Handle object) {
  tables::BlockAccess record(object);
  if (!record) return;
  std::uint8_t* r = record.bytes().data();
  const int type = r[kObjType];
  const ObjectBox old = readObjectBox(r);
  const int kind = pictureKind(r, object);
  // The crop words follow a change of size; a plain move leaves them alone. Even words are
  // horizontal and odd ones vertical, in the order in which crop.cpp writes them.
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
    // Taken as scaled until the comparison below shows otherwise. A bitmap of 200 by 100 in a box
    // from 10 to 209 and 20 to 119 matches exactly and clears the flag; one unit more leaves it
    // set.
    r[kObjScaledFlag] = 1;
    cached = freeCached(r);
    const int w = box.right - box.left + 1, h = box.bottom - box.top + 1;
    // Starting from the box size means that a picture whose data cannot be read counts as
    // unscaled.
    int ownW = w, ownH = h;
    // This kind takes its own size from words 2 and 3 of the picture words instead of from a
    // bitmap.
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
    if (ownW == w && ownH == h) r[kObjScaledFlag] = 0;
  }
  // The record is let go before the old copy is freed and before the calls below, which take the
  // object by its handle.
  record.release();
  if (cached) globalFree(cached);
  if (type == static_cast<int>(ObjectType::Rectangle)) {
    markPageModified();
    syncFrameBox(object, true);
    clearObjectRunaround(object);
  } else if (type == static_cast<int>(ObjectType::PageNumber) || type == static_cast<int>(ObjectType::HeaderFooter)) {
    fitTextObject(object);
  }
  markPageModified();
  markModified();
}

namespace {

// What a frame copy reads of its source, taken while the records are locked.
struct FrameSource {
  std::uint16_t story = 0;
  std::uint32_t start = 0, end = 0;  // the text the frame shows: start .. end - 1
  // The number of character runs that begin in the shown text, which decides how large the copy's
  // story is made.
  int lines = 0, runs = 0;
  std::uint8_t attrs[kWorkingAttrsSize] = {};
};

// False when there is nothing to copy: no frame or story, no lines, an empty text, or a record too
// short for its line count.
bool readFrameSource(std::uint16_t frameId, FrameSource& src) {
  const Handle frame = getFrameRecord(frameId);
  const auto* f = frame ? static_cast<const std::uint8_t*>(globalLock(frame)) : nullptr;
  if (f == nullptr) return false;
  src.story = doc::u16At(f, kFrameStory);
  src.lines = doc::u16At(f, kFrameLineCount);
  src.start = doc::u32At(f, kFrameTextStart);
  const Handle story = src.story ? getStoryRecord(src.story) : 0;
  const auto* st = story ? static_cast<const std::uint8_t*>(globalLock(story)) : nullptr;
  bool ok = st != nullptr && src.lines > 0 && doc::u32At(st, kStoryLength) > 0 &&
            globalSize(frame) >= frameRecordSize(src.lines);
  if (ok) {
    const std::size_t last = frameLineOffset(src.lines);
    // The end comes from the last line: starting at 620 with a count of 45 it is 665, held to 650
    // if the story is that long.
    src.end = doc::u32At(f, last + kLineStart) + f[last + kLineCount];
    src.end = std::min(src.end, doc::u32At(st, kStoryLength));
    ok = src.end > src.start;
    // The attributes in force at the first character are fetched separately, as the run that set
    // them may begin before the frame.
    getAttrsAtOffset(st, f, src.attrs, static_cast<std::int32_t>(src.start));
    for (int n = 0, count = doc::u16At(st, kStoryRunCount); n < count; ++n) {
      const std::uint8_t* run = st + storyRunOffset(n);
      const std::uint32_t at = doc::u32At(run, kRunStart);
      // Style markers are left out, and so are runs that begin outside the text; copyFrameText
      // applies the same test when it carries runs over.
      if (doc::u16At(run, kRunWord1) != kRunStyleMarker && at >= src.start && at < src.end) ++src.runs;
    }
  }
  if (st) globalUnlock(story);
  globalUnlock(frame);
  return ok;
}

// A size for the memory test in duplicateSelection, made without building anything; 0 without a
// frame or a story.
std::uint32_t estimateFrameCopyBytes(std::uint16_t frameId) {
  const Handle frame = frameId ? getFrameRecord(frameId) : 0;
  const auto* f = frame ? static_cast<const std::uint8_t*>(globalLock(frame)) : nullptr;
  if (f == nullptr) return 0;
  const std::uint16_t storyId = doc::u16At(f, kFrameStory), next = doc::u16At(f, kFrameNext);
  const std::uint32_t start = doc::u32At(f, kFrameTextStart), lines = doc::u16At(f, kFrameLineCount);
  globalUnlock(frame);
  const Handle story = storyId ? getStoryRecord(storyId) : 0;
  const auto* st = story ? static_cast<const std::uint8_t*>(globalLock(story)) : nullptr;
  if (st == nullptr) return 0;
  std::uint32_t end = doc::u32At(st, kStoryLength);
  // The text is taken to reach to where the next frame begins, or to the story's end if there is
  // none.
  if (const Handle n = next ? getFrameRecord(next) : 0) {
    if (const auto* nf = static_cast<const std::uint8_t*>(globalLock(n))) {
      end = std::min(end, doc::u32At(nf, kFrameTextStart));
      globalUnlock(n);
    }
  }
  std::uint32_t runs = 0;
  for (int i = 0, count = doc::u16At(st, kStoryRunCount); i < count; ++i) {
    const std::uint8_t* run = st + storyRunOffset(i);
    const std::uint32_t at = doc::u32At(run, kRunStart);
    if (doc::u16At(run, kRunWord1) != kRunStyleMarker && at >= start && at <= end) ++runs;
  }
  globalUnlock(story);
  // For 10 lines, 600 characters and 5 runs this is 200 + 600 + 50 = 850 bytes.
  return 20 * lines + (end > start ? end - start : 0) + 10 * runs;
}

}  // namespace

std::uint32_t copyBytes(Handle object) { return objectSize(object) + estimateFrameCopyBytes(textFrameIdOf(object)); }

// Gives the copy a frame and a story of its own, holding just the text the source frame shows.
// Returns 0 when done or when there is no text to copy, and 4 when the frame, the text block or
// the story could not be made.
int copyFrameText(Handle source, Handle copy) {
  const auto* r = static_cast<const std::uint8_t*>(globalLock(source));
  const std::uint16_t sourceFrame =
      r != nullptr && r[kObjType] == static_cast<std::uint8_t>(ObjectType::Rectangle) ? doc::u16At(r, kObjFrameId) : 0;
  globalUnlock(source);
  FrameSource src;
  if (sourceFrame == 0 || !readFrameSource(sourceFrame, src)) return 0;
  const std::uint32_t length = src.end - src.start;

  const std::uint16_t frameId = createTextFrame(static_cast<std::uint16_t>(src.lines), 0, 0);
  if (frameId == 0) return 4;
  const Handle text = globalAlloc(0, length + 16);
  // Room for the runs carried over, for the opening run inserted at 0, and for one more.
  const std::uint16_t storyId = text ? createStory(static_cast<std::uint16_t>(src.runs + 2), 0, 0) : 0;
  // The story is not tried without a text block, so this one test catches both failures and undoes
  // what was made before.
  if (storyId == 0) {
    if (text) globalFree(text);
    freeFrame(frameId);
    return 4;
  }
  // The frame: the source's attributes, insets, alignment and lines, their offsets from the copy's start.
  {
    const Handle from = getFrameRecord(sourceFrame), to = getFrameRecord(frameId);
    const auto* f = static_cast<const std::uint8_t*>(globalLock(from));
    auto* t = static_cast<std::uint8_t*>(globalLock(to));
    if (f != nullptr && t != nullptr) {
      std::memcpy(t + kFrameAttrs, f + kFrameAttrs, kTextAttrsSize);
      std::memcpy(t + kFrameTopInset, f + kFrameTopInset, 4);
      t[kFrameVerticalAlign] = f[kFrameVerticalAlign];
      // The line records are copied in one piece and then rebased: in a frame that shows text from
      // 500, a line starting at 620 starts at 120 in the copy.
      std::memcpy(t + frameLineOffset(1), f + frameLineOffset(1), kFrameLineSize * static_cast<std::size_t>(src.lines));
      for (int n = 1; n <= src.lines; ++n)
        doc::putU32(t, frameLineOffset(n) + kLineStart, doc::u32At(t, frameLineOffset(n) + kLineStart) - src.start);
      doc::putU16(t, kFrameLineCount, static_cast<std::uint16_t>(src.lines));
      // The copy's lines were taken over, not composed, so it is not marked as composed.
      doc::putU16(t, kFrameFlags, doc::u16At(t, kFrameFlags) & ~kFrameComposed);
      doc::putU16(t, kFrameStory, storyId);
    }
    if (t) globalUnlock(to);
    if (f) globalUnlock(from);
  }
  // The text, and the story that holds it with its character runs rebased to 0.
  {
    const Handle fromStory = getStoryRecord(src.story), toStory = getStoryRecord(storyId);
    const auto* fs = static_cast<const std::uint8_t*>(globalLock(fromStory));
    const Handle fromText = fs ? doc::u16At(fs, kStoryText) : 0;
    const auto* ft = fromText ? static_cast<const std::uint8_t*>(globalLock(fromText)) : nullptr;
    auto* tt = static_cast<std::uint8_t*>(globalLock(text));
    auto* ts = static_cast<std::uint8_t*>(globalLock(toStory));
    if (fs != nullptr && ft != nullptr && tt != nullptr && ts != nullptr) {
      // Clearing the whole block leaves 16 zero bytes after the text, which the capacity below
      // counts as room to grow.
      std::memset(tt, 0, length + 16);
      std::memcpy(tt, ft + src.start, length);
      doc::putU16(ts, kStoryText, text);
      doc::putU32(ts, kStoryLength, length);
      doc::putU32(ts, kStoryCapacity, length + 16);
      doc::putU16(ts, kStoryFirstFrame, frameId);
      // The opening run stands for the attributes in force where the source began. Font and size
      // travel as the low and high halves of one value. The returned pointer replaces ts, and a
      // null one stops the loop below.
      ts = insertStyleRun(toStory, ts, doc::u16At(src.attrs, kAttrFlags),
                          doc::u16At(src.attrs, kAttrFont) | static_cast<std::uint32_t>(doc::u16At(src.attrs, kAttrSize)) << 16,
                          0);
      for (int n = 0, count = doc::u16At(fs, kStoryRunCount); ts != nullptr && n < count; ++n) {
        const std::uint8_t* run = fs + storyRunOffset(n);
        const std::uint32_t at = doc::u32At(run, kRunStart);
        if (doc::u16At(run, kRunWord1) == kRunStyleMarker || at < src.start || at >= src.end) continue;
        ts = insertStyleRun(toStory, ts, doc::u16At(run, kRunWord0),
                            doc::u16At(run, kRunWord1) | static_cast<std::uint32_t>(doc::u16At(run, kRunWord2)) << 16,
                            at - src.start);
      }
    }
    globalUnlock(toStory);
    if (tt) globalUnlock(text);
    if (ft) globalUnlock(fromText);
    if (fs) globalUnlock(fromStory);
  }
  // The copy is pointed to its frame after frame and story are filled, and unlocked before
  // syncFrameBox takes it by handle.
  if (auto* c = static_cast<std::uint8_t*>(globalLock(copy))) {
    doc::putU16(c, kObjFrameId, frameId);
    globalUnlock(copy);
  }
  syncFrameBox(copy, true);
  return 0;
}

int duplicateSelection() {
  const Handle object = editorState().selectedObject;
  if (object == 0) {
    reportNoSelection();
    return 0;
  }
  const std::uint32_t freeKB = globalAvailKB(kMemCon | kMemExp | kMemExt | kMemVir);
  // Keeps 25 KB back: with 100 KB free, a copy may take 75 * 1024 = 76800 bytes. The test against
  // 25 also stops the unsigned subtraction from wrapping when less is free.
  if (copyBytes(object) > (freeKB > 25 ? (freeKB - 25) * 1024u : 0u)) {
    reportInsufficientMemory();
    return 0;
  }
  // The object and story limits are tested before anything is made, so a refusal here has nothing
  // to undo.
  if (countofKARDOObject() >= kMaxPageObjects) {
    reportObjectLimit();
    return 0;
  }
  const ObjectRef ref = selectedRef();
  const auto* head = static_cast<const std::uint8_t*>(globalLock(object));
  // A rectangle with a frame id holds text, and its copy will need a story of its own.
  const bool frame = head != nullptr && ref.type == static_cast<int>(ObjectType::Rectangle) && doc::u16At(head, kObjFrameId) != 0;
  globalUnlock(object);
  if (frame && storiesInUse() >= kMaxStories) {
    showErrorMessage(lytres::kStoryLimit);
    return 0;
  }
  // The handler is exchanged for this one call, so that a failed copy comes back as 0 and is
  // reported below; mmFatal is put back at once.
  globalSetFatalHandler(noFatalHandler);
  const Handle copy = duplicateObject(object);
  globalSetFatalHandler(mmFatal);
  if (copy == 0) {
    reportInsufficientMemory();
    return 0;
  }
  ObjectBox b = getObjectBox(copy);
  int dx = twipsToViewX(kDuplicateOffsetTwips), dy = twipsToViewY(kDuplicateOffsetTwips);
  // The copy goes right and down unless that crosses the page edge. On a page 600 wide, a box from
  // 400 to 595 with a step of 10 would reach 605, so it goes left to 390 and 585.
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
  // A copy that the list does not take belongs to nobody, so it is freed, and the mouse hidden
  // above is shown again.
  if (addPageObject(copy) < 0) {
    freeObjectRecord(copy);
    showMouse();
    return 0;
  }
  markModified();
  std::int16_t clip[4];
  videoGetClip(clip);
  clipToView();
  // Cleared first, so that a 2 found after the drawing comes from this drawing. In that case the
  // copy stays on the page but is not selected.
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

// Gives the clicked object a new box while the reference stays the selection. The caller passes
// the box from before the change in old, because setObjectBox overwrites the stored one and the
// redraw needs both areas.
void giveBoxAgainstReference(Handle clicked, Handle reference, const ObjectBox& box, const ObjectBox& old) {
  hideObjectMarks();
  setObjectBox(box, clicked);
  markPageModified();
  markModified();
  // The clicked object is the selection for the redraw of its old and new areas.
  editorState().selectedObject = clicked;
  resizeSelectedObject(old);
  // The selection goes back before the marks are shown, so they appear on the reference and not on
  // the object just changed.
  editorState().selectedObject = reference;
  showSelectionMarks();
}
