// The virtual pool: a swap file in the swap folder, made only when neither expanded nor extended memory
// is there. It is created exclusively with mode 0600 and unlinked at once, so no other process can
// reach it by name and nothing is left behind when the program ends in any way.
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/memory/backends.h"
#include "foundation/memory/memory_state.h"
#include "platform/dos/paths.h"
#include "platform/memory/swap_disk.h"

namespace {

constexpr std::uint64_t kNoSwapAtOrBelow = 131072;
constexpr std::uint32_t kSwapSize = 262144;
constexpr std::uint32_t kLargeSwapSize = 524288;
constexpr std::uint64_t kLargeSwapAbove = 1048576;
constexpr std::uint32_t kSwapMargin = 32768;
constexpr std::uint32_t kCopyPiece = 256;

void fatal(int code) { gMemory.fatal(code); }

}  // namespace

void globalSetSwapDir() {
  const char* tmp = std::getenv("TMP");
  if (tmp == nullptr || *tmp == 0) return;
  std::snprintf(gMemory.swapFolder, sizeof gMemory.swapFolder, "%s", tmp);
}

std::string hostFolderOf(const char* folder) {
  const std::string_view text = folder != nullptr ? folder : "";
  const bool dosPath = text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
  return dosPath ? dos::hostPathOf(text) : std::string(text);
}

int makeTempFileName(const char* folder, const char* prefix, int digits, const char* suffix, char* path,
                     std::uint32_t pathSize) {
  const std::size_t length = std::strlen(folder);
  const char* separator = length > 0 && folder[length - 1] != '/' ? "/" : "";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint32_t value = 0;
    if (getrandom(&value, sizeof value, 0) != sizeof value) value = static_cast<std::uint32_t>(getpid() + attempt);
    if (digits < 8) value &= (1u << (4 * digits)) - 1;
    int written = std::snprintf(path, pathSize, "%s%s%s%0*X%s", folder, separator, prefix, digits, value, suffix);
    if (written < 0 || static_cast<std::uint32_t>(written) >= pathSize) return -1;
    int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

std::uint64_t globalDiskFree(const char* path) { return memory::diskFreeBytes(path); }

void globalCreateSwapFile() {
  // From here on the swap folder is the host folder that holds the file.
  const std::string folder = hostFolderOf(gMemory.swapFolder);
  std::snprintf(gMemory.swapFolder, sizeof gMemory.swapFolder, "%s", folder.c_str());
  if (gMemory.swapFolder[0] == 0 || folder.size() >= sizeof gMemory.swapFolder) return;
  const std::uint64_t free = globalDiskFree(gMemory.swapFolder);
  if (free <= kNoSwapAtOrBelow) return;
  char* path = gMemory.mcb.swapPath;
  const int fd = makeTempFileName(gMemory.swapFolder, "", 8, ".$$$", path, sizeof gMemory.mcb.swapPath);
  if (fd < 0) {
    path[0] = 0;
    return;
  }
  unlink(path);
  std::uint32_t total = free > kLargeSwapAbove ? kLargeSwapSize : kSwapSize;
  if (free < kSwapSize) total = static_cast<std::uint32_t>(free) - kSwapMargin;
  MemoryPool& vir = poolOf(kMemVir);
  vir.base = 0;
  vir.total = total;
  vir.used = 0;
  gMemory.swapFd = fd;
  gMemory.swapLength = 0;
  gMemory.mcb.emsOrSwapHandle = fd;
}

void globalDeleteSwapFile() {
  MemoryPool& vir = poolOf(kMemVir);
  if (vir.total == 0) return;
  vir.total = 0;
  vir.used = 0;
  close(gMemory.swapFd);
  gMemory.swapFd = -1;
  gMemory.swapLength = 0;
}

void swapPlaceBlock(std::uint32_t address, std::uint32_t length) {
  if (address + length <= gMemory.swapLength) return;
  if (globalDiskFree(gMemory.swapFolder) < length) fatal(kFatalDiskFull);
  if (memory::swapSeek(gMemory.swapFd, address) != address) {
    fatal(kFatalSwapSeek);
    return;
  }
  static const std::uint8_t filler[65536] = {};
  if (length >= 65536 || memory::swapWrite(gMemory.swapFd, filler, length) != length) {
    fatal(kFatalSwapWrite);
    return;
  }
  gMemory.swapLength = std::max(gMemory.swapLength, address + length);
  commitSwapFile();
}

// On DOS the commit hands the file's buffers to the disk after it grows. Here every write goes straight
// to the kernel (there is no buffer of ours to flush), and the file is unlinked and lives only as long as
// the process, so it never has to reach the disk itself: the commit has nothing left to do.
void commitSwapFile() {}

bool swapReadBlock(std::uint32_t address, void* destination, std::uint32_t length) {
  if (memory::swapSeek(gMemory.swapFd, address) != address) {
    fatal(kFatalSwapSeek);
    return false;
  }
  if (memory::swapRead(gMemory.swapFd, destination, length) != length) {
    fatal(kFatalSwapRead);
    return false;
  }
  return true;
}

bool swapWriteBlock(std::uint32_t address, const void* source, std::uint32_t length) {
  if (memory::swapSeek(gMemory.swapFd, address) != address) {
    fatal(kFatalSwapSeek);
    return false;
  }
  if (memory::swapWrite(gMemory.swapFd, source, length) != length) {
    fatal(kFatalSwapWrite);
    return false;
  }
  return true;
}

// Copies downward (to below from) in pieces, lowest first, so overlapping ranges copy correctly.
void swapFileCopy(std::uint32_t from, std::uint32_t to, std::uint32_t length) {
  std::uint8_t piece[kCopyPiece];
  for (std::uint32_t done = 0; done < length; done += kCopyPiece) {
    const std::uint32_t count = std::min(kCopyPiece, length - done);
    if (!swapReadBlock(from + done, piece, count) || !swapWriteBlock(to + done, piece, count)) return;
  }
}
