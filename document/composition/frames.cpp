#include "document/composition/frames.h"

#include <algorithm>
#include <bitset>
#include <cstring>

#include "document/composition/composition.h"
#include "document/composition/frame_records.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "document/stories/text_attrs.h"
#include "foundation/tables/block_access.h"
#include "foundation/tables/id_table.h"

using doc::i16At;
using doc::putU16;
using doc::putU32;
using doc::u16At;
using doc::u32At;

namespace {

constexpr std::size_t kObjectType = 0;
constexpr std::size_t kObjectBox = 2;
constexpr std::size_t kObjectFrameId = 46;
constexpr std::size_t kTextFrameObjectSize = 48;
constexpr std::uint8_t kRectangleType = 3;

// Runs `fn` on the bytes of frame `id`; false when there is no such frame.
template <typename Fn>
bool withFrame(std::uint16_t id, Fn fn) {
  const Handle h = getFrameRecord(id);
  if (!h) return false;
  tables::BlockAccess bytes(h);
  if (!bytes || bytes.bytes().size() < kFrameHeaderSize) return false;
  fn(bytes.bytes().data());
  return true;
}

std::uint16_t nextOf(std::uint16_t id) {
  std::uint16_t next = 0;
  withFrame(id, [&](std::uint8_t* f) { next = u16At(f, kFrameNext); });
  return next;
}

}  // namespace

Handle getFrameRecord(std::uint16_t id) {
  const Handle table = documentState().frameTable;
  return table && id ? lookupIdEntry(table, id) : kNoHandle;
}

Handle allocFrameRecord(int lines) {
  const Handle h = globalAlloc(0, frameRecordSize(lines));
  if (h) globalFill(h, 0);
  return h;
}

int growFrameLines(Handle handle, int lines) {
  globalUnlock(handle);
  const std::uint32_t oldSize = globalSize(handle);
  const std::uint32_t newSize = frameRecordSize(lines);
  if (!globalReAlloc(handle, newSize)) return 0;
  auto* f = static_cast<std::uint8_t*>(globalLock(handle));
  if (!f) return 0;
  if (newSize > oldSize) std::memset(f + oldSize, 0, newSize - oldSize);
  putU16(f, kFrameLineCapacity, static_cast<std::uint16_t>(lines));
  globalUnlock(handle);
  return 1;
}

std::uint16_t createTextFrame(std::uint16_t lineCapacity, std::uint16_t storyId, std::uint16_t id) {
  const Handle table = documentState().frameTable;
  if (!table) return 0;
  const Handle h = allocFrameRecord(lineCapacity);
  if (!h) return 0;
  const std::uint16_t frameId = addIdEntry(table, h, id);
  if (!frameId) {
    globalFree(h);
    return 0;
  }
  withFrame(frameId, [&](std::uint8_t* f) {
    putU16(f, kFrameId, frameId);
    putU16(f, kFrameStory, storyId);
    putU16(f, kFrameLineCapacity, lineCapacity);
    f[kFrameVerticalAlign] = 'T';
    putU16(f, kFramePage, static_cast<std::uint16_t>(documentState().currentPage));
    putU16(f, kFrameTopInset, 72);
    putU16(f, kFrameBottomInset, 72);
    doc::putText(f, kFrameName, kFrameNameSize, "TEXT FRAME");
    initTextAttrs(f + kFrameAttrs);
  });
  return frameId;
}

void linkFrameAfter(std::uint16_t storyId, std::uint16_t afterId, std::uint16_t newId) {
  const Handle story = getStoryRecord(storyId);
  if (!story) return;
  {
    tables::BlockAccess bytes(story);
    if (!bytes) return;
    std::uint8_t* s = bytes.bytes().data();
    if (u16At(s, kStoryFirstFrame) == 0) {
      putU16(s, kStoryFirstFrame, newId);
      return;
    }
  }
  std::uint16_t oldNext = 0;
  if (!withFrame(afterId, [&](std::uint8_t* f) {
        oldNext = u16At(f, kFrameNext);
        putU16(f, kFrameNext, newId);
      }))
    return;
  withFrame(newId, [&](std::uint8_t* f) {
    putU16(f, kFrameNext, oldNext);
    putU16(f, kFramePrevious, afterId);
  });
  withFrame(oldNext, [&](std::uint8_t* f) { putU16(f, kFramePrevious, newId); });
}

