#include "editor/commands/import/story_builder.h"

#include <algorithm>
#include <cstring>

#include "document/fonts/font_layer.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "foundation/input/cursors.h"
#include "foundation/services/program_services.h"

int FilterInput::next() {
  const int c = file.readByte();
  if (c >= 0 && ++consumed % step == 0) stepWaitCursor();
  return c;
}

StoryBuilder::StoryBuilder() {
  int id = 0, points = 0;
  getDefaultFont(id, points, flags);
  font = static_cast<std::uint16_t>(id);
  size = static_cast<std::uint16_t>(points);
}

void StoryBuilder::setStyle(std::uint16_t newFlags, std::uint16_t newFont, std::uint16_t newSize) {
  if (newFlags == flags && newFont == font && newSize == size) return;
  flags = newFlags;
  font = newFont;
  size = newSize;
  const auto offset = static_cast<std::uint32_t>(text.size());
  if (!runs.empty() && runs.back().offset == offset)
    runs.back() = {flags, font, size, offset};
  else
    runs.push_back({flags, font, size, offset});
}

int failImport(std::uint16_t status) {
  operationStatus = status;
  return 1;
}

int StoryBuilder::finish(Handle story, std::string_view path, std::uint32_t capacity, bool uncountedReturn,
                         std::uint16_t memoryStatus) {
  text.push_back(13);
  const auto length = static_cast<std::uint32_t>(text.size());
  if (uncountedReturn) text.push_back(13);
  const std::uint32_t blockSize = std::max<std::uint32_t>(capacity, static_cast<std::uint32_t>(text.size()));
  const Handle block = globalAlloc(0, blockSize);
  auto* bytes = block != kNoHandle ? static_cast<std::uint8_t*>(globalLock(block)) : nullptr;
  if (bytes == nullptr) {
    if (block != kNoHandle) globalFree(block);
    return failImport(memoryStatus);
  }
  std::memcpy(bytes, text.data(), text.size());
  globalUnlock(block);

  // Room for every run first, so that adding them cannot fail half-way.
  auto* record = static_cast<std::uint8_t*>(globalLock(story));
  const int needed = record ? doc::u16At(record, kStoryRunCount) + static_cast<int>(runs.size()) : 0;
  const bool roomy = record && needed <= doc::u16At(record, kStoryRunCapacity);
  globalUnlock(story);
  if (!record || needed > 0xFFFF || (!roomy && growStoryRuns(story, static_cast<std::uint16_t>(needed)) != 1) ||
      (record = static_cast<std::uint8_t*>(globalLock(story))) == nullptr) {
    globalFree(block);
    return failImport(memoryStatus);
  }
  for (const Run& run : runs)
    record = insertStyleRun(story, record, run.flags, run.font | std::uint32_t{run.size} << 16, run.offset);
  const Handle old = doc::u16At(record, kStoryText);
  doc::putU16(record, kStoryText, block);
  doc::putU32(record, kStoryLength, length);
  doc::putU32(record, kStoryCapacity, blockSize);
  const std::size_t cut = path.rfind('\\');
  doc::putText(record, kStoryName, kStoryNameSize, cut == std::string_view::npos ? path : path.substr(cut + 1));
  globalUnlock(story);
  if (old != kNoHandle && old != block) globalFree(old);
  return 0;
}
