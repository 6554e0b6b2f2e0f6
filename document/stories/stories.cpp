#include "document/stories/stories.h"

#include <cstring>

#include "document/composition/frame_records.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/stories/story_records.h"
#include "foundation/tables/block_access.h"
#include "foundation/tables/id_table.h"

using doc::putU16;
using doc::putU32;
using doc::u16At;
using doc::u32At;

namespace {

constexpr std::uint16_t kRunGrowth = 8;

Handle allocZeroed(std::uint32_t size) {
  const Handle h = globalAlloc(0, size);
  if (h) globalFill(h, 0);
  return h;
}

bool isCharRun(const std::uint8_t* run) { return u16At(run, kRunWord1) != kRunStyleMarker; }
bool isStyleStart(const std::uint8_t* run) { return !isCharRun(run) && u16At(run, kRunWord0) != 0; }

}  // namespace

std::uint16_t createStory(std::uint16_t runCapacity, std::uint32_t textCapacity, std::uint16_t id) {
  const Handle table = documentState().storyTable;
  if (!table || countIdEntries(table) >= kMaxStories) return 0;
  const Handle record = allocZeroed(storyRecordSize(runCapacity));
  if (!record) return 0;
  const std::uint16_t storyId = addIdEntry(table, record, id);
  Handle text = kNoHandle;
  if (storyId && textCapacity) text = globalAlloc(0, textCapacity);
  tables::BlockAccess bytes(record);
  if (!storyId || (textCapacity && !text) || !bytes) {
    bytes.release();
    if (storyId) removeIdEntry(table, storyId);
    if (text) globalFree(text);
    globalFree(record);
    return 0;
  }
  std::uint8_t* r = bytes.bytes().data();
  putU16(r, kStoryId, storyId);
  putU16(r, kStoryText, text);
  putU32(r, kStoryCapacity, text ? textCapacity : 0);
  putU16(r, kStoryRunCapacity, runCapacity);
  return storyId;
}

Handle getStoryRecord(std::uint16_t id) {
  const Handle table = documentState().storyTable;
  return table && id ? lookupIdEntry(table, id) : kNoHandle;
}

std::uint16_t freeFrame(std::uint16_t id) {
  const Handle table = documentState().frameTable;
  const Handle frame = table && id ? lookupIdEntry(table, id) : kNoHandle;
  if (!frame) return 0;
  std::uint16_t next = 0;
  {
    tables::BlockAccess bytes(frame);
    if (bytes && bytes.bytes().size() >= kFrameHeaderSize) next = u16At(bytes.bytes().data(), kFrameNext);
  }
  removeIdEntry(table, id);
  globalUnlockFree(frame);
  return next;
}

void freeFrameChain(std::uint16_t id) {
  // Each step removes a frame from the table, so a chain that comes back to a freed id ends there.
  while (id) id = freeFrame(id);
}

void freeStory(std::uint16_t id) {
  const Handle record = getStoryRecord(id);
  if (!record) return;
  std::uint16_t firstFrame = 0;
  Handle text = kNoHandle;
  {
    tables::BlockAccess bytes(record);
    if (bytes) {
      firstFrame = u16At(bytes.bytes().data(), kStoryFirstFrame);
      text = u16At(bytes.bytes().data(), kStoryText);
    }
  }
  freeFrameChain(firstFrame);
  if (text) globalUnlockFree(text);
  removeIdEntry(documentState().storyTable, id);
  globalUnlockFree(record);
}

std::vector<std::uint16_t> storyIds() {
  std::vector<std::uint16_t> ids;
  const Handle table = documentState().storyTable;
  if (table == kNoHandle) return ids;
  for (Handle h = firstIdEntry(table); h != kNoHandle; h = nextIdEntry(table)) {
    const auto* s = static_cast<const std::uint8_t*>(globalLock(h));
    if (s == nullptr) continue;
    ids.push_back(u16At(s, kStoryId));
    globalUnlock(h);
  }
  return ids;
}

void freeStories() {
  DocumentState& state = documentState();
  globalDeferCompaction(1);
  if (state.storyTable) {
    for (Handle record = firstIdEntry(state.storyTable); record; record = nextIdEntry(state.storyTable)) {
      Handle text = kNoHandle;
      {
        tables::BlockAccess bytes(record);
        if (bytes) text = u16At(bytes.bytes().data(), kStoryText);
      }
      if (text) globalUnlockFree(text);
      globalUnlockFree(record);
    }
    clearIdTable(state.storyTable);
  }
  if (state.frameTable) {
    for (Handle frame = firstIdEntry(state.frameTable); frame; frame = nextIdEntry(state.frameTable))
      globalUnlockFree(frame);
    clearIdTable(state.frameTable);
  }
  globalDeferCompaction(0);
}

int growStoryRuns(Handle handle, std::uint16_t newCapacity) {
  const std::uint32_t oldSize = globalSize(handle);
  const std::uint32_t newSize = storyRecordSize(newCapacity);
  if (!globalReAlloc(handle, newSize)) return 0;
  std::uint8_t* r = static_cast<std::uint8_t*>(globalLock(handle));
  if (!r) return 0;
  if (newSize > oldSize) std::memset(r + oldSize, 0, newSize - oldSize);
  putU16(r, kStoryRunCapacity, newCapacity);
  globalUnlock(handle);
  return 1;
}

std::uint8_t* insertStyleRun(Handle handle, std::uint8_t* story, std::uint16_t word0, std::uint32_t words1and2,
                             std::uint32_t offset) {
  const std::uint16_t word1 = static_cast<std::uint16_t>(words1and2);
  const std::uint16_t word2 = static_cast<std::uint16_t>(words1and2 >> 16);
  if (u16At(story, kStoryRunCount) >= u16At(story, kStoryRunCapacity)) {
    const std::uint16_t capacity = u16At(story, kStoryRunCapacity) + kRunGrowth;
    globalUnlock(handle);
    const int grown = growStoryRuns(handle, capacity);
    story = static_cast<std::uint8_t*>(globalLock(handle));
    if (!grown || !story) return nullptr;
  }
  const bool newCharRun = word1 != kRunStyleMarker;
  const bool newStyleEnd = !newCharRun && word0 == 0;
  const int count = u16At(story, kStoryRunCount);
  int at = count;
  bool replace = false;
  for (int n = 0; n < count; ++n) {
    const std::uint8_t* run = story + storyRunOffset(n);
    const std::uint32_t start = u32At(run, kRunStart);
    if (start > offset) {
      at = n;
      break;
    }
    if (start < offset) continue;
    // Same offset: a style end goes first; a character run takes the place of the one there, or goes
    // before the style starts; a style start goes after everything at this offset.
    if (newStyleEnd || (newCharRun && isStyleStart(run))) {
      at = n;
      break;
    }
    if (newCharRun && isCharRun(run)) {
      at = n;
      replace = true;
      break;
    }
  }
  if (!replace) {
    std::memmove(story + storyRunOffset(at + 1), story + storyRunOffset(at), kRunSize * (count - at));
    putU16(story, kStoryRunCount, static_cast<std::uint16_t>(count + 1));
  }
  std::uint8_t* run = story + storyRunOffset(at);
  putU16(run, kRunWord0, word0);
  putU16(run, kRunWord1, word1);
  putU16(run, kRunWord2, word2);
  putU32(run, kRunStart, offset);
  return story;
}