std::uint16_t setFrameStory(std::uint16_t id, std::uint16_t storyId) {
  std::uint16_t next = 0;
  withFrame(id, [&](std::uint8_t* f) {
    putU16(f, kFrameStory, storyId);
    next = u16At(f, kFrameNext);
  });
  return next;
}

void attachFrameChain(std::uint16_t storyId, std::uint16_t id) {
  std::uint16_t previous = 0;
  withFrame(id, [&](std::uint8_t* f) {
    previous = u16At(f, kFramePrevious);
    putU16(f, kFramePrevious, 0);
  });
  withFrame(previous, [&](std::uint8_t* f) { putU16(f, kFrameNext, 0); });
  std::bitset<kMaxId + 1> seen;
  for (std::uint16_t p = previous; p && !seen[p];) {
    seen[p] = true;
    std::uint16_t before = 0;
    withFrame(p, [&](std::uint8_t* f) {
      putU16(f, kFrameStory, 0);
      before = u16At(f, kFramePrevious);
    });
    p = before;
  }
  seen.reset();
  for (std::uint16_t n = id; n && !seen[n]; n = setFrameStory(n, storyId)) seen[n] = true;
}

void syncFrameBox(Handle object, bool markUncomposed) {
  tables::BlockAccess bytes(object);
  if (!bytes || bytes.bytes().size() < kTextFrameObjectSize) return;
  const std::uint8_t* o = bytes.bytes().data();
  if (o[kObjectType] != kRectangleType) return;
  withFrame(u16At(o, kObjectFrameId), [&](std::uint8_t* f) {
    putU16(f, kFrameBox + 0, static_cast<std::uint16_t>(viewToTwipsX(i16At(o, kObjectBox + 0))));
    putU16(f, kFrameBox + 2, static_cast<std::uint16_t>(viewToTwipsY(i16At(o, kObjectBox + 2))));
    putU16(f, kFrameBox + 4, static_cast<std::uint16_t>(viewToTwipsX(i16At(o, kObjectBox + 4))));
    putU16(f, kFrameBox + 6, static_cast<std::uint16_t>(viewToTwipsY(i16At(o, kObjectBox + 6))));
    if (markUncomposed) putU16(f, kFrameFlags, u16At(f, kFrameFlags) & ~kFrameComposed);
  });
}

void markFramesUncomposed() {
  const Handle table = documentState().frameTable;
  if (!table) return;
  for (Handle h = firstIdEntry(table); h; h = nextIdEntry(table)) {
    tables::BlockAccess bytes(h);
    if (bytes && bytes.bytes().size() >= kFrameHeaderSize) {
      std::uint8_t* f = bytes.bytes().data();
      putU16(f, kFrameFlags, u16At(f, kFrameFlags) & ~kFrameComposed);
    }
  }
  markModified();
}

int isFrameComposed(std::uint16_t id) {
  int composed = 1;
  withFrame(id, [&](std::uint8_t* f) { composed = u16At(f, kFrameFlags) & kFrameComposed; });
  return composed;
}

void moveComposedFrame(std::uint16_t id, std::uint32_t start, std::int32_t delta) {
  withFrame(id, [&](std::uint8_t* f) {
    putU32(f, kFrameTextStart, start);
    const int count = std::min<int>(u16At(f, kFrameLineCount), u16At(f, kFrameLineCapacity));
    for (int n = 1; n <= count; ++n) {
      std::uint8_t* l = f + frameLineOffset(n);
      putU32(l, kLineStart, u32At(l, kLineStart) + static_cast<std::uint32_t>(delta));
    }
    putU16(f, kFrameFlags, u16At(f, kFrameFlags) | kFrameComposed);
  });
}

int composeThroughFrame(std::uint16_t id) {
  if (isFrameComposed(id)) return 0;
  std::uint16_t storyId = 0;
  withFrame(id, [&](std::uint8_t* f) { storyId = u16At(f, kFrameStory); });
  std::uint16_t first = 0;
  {
    tables::BlockAccess bytes(getStoryRecord(storyId));
    if (!bytes || u16At(bytes.bytes().data(), kStoryText) == 0) return 0;
    first = u16At(bytes.bytes().data(), kStoryFirstFrame);
  }
  std::bitset<kMaxId + 1> seen;
  for (std::uint16_t n = first; n && !seen[n]; n = nextOf(n)) {
    seen[n] = true;
    if (!isFrameComposed(n) && composeFrame(n, 0) < 0) return -1;
    if (n == id) break;
  }
  return 0;
}
