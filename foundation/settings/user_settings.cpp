#include "foundation/settings/user_settings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "foundation/settings/user_settings_record.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace {

Handle gBlock = kNoHandle;
std::uint32_t gLength = 0;  // the bytes written back: the file's length, at least the record's

// The program folder is drive P: (the DOS layer maps it to the folder of the running program).
constexpr const char* kProgramFolder = "P:\\";
constexpr const char* kFileName = "IK.INI";

std::string userIniPath() {
  const char* folder = std::getenv("USERINI");
  if (folder == nullptr) return std::string(kProgramFolder) + kFileName;
  std::string path = std::string(folder) + kFileName;
  if (path.find('/') != std::string::npos) path = dos::dosPathOf(path);
  return path.size() < kUserIniPathSize ? path : std::string();
}

// Closes a DOS file handle when the operation ends, on every path.
struct OpenFile {
  int handle = -1;
  ~OpenFile() {
    if (handle >= 0) dos::closeFile(handle);
  }
};

}  // namespace

char* getUserIniPath(char* buffer) {
  const std::string path = userIniPath();
  std::memset(buffer, 0, kUserIniPathSize);
  std::memcpy(buffer, path.data(), path.size());
  return buffer;
}

int loadUserIni() {
  if (gBlock != kNoHandle) return kIniOk;
  char path[kUserIniPathSize];
  OpenFile file;
  if (dos::openFile(getUserIniPath(path), dos::OpenMode::Read, file.handle) != dos::kNoError) return kIniCannotOpen;
  std::uint32_t fileLength = 0;
  std::uint32_t start = 0;
  if (dos::seekFile(file.handle, 0, dos::SeekOrigin::End, fileLength) != dos::kNoError ||
      dos::seekFile(file.handle, 0, dos::SeekOrigin::Start, start) != dos::kNoError) {
    return kIniCannotOpen;
  }
  const std::uint32_t length = std::max<std::uint32_t>(fileLength, kUserSettingsSize);
  const Handle block = globalAlloc(0, length);
  if (block == kNoHandle) return kIniNoMemory;
  auto* bytes = static_cast<std::uint8_t*>(globalLock(block));
  if (bytes == nullptr) {
    globalFree(block);
    return kIniLockFailed;
  }
  std::size_t count = 0;
  const bool whole = dos::readFile(file.handle, std::span(bytes, fileLength), count) == dos::kNoError && count == fileLength;
  std::memset(bytes + fileLength, 0, length - fileLength);
  globalUnlock(block);
  if (!whole) {
    globalFree(block);
    return kIniCannotOpen;
  }
  gBlock = block;
  gLength = length;
  return kIniOk;
}

Handle getUserIni() { return gBlock; }

std::string userIniText(std::uint16_t offset, std::uint16_t size) {
  const auto* bytes = gBlock != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(gBlock)) : nullptr;
  if (bytes == nullptr) return {};
  const std::uint32_t length = globalSize(gBlock);
  std::string text = length >= offset + size ? settingsText({bytes, length}, offset, size) : "";
  globalUnlock(gBlock);
  return text;
}

int saveUserIni() {
  if (gBlock == kNoHandle) return kIniNoMemory;
  const bool callerLocked = (globalFlags(gBlock) & kMemLocked) != 0;
  auto* bytes = static_cast<const std::uint8_t*>(callerLocked ? GlobalAddr(gBlock) : globalLock(gBlock));
  if (bytes == nullptr) return kIniLockFailed;
  char path[kUserIniPathSize];
  int result = kIniCannotOpen;
  {
    OpenFile file;
    std::uint32_t start = 0;
    std::size_t count = 0;
    if (dos::openFile(getUserIniPath(path), dos::OpenMode::ReadWrite, file.handle) == dos::kNoError &&
        dos::seekFile(file.handle, 0, dos::SeekOrigin::Start, start) == dos::kNoError &&
        dos::writeFile(file.handle, std::span(bytes, gLength), count) == dos::kNoError && count == gLength) {
      result = kIniOk;
    }
  }
  if (!callerLocked) globalUnlock(gBlock);
  return result;
}

void freeUserIni() {
  if (gBlock != kNoHandle) globalUnlockFree(gBlock);
  gBlock = kNoHandle;
  gLength = 0;
}
