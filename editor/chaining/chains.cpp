#include "editor/chaining/chains.h"

#include <cstring>
#include <vector>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "editor/state/editor_state.h"
#include "editor/stories/story_edit.h"
#include "editor/text/text_entry.h"
#include "editor/workspace/workspace.h"
#include "foundation/tables/block_access.h"

using doc::putU16;
using doc::putU32;
using doc::u16At;
using doc::u32At;

namespace {

constexpr int kMsgFrameInChain = 462;
constexpr int kMsgFrameHoldsText = 463;
constexpr int kMsgNotAFrame = 1153;
constexpr int kMsgLinkNext = 1152;

std::uint16_t gLinkSource = 0;

// Runs f on the record h, locked unless the caller holds it so; false when there is none.
template <class F>
bool withRecord(Handle h, F f) {
  const tables::BlockAccess r(h);
  if (!r) return false;
  f(r.bytes().data());
  return true;
}

template <class F>
bool withFrame(std::uint16_t id, F f) {
  return withRecord(getFrameRecord(id), f);
}

template <class F>
bool withStory(std::uint16_t id, F f) {
  return withRecord(getStoryRecord(id), f);
}

std::uint16_t frameWord(std::uint16_t id, std::size_t at) {
  std::uint16_t v = 0;
  withFrame(id, [&](std::uint8_t* f) { v = u16At(f, at); });
  return v;
}

void setFrameWord(std::uint16_t id, std::size_t at, std::uint16_t v) {
  withFrame(id, [&](std::uint8_t* f) { putU16(f, at, v); });
}

// The last frame of the chain that starts at id.
std::uint16_t lastOfChain(std::uint16_t id) {
  for (int guard = 0; guard < 4096; ++guard) {
    const std::uint16_t next = frameWord(id, kFrameNext);
    if (next == 0) return id;
    id = next;
  }
  return id;
}

std::uint16_t objectFrameId(Handle object, bool& rectangle) {
  const tables::BlockAccess r(object);
  rectangle = r && r.bytes()[kObjType] == static_cast<std::uint8_t>(ObjectType::Rectangle);
  return rectangle ? u16At(r.bytes().data(), kObjFrameId) : 0;
}

// A frame record for a plain rectangle, its box taken in; 0 when memory ran out.
std::uint16_t giveFrameRecord(Handle object) {
  const std::uint16_t id = createTextFrame(30, 0, 0);
  if (id == 0) {
    editorNoMemory();
    return 0;
  }
  if (auto* r = static_cast<std::uint8_t*>(globalLock(object))) {
    putU16(r, kObjFrameId, id);
    globalUnlock(object);
  }
  syncFrameBox(object, true);
  markPageModified();
  return id;
}

// A story whose first frame is `frameId`, with one run of the default look; 0 when the table is full
// (message 667) or memory ran out.
std::uint16_t newStoryFrom(std::uint16_t frameId) {
  const std::uint16_t storyId = newStoryForFrame(frameId, 0);
  if (storyId == 0) return 0;
  const EditState& e = editState();
  withStory(storyId, [&](std::uint8_t* s) {
    insertStyleRun(getStoryRecord(storyId), s, e.defaultFlags,
                   static_cast<std::uint16_t>(e.defaultFont) | static_cast<std::uint32_t>(e.defaultSize) << 16, 0);
  });
  markModified();
  return storyId;
}

// Every frame from `from` along its chain takes story `storyId` and is composed again.
void adoptChain(std::uint16_t from, std::uint16_t storyId) {
  std::uint16_t id = from;
  for (int guard = 0; id != 0 && guard < 4096; ++guard) {
    std::uint16_t next = 0;
    withFrame(id, [&](std::uint8_t* f) {
      putU16(f, kFrameStory, storyId);
      putU16(f, kFrameFlags, u16At(f, kFrameFlags) & ~kFrameComposed);
      next = u16At(f, kFrameNext);
    });
    id = next;
  }
  composeThroughFrame(lastOfChain(from));
}

void endTool() {
  resetFrameLink();
  if (textEditorHooks().endTool) textEditorHooks().endTool();
}

// The story record and text freed without its frames.
void dropStoryKeepingFrames(std::uint16_t storyId) {
  withStory(storyId, [](std::uint8_t* s) { putU16(s, kStoryFirstFrame, 0); });
  freeStory(storyId);
}

bool linkFrameToStory(Handle object) {
  bool rectangle = false;
  std::uint16_t target = objectFrameId(object, rectangle);
  if (!rectangle) {
    editorErrorMessage(kMsgNotAFrame);
    return false;
  }
  if (target == 0 && (target = giveFrameRecord(object)) == 0) return false;
  const std::uint16_t source = gLinkSource;
  if (target == source) {
    editorErrorMessage(kMsgFrameInChain);
    return false;
  }
  std::uint16_t storyId = frameWord(source, kFrameStory);
  if (storyId == 0 || getStoryRecord(storyId) == 0) {
    if ((storyId = newStoryFrom(source)) == 0) return false;
  }
  const std::uint16_t targetStory = frameWord(target, kFrameStory);
  if (targetStory != 0 && getStoryRecord(targetStory) != 0) {
    if (targetStory == storyId) {
      editorErrorMessage(kMsgFrameInChain);
      return false;
    }
    std::uint32_t length = 0;
    std::uint16_t first = 0;
    withStory(targetStory, [&](std::uint8_t* s) {
      length = u32At(s, kStoryLength);
      first = u16At(s, kStoryFirstFrame);
    });
    if (length > 2) {
      if (isFrameComposed(target) == 0) composeThroughFrame(target);
      std::uint32_t start = 0;
      withFrame(target, [&](std::uint8_t* f) { start = u32At(f, kFrameTextStart); });
      if (start < length) {
        editorErrorMessage(kMsgFrameHoldsText);
        return false;
      }
    }
    // The target leaves its chain with the frames after it.
    const std::uint16_t previous = frameWord(target, kFramePrevious);
    if (previous != 0) setFrameWord(previous, kFrameNext, 0);
    // A target holding no text of a story that it starts is that story's only use: it goes.
    if (first == target) dropStoryKeepingFrames(targetStory);
    // The source's own later frames go on after the target's chain, never lost.
    const std::uint16_t sourceNext = frameWord(source, kFrameNext);
    if (sourceNext != 0) {
      const std::uint16_t last = lastOfChain(target);
      setFrameWord(last, kFrameNext, sourceNext);
      setFrameWord(sourceNext, kFramePrevious, last);
    }
    setFrameWord(target, kFramePrevious, source);
    setFrameWord(source, kFrameNext, target);
  } else {
    linkFrameAfter(storyId, source, target);
  }
  adoptChain(source, storyId);
  markModified();
  return true;
}

bool startFrameLink(Handle object) {
  bool rectangle = false;
  std::uint16_t id = objectFrameId(object, rectangle);
  if (!rectangle) {
    editorErrorMessage(kMsgNotAFrame);
    endTool();
    return false;
  }
  if (id == 0 && (id = giveFrameRecord(object)) == 0) return false;
  const std::uint16_t storyId = frameWord(id, kFrameStory);
  if ((storyId == 0 || getStoryRecord(storyId) == 0) && newStoryFrom(id) == 0) {
    endTool();
    return false;
  }
  gLinkSource = id;
  if (textEditorHooks().statusMessage) textEditorHooks().statusMessage(kMsgLinkNext);
  editorState().selectedObject = object;
  return true;
}

}  // namespace

