// Objects the back ends add to the page while it prints, and the text-frame test.
#include <cstring>

#include "document/composition/frame_records.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/stories/story_records.h"
#include "foundation/tables/id_table.h"
#include "print/dispatch/dispatch.h"
#include "print/helpers/helpers.h"
#include "print/loop/page_loop.h"

namespace {

constexpr std::size_t kCropLineSize = 36;
constexpr std::size_t kLabelSize = 42;
constexpr std::size_t kLabelTypeface = 36, kLabelSize_ = 38, kLabelStyle = 40;

using doc::putU16;

// A zeroed record of `size` bytes filled by `fill`, appended to the page: 0, or 1 (nothing kept).
template <typename Fill>
int appendObject(std::size_t size, Fill fill) {
  const Handle object = globalAlloc(0, size);
  auto* r = object != 0 ? static_cast<std::uint8_t*>(globalLock(object)) : nullptr;
  if (r == nullptr) {
    if (object != 0) globalFree(object);
    return 1;
  }
  std::memset(r, 0, size);
  fill(r);
  globalUnlock(object);
  if (addPageObject(object) != 0) {
    globalFree(object);
    return 1;
  }
  ++pageLoop().addedObjects;
  return 0;
}

void putBox(std::uint8_t* r, int x1, int y1, int x2, int y2) {
  putU16(r, kObjBox, static_cast<std::uint16_t>(x1));
  putU16(r, kObjBox + 2, static_cast<std::uint16_t>(y1));
  putU16(r, kObjBox + 4, static_cast<std::uint16_t>(x2));
  putU16(r, kObjBox + 6, static_cast<std::uint16_t>(y2));
}

void putName(std::uint8_t* r, const char* text) {
  const std::size_t n = text != nullptr ? strnlen(text, kObjNameSize - 1) : 0;
  std::memcpy(r + kObjName, text, n);
}

// The block of a table entry when it is at least `need` bytes long, locked; null otherwise.
const std::uint8_t* lockEntry(Handle table, std::uint16_t id, std::size_t need, Handle& entry) {
  entry = table != 0 ? lookupIdEntry(table, id) : 0;
  if (entry == 0 || globalSize(entry) < need) return nullptr;
  return static_cast<const std::uint8_t*>(globalLock(entry));
}

}  // namespace

int addCropLine(int x1, int y1, int x2, int y2, int pageWidth) {
  const int type = printerType();
  if (pageLoop().landscape && type != kPrinterPostScript && type != kPrinterPclGl2) {
    const int turned[4] = {y1, pageWidth - x1, y2, pageWidth - x2};
    x1 = turned[0], y1 = turned[1], x2 = turned[2], y2 = turned[3];
  }
  return appendObject(kCropLineSize, [&](std::uint8_t* r) {
    r[kObjType] = static_cast<std::uint8_t>(ObjectType::Line);
    putBox(r, x1, y1, x2, y2);
    putName(r, "CROP_LINE");
  });
}

int addLabelObject(int x, int y, const char* text) {
  return appendObject(kLabelSize, [&](std::uint8_t* r) {
    r[kObjType] = static_cast<std::uint8_t>(ObjectType::PageNumber);
    putBox(r, x, y, x, y);
    putName(r, text);
    putU16(r, kLabelTypeface, 2500);
    putU16(r, kLabelSize_, 12);
    putU16(r, kLabelStyle, 0);
  });
}

int frameHasText(std::uint16_t frameId) {
  const DocumentState& state = documentState();
  Handle frame = 0;
  const std::uint8_t* f = lockEntry(state.frameTable, frameId, kFrameStory + 2, frame);
  if (f == nullptr) return 0;
  const std::uint16_t storyId = doc::u16At(f, kFrameStory);
  globalUnlock(frame);
  Handle story = 0;
  const std::uint8_t* s = lockEntry(state.storyTable, storyId, kStoryLength + 4, story);
  if (s == nullptr) return 0;
  const bool hasText = doc::u32At(s, kStoryLength) != 0;
  globalUnlock(story);
  return hasText ? 1 : 0;
}
