#include "foundation/resources/resource_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "foundation/debug/debug.h"
#include "foundation/resources/resource_format.h"
#include "platform/bios/bios.h"
#include "platform/dos/files.h"

namespace {

void exitOnResourceFailure(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::exit(kResourceErrorExitCode);
}

ResourceFailureHandler gFailureHandler = exitOnResourceFailure;

struct ResourceIndex {
  std::string path;             // DOS path of the current resource file
  Handle entries = kNoHandle;   // count x 10 bytes, as stored
  std::uint16_t count = 0;
};

ResourceIndex gIndex;

// The program folder is drive P: (the DOS layer maps it to the folder of the running program).
std::string programFilePath(const char* name) { return std::string("P:\\") + name; }

enum class ReadResult { Done, CannotOpen, Short };

// The one place where resource files are read: `buffer.size()` bytes from `position` of the file.
ReadResult readFileAt(const std::string& path, std::uint32_t position, std::span<std::uint8_t> buffer) {
  int file = 0;
  if (dos::openFile(path, dos::OpenMode::Read, file) != dos::kNoError) return ReadResult::CannotOpen;
  std::uint32_t reached = 0;
  std::size_t count = 0;
  bool whole = dos::seekFile(file, static_cast<std::int32_t>(position), dos::SeekOrigin::Start, reached) == dos::kNoError &&
               reached == position;
  whole = whole && dos::readFile(file, buffer, count) == dos::kNoError && count == buffer.size();
  dos::closeFile(file);
  return whole ? ReadResult::Done : ReadResult::Short;
}

bool findEntry(std::uint16_t id, ResourceIndexEntry& found) {
  if (gIndex.entries == kNoHandle) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(globalLock(gIndex.entries));
  if (bytes == nullptr) return false;
  bool seen = false;
  for (std::uint16_t i = 0; i < gIndex.count && !seen; ++i) {
    const auto entry = readResourceIndexEntry(std::span(bytes + i * kResourceIndexEntrySize, kResourceIndexEntrySize)
                                                  .first<kResourceIndexEntrySize>());
    if (entry.id == id) {
      found = entry;
      seen = true;
    }
  }
  globalUnlock(gIndex.entries);
  return seen;
}

void fail(int* errorFlag) {
  if (errorFlag != nullptr) *errorFlag = 1;
  gFailureHandler(kResourceErrorText);
}

}  // namespace

void setResourceFailureHandler(ResourceFailureHandler handler) {
  gFailureHandler = handler != nullptr ? handler : exitOnResourceFailure;
}

int loadResourceIndex(const char* fileName) {
  freeResourceIndex();
  const std::string path = programFilePath(fileName);
  std::uint8_t countBytes[2];
  if (readFileAt(path, 0, countBytes) != ReadResult::Done) return 1;
  const std::uint16_t count = countBytes[0] | countBytes[1] << 8;
  Handle entries = kNoHandle;
  if (count != 0) {
    entries = globalAlloc(0, std::uint32_t{count} * kResourceIndexEntrySize);
    auto* bytes = static_cast<std::uint8_t*>(globalLock(entries));
    if (bytes == nullptr) {
      globalFree(entries);
      return 1;
    }
    const ReadResult read = readFileAt(path, 2, std::span(bytes, std::size_t{count} * kResourceIndexEntrySize));
    globalUnlock(entries);
    if (read != ReadResult::Done) {
      globalFree(entries);
      return 1;
    }
  }
  gIndex = {path, entries, count};
  return 0;
}

void freeResourceIndex() {
  if (gIndex.entries != kNoHandle) globalUnlockFree(gIndex.entries);
  gIndex = {};
}

Handle getResource(std::uint16_t id, std::uint16_t* elementCount, std::uint16_t* length, int* errorFlag) {
  if (errorFlag != nullptr) *errorFlag = 0;
  ResourceIndexEntry entry;
  if (!findEntry(id, entry)) {
    debugPrintf("getResource: EXCEPTION - resource %d not found in file", id);
    fail(errorFlag);
    return kNoHandle;
  }
  if (elementCount != nullptr) *elementCount = entry.elementCount;
  if (length != nullptr) *length = entry.length;
  if (entry.length == 0) return kNoHandle;
  const Handle block = globalAlloc(0, entry.length);
  auto* bytes = static_cast<std::uint8_t*>(globalLock(block));
  if (bytes == nullptr) {
    globalFree(block);
    return kNoHandle;
  }
  const ReadResult read = readFileAt(gIndex.path, entry.filePos, std::span(bytes, entry.length));
  globalUnlock(block);
  if (read == ReadResult::Done) return block;
  // The file has gone since start-up, or the body runs past its end: nothing of it is handed out.
  globalFree(block);
  bios::beep();
  if (read == ReadResult::CannotOpen) {
    debugPrintf("getResource: EXCEPTION - unable to open file \"%s\"", gIndex.path.c_str());
  } else {
    debugPrintf("getResource: EXCEPTION - resource %d runs past the end of file \"%s\"", id, gIndex.path.c_str());
  }
  fail(errorFlag);
  return kNoHandle;
}

Handle getResourceHandle(std::uint16_t id) { return getResource(id, nullptr, nullptr, nullptr); }

Handle loadResource(std::uint16_t id) { return getResource(id, nullptr, nullptr, nullptr); }

char* getResourceString(std::uint16_t id, Handle* handle) {
  std::uint16_t length = 0;
  *handle = getResource(id, nullptr, &length, nullptr);
  if (*handle == kNoHandle) return nullptr;
  auto* bytes = static_cast<std::uint8_t*>(globalLock(*handle));
  if (bytes != nullptr && stringResourceText(std::span(bytes, length))) {
    return reinterpret_cast<char*>(bytes + kResourceStringHeadSize);
  }
  globalUnlockFree(*handle);
  *handle = kNoHandle;
  debugPrintf("getResourceString: EXCEPTION - resource %d is not a string", id);
  fail(nullptr);
  return nullptr;
}

void dumpResourceIndex() {
  if (gIndex.entries == kNoHandle) return;
  const auto* bytes = static_cast<const std::uint8_t*>(globalLock(gIndex.entries));
  if (bytes == nullptr) return;
  for (std::uint16_t i = 0; i < gIndex.count; ++i) {
    const auto e = readResourceIndexEntry(std::span(bytes + i * kResourceIndexEntrySize, kResourceIndexEntrySize)
                                              .first<kResourceIndexEntrySize>());
    std::printf("value %d, filePos %ld, length %d, elements %d\n", e.id, static_cast<long>(e.filePos), e.length,
                e.elementCount);
  }
  globalUnlock(gIndex.entries);
}