void invalidateFrameChain(std::uint16_t frameId) {
  for (int guard = 0; frameId != 0 && guard < 4096; ++guard) {
    std::uint16_t next = 0;
    if (!withFrame(frameId, [&](std::uint8_t* f) {
          putU16(f, kFrameFlags, u16At(f, kFrameFlags) & ~kFrameComposed);
          next = u16At(f, kFrameNext);
        }))
      return;
    frameId = next;
  }
}

void unlinkFrame(std::uint16_t frameId, Handle object) {
  std::uint16_t storyId = 0, next = 0, previous = 0;
  std::uint32_t start = 0;
  if (!withFrame(frameId, [&](std::uint8_t* f) {
        storyId = u16At(f, kFrameStory);
        next = u16At(f, kFrameNext);
        previous = u16At(f, kFramePrevious);
        start = u32At(f, kFrameTextStart);
      }))
    return;
  if (object != 0) {
    if (auto* r = static_cast<std::uint8_t*>(globalLock(object))) {
      if (u16At(r, kObjFrameId) == frameId) putU16(r, kObjFrameId, 0);
      globalUnlock(object);
    }
  }
  if (storyId != 0 && getStoryRecord(storyId) != 0) {
    if (previous != 0) {
      setFrameWord(previous, kFrameNext, next);
    } else {
      withStory(storyId, [&](std::uint8_t* s) { putU16(s, kStoryFirstFrame, next); });
    }
    if (next != 0) {
      withFrame(next, [&](std::uint8_t* f) {
        putU16(f, kFramePrevious, previous);
        putU32(f, kFrameTextStart, start);
      });
      invalidateFrameChain(next);
    }
  }
  withFrame(frameId, [](std::uint8_t* f) { putU16(f, kFrameNext, 0); });
  freeFrame(frameId);
  bool empty = false;
  withStory(storyId, [&](std::uint8_t* s) { empty = u16At(s, kStoryFirstFrame) == 0; });
  if (empty) freeStory(storyId);
  markModified();
}

