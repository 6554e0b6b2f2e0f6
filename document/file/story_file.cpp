#include "document/file/story_file.h"

#include <bitset>
#include <cstring>
#include <utility>
#include <vector>

#include "document/composition/frame_records.h"
#include "document/file/document_file.h"
#include "document/file/dos_file.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/stories/story_records.h"
#include "foundation/tables/block_access.h"
#include "foundation/tables/id_table.h"

namespace {

constexpr std::uint32_t kPiece = 32768;
constexpr std::uint32_t kEmptyTextCapacity = 256;

// A block allocated for a record being read; freed unless the record is kept.
struct OwnedBlock {
  Handle handle = 0;
  OwnedBlock() = default;
  OwnedBlock(const OwnedBlock&) = delete;
  OwnedBlock& operator=(const OwnedBlock&) = delete;
  OwnedBlock(OwnedBlock&& other) noexcept : handle(std::exchange(other.handle, 0)) {}
  ~OwnedBlock() {
    if (handle) releaseHandle(handle);
  }
  Handle release() { return std::exchange(handle, 0); }
};

// Allocates `size` bytes and reads them from the file; 0, 3, 4 or `readFailure`.
int readNewBlock(int file, std::uint32_t size, OwnedBlock& block, int readFailure) {
  block.handle = globalAlloc(0, size);
  if (!block.handle) return 3;
  void* bytes = globalLock(block.handle);
  if (!bytes) return 4;
  const int rc = readHugeBlock(bytes, size, file);
  globalUnlock(block.handle);
  return rc == 0 ? 0 : readFailure;
}

}  // namespace

int writeLengthBlock(const void* data, std::uint32_t length, int file) {
  std::uint8_t word[4];
  doc::putU32(word, 0, length);
  if (writeFileBlock(word, 4, file) != 0) return 1;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::uint32_t done = 0; done < length;) {
    const std::uint32_t n = length - done < kPiece ? length - done : kPiece;
    if (writeFileBlock(bytes + done, n, file) != 0) return 1;
    done += n;
  }
  return 0;
}

int writeStory(int file, Handle story) {
  const DocumentState& state = documentState();
  std::vector<std::uint8_t> head;
  std::uint32_t length = 0;
  Handle text = 0;
  std::uint16_t frameId = 0;
  {
    tables::BlockAccess record(story);
    if (!record) return 4;
    const auto bytes = record.bytes();
    if (bytes.size() < kStoryHeaderSize) return 1;
    const std::uint16_t runs = doc::u16At(bytes.data(), kStoryRunCount);
    if (storyRecordSize(runs) > bytes.size()) return 1;
    head.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(storyRecordSize(runs)));
    length = doc::u32At(head.data(), kStoryLength);
    text = doc::u16At(head.data(), kStoryText);
    frameId = doc::u16At(head.data(), kStoryFirstFrame);
    // What only this run's memory means is stored as the reader will set it.
    doc::putU16(head.data(), kStoryText, 0);
    doc::putU32(head.data(), kStoryCapacity, length);
    doc::putU16(head.data(), kStoryRunCapacity, runs);
  }
  if (writeLengthBlock(head.data(), static_cast<std::uint32_t>(head.size()), file) != 0) return 1;
  if (length != 0) {
    tables::BlockAccess block(text);
    if (!block) return text ? 4 : 1;
    if (block.bytes().size() < length) return 1;
    if (writeLengthBlock(block.bytes().data(), length, file) != 0) return 1;
  }
  std::bitset<kMaxId + 1> written;
  while (frameId != 0 && !written[frameId]) {
    written[frameId] = true;
    const Handle frame = lookupIdEntry(state.frameTable, frameId);
    if (!frame) break;
    tables::BlockAccess record(frame);
    if (!record) return 4;
    auto bytes = record.bytes();
    if (bytes.size() < kFrameHeaderSize) return 1;
    const std::uint16_t lines = doc::u16At(bytes.data(), kFrameLineCount);
    if (frameRecordSize(lines) > bytes.size()) return 1;
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(frameRecordSize(lines)));
    doc::putU16(copy.data(), kFrameLineCapacity, lines);
    if (writeLengthBlock(copy.data(), static_cast<std::uint32_t>(copy.size()), file) != 0) return 1;
    frameId = doc::u16At(bytes.data(), kFrameNext);
    if (frameId > kMaxId) break;
  }
  const std::uint8_t end[4] = {};
  return writeFileBlock(end, 4, file);
}

