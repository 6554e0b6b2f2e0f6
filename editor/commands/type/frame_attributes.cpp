// The frame-attribute setters.
#include "editor/commands/type/frame_attributes.h"

#include <cstring>
#include <vector>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "foundation/tables/id_table.h"

namespace {

// Copies the first `n` bytes of the block `value` into the frame at `at`.
void copyFromHandle(std::uint8_t* frame, std::size_t at, std::int32_t value, std::size_t n) {
  const auto h = static_cast<Handle>(value);
  const auto* src = static_cast<const std::uint8_t*>(globalLock(h));
  if (src == nullptr) return;
  std::memcpy(frame + at, src, n);
  globalUnlock(h);
}

// Stores the value; true when the stored word of a line-moving setting changed.
bool storeAttribute(std::uint8_t* f, int id, std::int32_t value) {
  const auto word = static_cast<std::uint16_t>(value);
  auto putWord = [&](std::size_t at) {
    const bool changed = doc::u16At(f, at) != word;
    doc::putU16(f, at, word);
    return changed;
  };
  std::uint8_t* a = f + kFrameAttrs;
  switch (id) {
    case kAttrIdLineSpacing: return putWord(kFrameAttrs + kAttrLineSpacing);
    case kAttrIdCharSpacing: putWord(kFrameAttrs + kAttrCharSpacing); return false;
    case kAttrIdParaSpacing: return putWord(kFrameAttrs + kAttrParaSpacing);
    case kAttrIdAlignment: a[kAttrAlignment] = static_cast<std::uint8_t>(value); return false;
    case kAttrIdVerticalAlignment: f[kFrameVerticalAlign] = static_cast<std::uint8_t>(value); return false;
    case kAttrIdHyphenation: a[kAttrHyphenation] = static_cast<std::uint8_t>(value); return false;
    case kAttrIdKerning:
      doc::putU16(a, kAttrKerning, value != 0 ? 1 : 0);
      if (value != 0) doc::putU16(a, kAttrKernThreshold, word);
      return false;
    case kAttrIdLeftMargin: putWord(kFrameAttrs + kAttrLeftMargin); return false;
    case kAttrIdRightMargin: putWord(kFrameAttrs + kAttrRightMargin); return false;
    case kAttrIdTopInset: return putWord(kFrameTopInset);
    case kAttrIdBottomInset: putWord(kFrameBottomInset); return false;
    case kAttrIdFirstIndent: putWord(kFrameAttrs + kAttrFirstIndent); return false;
    case kAttrIdTabTypes: copyFromHandle(a, kAttrTabTypes, value, kTabStops); return false;
    case kAttrIdTabPositions: copyFromHandle(a, kAttrTabPositions, value, 2 * kTabStops); return false;
    default: return false;
  }
}

std::uint16_t firstFrameOf(std::uint16_t storyId) {
  const Handle h = getStoryRecord(storyId);
  const auto* s = h != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(h)) : nullptr;
  if (s == nullptr) return 0;
  const std::uint16_t first = doc::u16At(s, kStoryFirstFrame);
  globalUnlock(h);
  return first;
}

std::uint16_t nextFrameOf(std::uint16_t frameId) {
  const Handle h = getFrameRecord(frameId);
  const auto* f = h != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(h)) : nullptr;
  if (f == nullptr) return 0;
  const std::uint16_t next = doc::u16At(f, kFrameNext);
  globalUnlock(h);
  return next;
}

void setChainAttribute(std::uint16_t storyId, int id, std::int32_t value) {
  std::vector<std::uint16_t> seen;
  for (std::uint16_t frame = firstFrameOf(storyId); frame != 0; frame = nextFrameOf(frame)) {
    for (std::uint16_t s : seen)
      if (s == frame) return;
    seen.push_back(frame);
    setFrameAttribute(frame, id, value);
  }
}

std::uint16_t storyOfFrame(std::uint16_t frameId) {
  const Handle h = getFrameRecord(frameId);
  const auto* f = h != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(h)) : nullptr;
  if (f == nullptr) return 0;
  const std::uint16_t story = doc::u16At(f, kFrameStory);
  globalUnlock(h);
  return story;
}

}  // namespace

void clearFrameRunaround(std::uint8_t* frame) {
  const int lines = doc::u16At(frame, kFrameLineCount);
  for (int n = 1; n <= lines; ++n) {
    std::uint8_t* line = frame + frameLineOffset(n);
    doc::putU16(line, kLineLeftIndent, 0);
    doc::putU16(line, kLineRightIndent, 0);
  }
}

void setFrameAttribute(std::uint16_t frameId, int id, std::int32_t value) {
  if (id < kAttrIdLineSpacing || id > kAttrIdTabPositions) return;
  const Handle h = getFrameRecord(frameId);
  auto* f = h != kNoHandle ? static_cast<std::uint8_t*>(globalLock(h)) : nullptr;
  if (f == nullptr) return;
  if (storeAttribute(f, id, value)) clearFrameRunaround(f);
  doc::putU16(f, kFrameFlags, doc::u16At(f, kFrameFlags) & ~kFrameComposed);
  globalUnlock(h);
  markModified();
}

void setStoryAttribute(std::uint16_t storyId, int id, std::int32_t value) {
  if (getStoryRecord(storyId) == kNoHandle) return;
  setChainAttribute(storyId, id, value);
}

void setAttributeAllStories(int id, std::int32_t value) {
  const Handle table = documentState().storyTable;
  if (table == kNoHandle) return;
  // The story ids first: the chain walks below use the tables' shared iterator.
  std::vector<std::uint16_t> ids;
  for (Handle h = firstIdEntry(table); h != kNoHandle; h = nextIdEntry(table)) {
    const auto* s = static_cast<const std::uint8_t*>(globalLock(h));
    if (s == nullptr) continue;
    ids.push_back(doc::u16At(s, kStoryId));
    globalUnlock(h);
  }
  for (std::uint16_t story : ids) setChainAttribute(story, id, value);
}

void applyAttributeInScope(int scope, std::uint16_t frameId, int id, std::int32_t value) {
  if (scope == kScopeFrame) setFrameAttribute(frameId, id, value);
  if (scope == kScopeStory) setStoryAttribute(storyOfFrame(frameId), id, value);
  if (scope == kScopeAllStories) setAttributeAllStories(id, value);
}

