#include "platform/memory/swap_disk.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/memory/machine_memory.h"

namespace memory {

std::uint64_t diskFreeBytes(const char* folder) {
  if (machineMemory().diskFree >= 0) return static_cast<std::uint64_t>(machineMemory().diskFree);
  struct statvfs info {};
  if (statvfs(folder, &info) != 0) return 0;
  return std::uint64_t{info.f_bavail} * info.f_frsize;
}

std::int64_t swapSeek(int fd, std::uint32_t position) {
  const off_t target = machineMemory().failSwapSeek ? off_t{position} + 1 : off_t{position};
  return lseek(fd, target, SEEK_SET);
}

std::int64_t swapRead(int fd, void* buffer, std::uint32_t length) {
  if (machineMemory().failSwapRead) length = length > 2 ? length - 2 : 0;
  std::uint32_t done = 0;
  while (done < length) {
    ssize_t n = read(fd, static_cast<char*>(buffer) + done, length - done);
    if (n < 0) return done > 0 ? done : -1;
    if (n == 0) break;
    done += static_cast<std::uint32_t>(n);
  }
  return done;
}

std::int64_t swapWrite(int fd, const void* buffer, std::uint32_t length) {
  if (machineMemory().failSwapWrite) length = length > 2 ? length - 2 : 0;
  std::uint32_t done = 0;
  while (done < length) {
    ssize_t n = write(fd, static_cast<const char*>(buffer) + done, length - done);
    if (n <= 0) return done > 0 ? done : -1;
    done += static_cast<std::uint32_t>(n);
  }
  return done;
}

}  // namespace memory