int writeStories() {
  DocumentState& state = documentState();
  docfile::DosFile file;
  if (!docfile::openDos(file, state.workingPath, dos::OpenMode::ReadWrite)) return 1;
  std::uint32_t lastPage = 0;
  {
    tables::BlockAccess header(state.header);
    if (!header || header.bytes().size() < kDocHeaderSize) return 4;
    for (int n = 0; n < kMaxPages; ++n) {
      const std::uint32_t p = doc::u32At(header.bytes().data(), kHdrPagePositions + 4 * static_cast<std::size_t>(n));
      if (p > lastPage) lastPage = p;
    }
  }
  std::uint8_t positions[4 * kMaxStoryPositions] = {};
  if (lastPage != 0) {
    const std::int32_t pageLength = pageRecordLength(file.handle, lastPage);
    if (pageLength < 0 || !seekTo(file.handle, lastPage + static_cast<std::uint32_t>(pageLength))) return 1;
    std::vector<Handle> stories;
    for (Handle s = firstIdEntry(state.storyTable); s && stories.size() < kMaxStoryPositions;
         s = nextIdEntry(state.storyTable))
      stories.push_back(s);
    for (std::size_t k = 0; k < stories.size(); ++k) {
      std::uint32_t at = 0;
      if (dos::seekFile(file.handle, 0, dos::SeekOrigin::Current, at) != dos::kNoError) return 1;
      doc::putU32(positions, 4 * k, at);
      if (const int rc = writeStory(file.handle, stories[k]); rc != 0) return rc;
      showBusyStep();
    }
    std::size_t count = 0;
    if (dos::writeFile(file.handle, {}, count) != dos::kNoError) return 1;  // the file ends here
  }
  tables::BlockAccess header(state.header);
  if (!header) return 4;
  std::memcpy(header.bytes().data() + kHdrStoryPositions, positions, sizeof positions);
  return 0;
}

bool readBlockLength(int file, std::uint32_t& length) {
  std::uint8_t word[4];
  if (readFileBlock(word, 4, file) != 0) return false;
  length = doc::u32At(word, 0);
  return true;
}

int readHugeBlock(void* data, std::uint32_t length, int file) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  for (std::uint32_t done = 0; done < length;) {
    const std::uint32_t n = length - done < kPiece ? length - done : kPiece;
    if (readFileBlock(bytes + done, n, file) != 0) return 1;
    done += n;
  }
  return 0;
}

