/*
 * Writes a text setting into one frame, a story's whole chain or every story, and removes the line
 * indents of text runaround. Every write ends in setFrameAttribute, which finds the place and
 * storage form in kSlots, clears the frame's composed flag and marks the document modified.
 * Indents are cleared as well only when a setting that moves lines really changed. They can also
 * be cleared for the frames of page objects that meet a rectangle.
 */
#include "editor/stories/frame_attributes.h"

#include <algorithm>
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
#include "foundation/tables/block_access.h"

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
// Indexed by the number of the FrameAttribute, so the entries must stand in that enum's order;
// numbers past the end are ignored by setFrameAttribute.
constexpr Slot kSlots[] = {
    {kFrameAttrs + kAttrLineSpacing, Kind::Word, true},   {kFrameAttrs + kAttrCharSpacing, Kind::Word, false},
    {kFrameAttrs + kAttrParaSpacing, Kind::Word, true},   {kFrameAttrs + kAttrAlignment, Kind::Byte, false},
    {kFrameVerticalAlign, Kind::Byte, false},             {kFrameAttrs + kAttrHyphenation, Kind::Byte, false},
    {kFrameAttrs + kAttrKerning, Kind::Kerning, false},   {kFrameAttrs + kAttrLeftMargin, Kind::Word, false},
    {kFrameAttrs + kAttrRightMargin, Kind::Word, false},  {kFrameTopInset, Kind::Word, true},
    {kFrameBottomInset, Kind::Word, false},               {kFrameAttrs + kAttrFirstIndent, Kind::Word, false},
    {kFrameAttrs + kAttrTabTypes, Kind::Bytes16, false},  {kFrameAttrs + kAttrTabPositions, Kind::Words16, false},
};

// Stores the value; true when the stored word of a line-moving setting changed.
bool storeAttribute(std::uint8_t* f, const Slot& slot, std::int32_t value) {
  // Only the low 16 bits are stored: -20 becomes 0xFFEC, which reads back as -20 through i16At.
  const auto word = static_cast<std::uint16_t>(value);
  switch (slot.kind) {
    case Kind::Word: {
      const bool changed = u16At(f, slot.offset) != word;
      putU16(f, slot.offset, word);
      return changed && slot.clearsRunaround;
    }
    case Kind::Byte: f[slot.offset] = static_cast<std::uint8_t>(value); return false;
    // One value carries both switch and threshold: 12 stores 1 and 12. Zero turns kerning off and
    // keeps the old threshold.
    case Kind::Kerning:
      putU16(f, slot.offset, value != 0 ? 1 : 0);
      if (value != 0) putU16(f, kFrameAttrs + kAttrKernThreshold, word);
      return false;
    case Kind::Bytes16:
    case Kind::Words16: {
      const std::size_t n = slot.kind == Kind::Bytes16 ? kTabStops : 2 * kTabStops;
      // For tabs the value is a memory handle, whose block must hold at least n bytes. It is
      // locked and unlocked but not freed, so one block can serve a whole chain. No handle, or a
      // failed lock, leaves the old tabs.
      const auto block = static_cast<Handle>(value);
      if (const auto* src = block != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(block)) : nullptr) {
        std::memcpy(f + slot.offset, src, n);
        globalUnlock(block);
      }
      return false;
    }
  }
  return false;
}

std::uint16_t firstFrameOf(Handle story) {
  const tables::BlockAccess s(story);
  return s ? u16At(s.bytes().data(), kStoryFirstFrame) : 0;
}

std::uint16_t nextFrameOf(std::uint16_t frameId) {
  const tables::BlockAccess f(getFrameRecord(frameId));
  return f ? u16At(f.bytes().data(), kFrameNext) : 0;
}

void setChainAttribute(Handle story, FrameAttribute id, std::int32_t value) {
  std::vector<std::uint16_t> seen;
  for (std::uint16_t frame = firstFrameOf(story); frame != 0; frame = nextFrameOf(frame)) {
    // Ends a chain that loops back: with 3, 5, 3 each frame is written once, then the walk stops.
    if (std::find(seen.begin(), seen.end(), frame) != seen.end()) return;
    seen.push_back(frame);
    setFrameAttribute(frame, id, value);
  }
}

}  // namespace

bool boxesIntersect(Handle object, const int rect[4]) {
  const tables::BlockAccess bytes(object);
  if (!bytes) return false;
  const std::uint8_t* r = bytes.bytes().data();
  const int left = i16At(r, kObjBox), top = i16At(r, kObjBox + 2), right = i16At(r, kObjBox + 4),
            bottom = i16At(r, kObjBox + 6);
  // Strict comparisons, with rect as left, top, right, bottom: a box from 10 to 20 does not meet
  // one from 20 to 30.
  return top < rect[3] && rect[1] < bottom && rect[0] < right && left < rect[2];
}

void clearFrameRunaround(Handle frameHandle) {
  const tables::BlockAccess bytes(frameHandle);
  if (!bytes) return;
  std::uint8_t* frame = bytes.bytes().data();
  bool any = false;
  for (int n = 1; n <= i16At(frame, kFrameLineCount); ++n) {
    std::uint8_t* line = frame + frameLineOffset(n);
    any = any || i16At(line, kLineLeftIndent) != 0 || i16At(line, kLineRightIndent) != 0;
    putU16(line, kLineLeftIndent, 0);
    putU16(line, kLineRightIndent, 0);
  }
  // Only a frame that had an indent loses its composed flag; one without runaround keeps its
  // composition.
  if (any) putU16(frame, kFrameFlags, u16At(frame, kFrameFlags) & ~kFrameComposed);
}

void clearObjectRunaround(Handle object) {
  if (const std::uint16_t id = textFrameIdOf(object); id != 0) clearFrameRunaround(getFrameRecord(id));
}

void clearRunaroundInRect(const int rect[4]) {
  for (int n = countofKARDOObject() - 1; n >= 0; --n) {
    const Handle object = getPageObject(n);
    if (object && boxesIntersect(object, rect)) clearObjectRunaround(object);
  }
}

void setFrameAttribute(std::uint16_t frameId, FrameAttribute id, std::int32_t value) {
  const auto index = static_cast<std::size_t>(id);
  if (index >= std::size(kSlots)) return;
  const Handle h = getFrameRecord(frameId);
  bool linesMoved = false;
  {
    // The inner block ends this access before clearFrameRunaround opens the same record.
    const tables::BlockAccess bytes(h);
    if (!bytes) return;
    std::uint8_t* f = bytes.bytes().data();
    linesMoved = storeAttribute(f, kSlots[index], value);
    putU16(f, kFrameFlags, u16At(f, kFrameFlags) & ~kFrameComposed);
  }
  markModified();
  if (linesMoved) clearFrameRunaround(h);
}

void setStoryAttribute(std::uint16_t storyId, FrameAttribute id, std::int32_t value) {
  if (const Handle story = getStoryRecord(storyId)) setChainAttribute(story, id, value);
}

void setAttributeAllStories(FrameAttribute id, std::int32_t value) {
  for (const std::uint16_t story : storyIds()) setStoryAttribute(story, id, value);
}