bool joinStories(std::uint16_t sourceId, std::uint16_t destId) {
  const Handle sourceHandle = getStoryRecord(sourceId), destHandle = getStoryRecord(destId);
  if (sourceHandle == 0 || destHandle == 0 || sourceId == destId) return false;
  auto* source = static_cast<std::uint8_t*>(globalLock(sourceHandle));
  auto* dest = static_cast<std::uint8_t*>(globalLock(destHandle));
  if (!source || !dest) {
    if (source) globalUnlock(sourceHandle);
    if (dest) globalUnlock(destHandle);
    return false;
  }
  const std::uint32_t destLength = u32At(dest, kStoryLength), sourceLength = u32At(source, kStoryLength);
  // Grow first: a failure leaves both stories as they were.
  if (reserveStoryText(dest, sourceLength, 128) != 1) {
    globalUnlock(sourceHandle);
    globalUnlock(destHandle);
    editorNoMemory();
    return false;
  }
  std::vector<std::uint8_t> sourceRuns(source + storyRunOffset(0),
                                       source + storyRunOffset(u16At(source, kStoryRunCount)));
  // Runs that start at the destination's end move past the joined text.
  shiftRunOffsets(dest, destLength, static_cast<std::int32_t>(sourceLength));
  const Handle sourceText = u16At(source, kStoryText), destText = u16At(dest, kStoryText);
  const auto* from = sourceText ? static_cast<const std::uint8_t*>(globalLock(sourceText)) : nullptr;
  auto* to = static_cast<std::uint8_t*>(globalLock(destText));
  if (from && to && sourceLength) std::memcpy(to + destLength, from, sourceLength);
  if (from) globalUnlock(sourceText);
  if (to) globalUnlock(destText);
  putU32(dest, kStoryLength, destLength + sourceLength);
  for (std::size_t at = 0; at < sourceRuns.size(); at += kRunSize) {
    const std::uint8_t* run = sourceRuns.data() + at;
    std::uint8_t* grown = insertStyleRun(destHandle, dest, u16At(run, kRunWord0),
                                         u16At(run, kRunWord1) | static_cast<std::uint32_t>(u16At(run, kRunWord2)) << 16,
                                         u32At(run, kRunStart) + destLength);
    if (grown) dest = grown;
  }
  const std::uint16_t destFirst = u16At(dest, kStoryFirstFrame);
  globalUnlock(destHandle);
  globalUnlock(sourceHandle);
  freeStory(sourceId);
  invalidateFrameChain(destFirst);
  markModified();
  return true;
}

void resetFrameLink() { gLinkSource = 0; }

void linkFramesClick(Handle object, const EventRecord& event) {
  if (gLinkSource == 0 || getFrameRecord(gLinkSource) == 0) {
    startFrameLink(object);
    return;
  }
  if (!linkFrameToStory(object)) return;
  if ((event.shift & 0x03) != 0) {
    bool rectangle = false;
    gLinkSource = objectFrameId(object, rectangle);
    editorState().selectedObject = object;
    if (textEditorHooks().statusMessage) textEditorHooks().statusMessage(kMsgLinkNext);
  } else {
    endTool();
    editorState().selectedObject = object;
  }
  redrawPageView();
}

void unlinkFrameClick(Handle object, const EventRecord& event) {
  bool rectangle = false;
  const std::uint16_t id = objectFrameId(object, rectangle);
  if (id == 0) {
    editorBeep();
    return;
  }
  if (frameWord(id, kFrameNext) == 0 && frameWord(id, kFramePrevious) == 0) {
    editorBeep();
    if (textEditorHooks().askDeleteOnlyFrame && textEditorHooks().askDeleteOnlyFrame() == 27) return;
  }
  if (isEditingText()) endTextEditing();
  unlinkFrame(id, object);
  if ((event.shift & 0x03) == 0) endTool();
  editorState().selectedObject = 0;
  redrawPageView();
}