int readStory(int file, std::uint32_t pos) {
  if (pos == 0) return 0;
  const DocumentState& state = documentState();
  std::uint32_t fileEnd = 0;
  if (!fileLength(file, fileEnd)) return 1;
  if (pos > fileEnd || fileEnd - pos < 4) return kStoryRecordDamaged;
  if (!seekTo(file, pos)) return 1;
  std::uint32_t at = pos;
  // Reads the next block length; the block must lie inside the file.
  auto nextLength = [&](std::uint32_t& length) {
    if (fileEnd - at < 4) return kStoryRecordDamaged;
    if (!readBlockLength(file, length)) return 1;
    at += 4;
    return length > fileEnd - at ? kStoryRecordDamaged : 0;
  };

  std::uint32_t headLength = 0;
  if (const int rc = nextLength(headLength); rc != 0) return rc;
  if (headLength == 0) return 0;
  if (headLength < kStoryHeaderSize) return kStoryRecordDamaged;
  OwnedBlock story;
  if (const int rc = readNewBlock(file, headLength, story, 1); rc != 0) return rc;
  at += headLength;

  std::uint16_t id = 0;
  std::uint32_t textLength = 0;
  std::uint16_t firstFrame = 0;
  {
    tables::BlockAccess record(story.handle);
    if (!record) return 4;
    std::uint8_t* r = record.bytes().data();
    id = doc::u16At(r, kStoryId);
    textLength = doc::u32At(r, kStoryLength);
    firstFrame = doc::u16At(r, kStoryFirstFrame);
    const std::uint16_t runs = doc::u16At(r, kStoryRunCount);
    if (storyRecordSize(runs) > headLength) return kStoryRecordDamaged;
    std::uint32_t previous = 0;
    for (int n = 0; n < runs; ++n) {
      const std::uint32_t start = doc::u32At(r, storyRunOffset(n) + kRunStart);
      if (start < previous || start > textLength) return kStoryRecordDamaged;
      previous = start;
    }
    doc::putU16(r, kStoryRunCapacity, runs);
    doc::putU16(r, kStoryText, 0);
  }
  if (id == 0 || id > kMaxId || lookupIdEntry(state.storyTable, id) != 0) return kStoryRecordDamaged;
  if (countIdEntries(state.storyTable) >= kMaxStories) return kStoryRecordDamaged;

  OwnedBlock text;
  if (textLength != 0) {
    std::uint32_t length = 0;
    if (const int rc = nextLength(length); rc != 0) return rc;
    if (length < textLength) return kStoryRecordDamaged;
    if (const int rc = readNewBlock(file, length, text, kStoryRecordDamaged); rc != 0) return rc;
    at += length;
  } else {
    text.handle = globalAlloc(0, kEmptyTextCapacity);
    if (!text.handle) return 3;
    globalFill(text.handle, 0);
  }

  std::vector<std::pair<std::uint16_t, OwnedBlock>> frames;
  std::bitset<kMaxId + 1> seen;
  for (std::uint16_t frameId = firstFrame; frameId != 0;) {
    if (frameId > kMaxId || seen[frameId] || lookupIdEntry(state.frameTable, frameId) != 0)
      return kStoryRecordDamaged;  // an id out of range, a chain that loops, or a frame of another story
    seen[frameId] = true;
    std::uint32_t length = 0;
    if (const int rc = nextLength(length); rc != 0) return rc;
    if (length == 0) break;
    if (length < kFrameHeaderSize) return kStoryRecordDamaged;
    OwnedBlock frame;
    if (const int rc = readNewBlock(file, length, frame, kStoryRecordDamaged); rc != 0) return rc;
    at += length;
    tables::BlockAccess record(frame.handle);
    if (!record) return 4;
    std::uint8_t* r = record.bytes().data();
    const std::uint16_t lines = doc::u16At(r, kFrameLineCount);
    if (doc::u16At(r, kFrameId) != frameId || frameRecordSize(lines) > length) return kStoryRecordDamaged;
    doc::putU16(r, kFrameLineCapacity, lines);
    const std::uint16_t next = doc::u16At(r, kFrameNext);
    record.release();
    frames.emplace_back(frameId, std::move(frame));
    frameId = next;
  }

  // Everything is read and checked: the story and its frames enter the tables together.
  {
    tables::BlockAccess record(story.handle);
    if (!record) return 4;
    doc::putU16(record.bytes().data(), kStoryText, text.handle);
    doc::putU32(record.bytes().data(), kStoryCapacity, globalSize(text.handle));
  }
  std::size_t entered = 0;
  for (; entered < frames.size(); ++entered) {
    if (!putIdEntry(state.frameTable, frames[entered].second.handle, frames[entered].first)) break;
  }
  if (entered < frames.size() || !putIdEntry(state.storyTable, story.handle, id)) {
    for (std::size_t i = 0; i < entered; ++i) removeIdEntry(state.frameTable, frames[i].first);
    tables::BlockAccess record(story.handle);
    if (record) doc::putU16(record.bytes().data(), kStoryText, 0);
    return 3;
  }
  for (auto& frame : frames) frame.second.release();
  story.release();
  text.release();
  return 0;
}

int readStories(int file) {
  std::uint8_t positions[4 * kMaxStoryPositions];
  {
    tables::BlockAccess header(documentState().header);
    if (!header || header.bytes().size() < kDocHeaderSize) return 4;
    std::memcpy(positions, header.bytes().data() + kHdrStoryPositions, sizeof positions);
  }
  for (int k = 0; k < kMaxStoryPositions; ++k) {
    const std::uint32_t pos = doc::u32At(positions, 4 * static_cast<std::size_t>(k));
    if (pos == 0) continue;
    if (const int rc = readStory(file, pos); rc != 0) return rc;
    showBusyStep();
  }
  return 0;
}
