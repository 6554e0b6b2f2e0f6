/*
 * Edits a locked story record in place, so that its text block and its table of fixed-size style
 * runs stay in step while text is inserted or deleted. collapseRunsInRange is meant for what
 * removeRunsInRange leaves behind, the style markers, and dropShadowedRuns then clears character
 * runs that ended up on one offset. That last step compares neighbours, so it counts on the table
 * being in offset order.
 */
#include "editor/stories/story_edit.h"

#include <cstring>

#include "document/model/record_bytes.h"
#include "document/stories/story_records.h"
#include "document/stories/text_attrs.h"

using doc::putU16;
using doc::putU32;
using doc::u16At;
using doc::u32At;

int reserveStoryText(std::uint8_t* story, std::uint32_t needed, std::uint32_t slack) {
  const std::uint32_t length = u32At(story, kStoryLength), capacity = u32At(story, kStoryCapacity);
  if (capacity >= length + needed) return 1;
  const Handle text = u16At(story, kStoryText);
  const std::uint32_t size = length + needed + slack;
  if (text == 0 || size < length || globalReAlloc(text, size) != 1) return 0;
  // The capacity is written after the block has grown, so a refused reallocation leaves the record
  // describing the old block.
  putU32(story, kStoryCapacity, size);
  return 1;
}

int shiftRunOffsets(std::uint8_t* story, std::uint32_t from, std::int32_t delta) {
  const int count = u16At(story, kStoryRunCount);
  int changed = 0;
  for (int n = 0; n < count; ++n) {
    std::uint8_t* run = story + storyRunOffset(n);
    const std::uint32_t start = u32At(run, kRunStart);
    if (start < from || start == 0) continue;
    // The sum is signed and 64 bits wide so that it can go below zero: start 4 with delta -10
    // gives -6, stored as 0, where unsigned arithmetic would wrap to a huge offset.
    const std::int64_t moved = static_cast<std::int64_t>(start) + delta;
    putU32(run, kRunStart, static_cast<std::uint32_t>(moved < 0 ? 0 : moved));
    changed = 1;
  }
  return changed;
}

int removeRunsInRange(std::uint8_t* story, std::uint32_t from, std::uint32_t to) {
  int count = u16At(story, kStoryRunCount);
  int removed = 0;
  for (int n = 0; n < count;) {
    std::uint8_t* run = story + storyRunOffset(n);
    const std::uint32_t start = u32At(run, kRunStart);
    if (start == 0 || start < from || start > to || u16At(run, kRunWord1) == kRunStyleMarker) {
      ++n;
      continue;
    }
    // The later entries slide down over this one and n stays put to test the entry that arrived:
    // with count 5 and n 2, two entries move.
    std::memmove(run, run + kRunSize, kRunSize * static_cast<std::size_t>(count - n - 1));
    --count;
    removed = 1;
  }
  putU16(story, kStoryRunCount, static_cast<std::uint16_t>(count));
  return removed;
}

void collapseRunsInRange(std::uint8_t* story, std::uint32_t from, std::uint32_t to) {
  const int count = u16At(story, kStoryRunCount);
  for (int n = 0; n < count; ++n) {
    std::uint8_t* run = story + storyRunOffset(n);
    const std::uint32_t start = u32At(run, kRunStart);
    if (start > from && start <= to) putU32(run, kRunStart, from);
  }
}

void dropShadowedRuns(std::uint8_t* story) {
  int count = u16At(story, kStoryRunCount);
  // After a removal n does not advance, so three character runs at one offset shrink to the last
  // of them.
  for (int n = 0; n + 1 < count;) {
    std::uint8_t* run = story + storyRunOffset(n);
    const std::uint8_t* next = run + kRunSize;
    if (u16At(run, kRunWord1) != kRunStyleMarker && u16At(next, kRunWord1) != kRunStyleMarker &&
        u32At(run, kRunStart) == u32At(next, kRunStart)) {
      std::memmove(run, next, kRunSize * static_cast<std::size_t>(count - n - 1));
      --count;
      continue;
    }
    ++n;
  }
  putU16(story, kStoryRunCount, static_cast<std::uint16_t>(count));
}

RunLook lookAt(const std::uint8_t* story, const std::uint8_t* frame, std::int32_t offset) {
  std::uint8_t attrs[kWorkingAttrsSize] = {};
  getAttrsAtOffset(story, frame, attrs, offset);
  return {u16At(attrs, kAttrFlags), u16At(attrs, kAttrFont), u16At(attrs, kAttrSize)};
}
