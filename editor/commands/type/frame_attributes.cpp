// Applying a Text menu setting in the scope the user chose.
#include "editor/commands/type/frame_attributes.h"

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/record_bytes.h"
#include "foundation/tables/block_access.h"

namespace {

// Sends one attribute value to the setter its scope selects, reading the story from the frame's
// record when the whole story is meant.
std::uint16_t storyOfFrame(std::uint16_t frameId) {
  const tables::BlockAccess f(getFrameRecord(frameId));
  return f ? doc::u16At(f.bytes().data(), kFrameStory) : 0;
}

}  // namespace

// A scope outside the three codes, such as kScopeCancelled, matches no test and changes nothing.
void applyAttributeInScope(int scope, std::uint16_t frameId, FrameAttribute id, std::int32_t value) {
  if (scope == kScopeFrame) setFrameAttribute(frameId, id, value);
  if (scope == kScopeStory) setStoryAttribute(storyOfFrame(frameId), id, value);
  if (scope == kScopeAllStories) setAttributeAllStories(id, value);
}

