// Applying a Text menu setting in the scope the user chose.
#include "editor/commands/type/frame_attributes.h"

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/record_bytes.h"

namespace {

std::uint16_t storyOfFrame(std::uint16_t frameId) {
  const Handle h = getFrameRecord(frameId);
  const auto* f = h != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(h)) : nullptr;
  if (f == nullptr) return 0;
  const std::uint16_t story = doc::u16At(f, kFrameStory);
  globalUnlock(h);
  return story;
}

}  // namespace

void applyAttributeInScope(int scope, std::uint16_t frameId, FrameAttribute id, std::int32_t value) {
  if (scope == kScopeFrame) setFrameAttribute(frameId, id, value);
  if (scope == kScopeStory) setStoryAttribute(storyOfFrame(frameId), id, value);
  if (scope == kScopeAllStories) setAttributeAllStories(id, value);
}

