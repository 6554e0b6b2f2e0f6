#include "editor/stories/frame_attributes.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "document/model/page_objects.h"
#include "foundation/tables/id_table.h"

using doc::i16At;
using doc::putU16;
using doc::u16At;

namespace {

enum class Kind { Word, Byte, Kerning, Bytes16, Words16 };
struct Slot {
  std::size_t offset;  // in the frame record
  Kind kind;
  bool clearsRunaround;
};
constexpr Slot kSlots[] = {
    {kFrameAttrs + kAttrLineSpacing, Kind::Word, true},   {kFrameAttrs + kAttrCharSpacing, Kind::Word, false},
    {kFrameAttrs + kAttrParaSpacing, Kind::Word, true},   {kFrameAttrs + kAttrAlignment, Kind::Byte, false},
    {kFrameVerticalAlign, Kind::Byte, false},             {kFrameAttrs + kAttrHyphenation, Kind::Byte, false},
    {kFrameAttrs + kAttrKerning, Kind::Kerning, false},   {kFrameAttrs + kAttrLeftMargin, Kind::Word, false},
    {kFrameAttrs + kAttrRightMargin, Kind::Word, false},  {kFrameTopInset, Kind::Word, true},
    {kFrameBottomInset, Kind::Word, false},               {kFrameAttrs + kAttrFirstIndent, Kind::Word, false},
    {kFrameAttrs + kAttrTabTypes, Kind::Bytes16, false},  {kFrameAttrs + kAttrTabPositions, Kind::Words16, false},
};

std::uint16_t firstFrameOf(Handle story) {
  const auto* s = story ? static_cast<const std::uint8_t*>(globalLock(story)) : nullptr;
  const std::uint16_t id = s ? u16At(s, kStoryFirstFrame) : 0;
  if (s) globalUnlock(story);
  return id;
}

void setChainAttribute(Handle story, FrameAttribute id, std::uint16_t value) {
  std::uint16_t frame = firstFrameOf(story);
  for (int guard = 0; frame != 0 && guard < 4096; ++guard) {
    setFrameAttribute(frame, id, value);
    const Handle h = getFrameRecord(frame);
    const auto* f = h ? static_cast<const std::uint8_t*>(globalLock(h)) : nullptr;
    frame = f ? u16At(f, kFrameNext) : 0;
    if (f) globalUnlock(h);
  }
}

bool isTextFrame(const std::uint8_t* r) {
  return r[kObjType] == static_cast<std::uint8_t>(ObjectType::Rectangle) && u16At(r, kObjFrameId) != 0;
}

}  // namespace

bool boxesIntersect(Handle object, const int rect[4]) {
  const auto* r = static_cast<const std::uint8_t*>(globalLock(object));
  if (!r) return false;
  const int left = i16At(r, kObjBox), top = i16At(r, kObjBox + 2), right = i16At(r, kObjBox + 4),
            bottom = i16At(r, kObjBox + 6);
  globalUnlock(object);
  return top < rect[3] && rect[1] < bottom && rect[0] < right && left < rect[2];
}

void clearFrameRunaround(Handle frameHandle) {
  auto* frame = frameHandle ? static_cast<std::uint8_t*>(globalLock(frameHandle)) : nullptr;
  if (!frame) return;
  bool any = false;
  for (int n = 1; n <= i16At(frame, kFrameLineCount); ++n) {
    std::uint8_t* line = frame + frameLineOffset(n);
    any = any || i16At(line, kLineLeftIndent) != 0 || i16At(line, kLineRightIndent) != 0;
    putU16(line, kLineLeftIndent, 0);
    putU16(line, kLineRightIndent, 0);
  }
  if (any) putU16(frame, kFrameFlags, u16At(frame, kFrameFlags) & ~kFrameComposed);
  globalUnlock(frameHandle);
}

void clearObjectRunaround(Handle object) {
  const auto* r = static_cast<const std::uint8_t*>(globalLock(object));
  if (!r) return;
  const std::uint16_t id = isTextFrame(r) ? u16At(r, kObjFrameId) : 0;
  globalUnlock(object);
  if (id != 0) clearFrameRunaround(getFrameRecord(id));
}

void clearRunaroundInRect(const int rect[4]) {
  for (int n = countofKARDOObject() - 1; n >= 0; --n) {
    const Handle object = getPageObject(n);
    if (object && boxesIntersect(object, rect)) clearObjectRunaround(object);
  }
}

void setFrameAttribute(std::uint16_t frameId, FrameAttribute id, std::uint16_t value) {
  const auto index = static_cast<std::size_t>(id);
  const Handle h = getFrameRecord(frameId);
  if (h == 0 || index >= std::size(kSlots)) return;
  auto* f = static_cast<std::uint8_t*>(globalLock(h));
  if (!f) return;
  const Slot& slot = kSlots[index];
  bool changed = false;
  switch (slot.kind) {
    case Kind::Word:
      changed = u16At(f, slot.offset) != value;
      putU16(f, slot.offset, value);
      break;
    case Kind::Byte:
      changed = f[slot.offset] != static_cast<std::uint8_t>(value);
      f[slot.offset] = static_cast<std::uint8_t>(value);
      break;
    case Kind::Kerning:
      putU16(f, slot.offset, value != 0 ? 1 : 0);
      if (value != 0) putU16(f, kFrameAttrs + kAttrKernThreshold, value);
      break;
    case Kind::Bytes16:
    case Kind::Words16: {
      const std::size_t n = slot.kind == Kind::Bytes16 ? kTabStops : 2 * kTabStops;
      if (const auto* src = value ? static_cast<const std::uint8_t*>(globalLock(value)) : nullptr) {
        std::memcpy(f + slot.offset, src, n);
        globalUnlock(value);
      }
      break;
    }
  }
  putU16(f, kFrameFlags, u16At(f, kFrameFlags) & ~kFrameComposed);
  globalUnlock(h);
  markModified();
  if (slot.clearsRunaround && changed) clearFrameRunaround(h);
}

void setStoryAttribute(std::uint16_t storyId, FrameAttribute id, std::uint16_t value) {
  if (const Handle story = getStoryRecord(storyId)) setChainAttribute(story, id, value);
}

void setAttributeAllStories(FrameAttribute id, std::uint16_t value) {
  const Handle table = documentState().storyTable;
  std::vector<Handle> stories;
  for (Handle h = firstIdEntry(table); h != 0; h = nextIdEntry(table)) stories.push_back(h);
  for (const Handle story : stories) setChainAttribute(story, id, value);
}
