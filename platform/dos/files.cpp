#include "platform/dos/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/dos/entries.h"
#include "platform/dos/service.h"

namespace dos {

namespace {

constexpr int kFirstFileHandle = 5;

struct HandleSlot {
  int fd = -1;  // -1 = free
  int drive = -1;
  bool canRead = false;
  bool canWrite = false;
  bool failWrites = false;  // IK_FAIL_WRITES names this file's folder or the file
};

std::array<HandleSlot, kMaxHandles>& handles() {
  static std::array<HandleSlot, kMaxHandles> table = [] {
    std::array<HandleSlot, kMaxHandles> slots{};
    slots[0] = {0, -1, true, false};
    slots[1] = {1, -1, false, true};
    slots[2] = {2, -1, false, true};
    return slots;
  }();
  return table;
}

HandleSlot* slotOf(int handle) {
  if (handle < 0 || handle >= kMaxHandles) return nullptr;
  HandleSlot& slot = handles()[handle];
  return slot.fd < 0 ? nullptr : &slot;
}

int freeHandle() {
  for (int handle = kFirstFileHandle; handle < kMaxHandles; ++handle)
    if (handles()[handle].fd < 0) return handle;
  return -1;
}

// Fails with the injected error, if any, as the host call would.
bool injected(int& err) {
  err = takeInjectedError();
  return err != 0;
}

bool statOf(const std::string& hostPath, struct stat& st) { return stat(hostPath.c_str(), &st) == 0; }

// The write-failure switch for tests (a test run as root writes into read-only folders): every write to
// a file whose DOS path starts with the DOS path in IK_FAIL_WRITES (letter case ignored) stores nothing,
// as on a full disk.
bool writesFailFor(const std::string& dosPath) {
  const char* prefix = std::getenv("IK_FAIL_WRITES");
  if (prefix == nullptr || *prefix == 0) return false;
  const std::size_t length = std::strlen(prefix);
  return dosPath.size() >= length && strncasecmp(dosPath.c_str(), prefix, length) == 0;
}

bool hostWritable(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

// Opens `hostPath` with `flags` into a new handle.
Attempt openInto(const ResolvedPath& resolved, int flags, mode_t mode, bool canRead, bool canWrite,
                 int& handle) {
  const int slot = freeHandle();
  if (slot < 0) return failed(kTooManyOpenFiles);
  int err = 0;
  const bool writing = canWrite || (flags & O_CREAT) != 0;
  if (injected(err)) return hostFailure(err, resolved.drive, HostCall::Other, writing);
  const int fd = openRegular(resolved, flags, mode);
  if (fd == -1) return hostFailure(errno, resolved.drive, HostCall::Other, writing);
  if (fd < 0) return failed(kAccessDenied);
  handles()[slot] = {fd, resolved.drive, canRead, canWrite, canWrite && writesFailFor(resolved.dosPath)};
  handle = slot;
  return succeeded();
}

Attempt createAttempt(std::string_view dosPath, std::uint8_t attributes, bool exclusive, int& handle) {
  ResolvedPath resolved;
  if (Attempt a = resolveForService(dosPath, true, resolved); a.critical || a.error != kNoError) return a;
  if (resolved.dosPath.size() <= 3) return failed(kAccessDenied);  // the root itself
  if (exclusive && resolved.exists) return failed(kFileExists);
  const mode_t mode = (attributes & kAttrReadOnly) ? 0444 : 0666;
  const int flags = O_RDWR | O_CREAT | (exclusive ? O_EXCL : O_TRUNC);
  return openInto(resolved, flags, mode, true, true, handle);
}

std::string uniqueName(std::string_view extension) {
  // Seeded again in a forked child, so that parent and child do not walk the same names.
  static pid_t seededFor = 0;
  static std::mt19937 generator;
  if (seededFor != getpid()) {
    seededFor = getpid();
    generator.seed(std::random_device{}() ^ static_cast<unsigned>(seededFor));
  }
  char name[16];
  std::snprintf(name, sizeof name, "%08X", static_cast<unsigned>(generator()));
  std::string result = name;
  if (!extension.empty()) result += "." + std::string(extension);
  return result;
}

std::string folderPrefix(std::string_view folder) {
  std::string prefix(folder);
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/' && prefix.back() != ':') prefix += '\\';
  return prefix;
}

// The write limit of IK_FAIL_WRITES_AFTER (see files.h): writes to files still allowed, -1 for no limit.
long& writesLeft() {
  static long left = [] {
    const char* value = std::getenv("IK_FAIL_WRITES_AFTER");
    char* end = nullptr;
    const long n = value != nullptr ? std::strtol(value, &end, 10) : -1;
    return value != nullptr && end != value && *end == 0 && n >= 0 ? n : -1;
  }();
  return left;
}

}  // namespace

DosError adoptDescriptor(int fd, int drive, bool canRead, bool canWrite, int& handle) {
  const int slot = freeHandle();
  if (slot < 0) {
    close(fd);
    return kTooManyOpenFiles;
  }
  handles()[slot] = {fd, drive, canRead, canWrite};
  handle = slot;
  return kNoError;
}

DosError openFile(std::string_view dosPath, OpenMode mode, int& handle) {
  const bool canRead = mode != OpenMode::Write;
  const bool canWrite = mode != OpenMode::Read;
  const int flags = mode == OpenMode::Read ? O_RDONLY : mode == OpenMode::Write ? O_WRONLY : O_RDWR;
  return guarded([&] {
    ResolvedPath resolved;
    if (Attempt a = resolveForService(dosPath, canWrite, resolved); a.critical || a.error != kNoError) return a;
    if (!resolved.exists) return failed(kFileNotFound);
    return openInto(resolved, flags, 0, canRead, canWrite, handle);
  });
}

DosError createFile(std::string_view dosPath, std::uint8_t attributes, int& handle) {
  return guarded([&] { return createAttempt(dosPath, attributes, false, handle); });
}

DosError createNewFile(std::string_view dosPath, std::uint8_t attributes, int& handle) {
  return guarded([&] { return createAttempt(dosPath, attributes, true, handle); });
}

DosError createUniqueFile(std::string_view folder, std::string_view extension, int& handle, std::string& path) {
  const std::string prefix = folderPrefix(folder);
  if (!extension.empty() && dosNameOf("X." + std::string(extension)) != "X." + std::string(extension))
    return kPathNotFound;
  return guarded([&] {
    ResolvedPath resolved;
    if (Attempt a = resolveForService(prefix.empty() ? "." : prefix, true, resolved); a.critical || a.error != kNoError)
      return a;
    struct stat st {};
    if (!resolved.exists || !statOf(resolved.hostPath, st) || !S_ISDIR(st.st_mode)) return failed(kPathNotFound);
    for (int tries = 0; tries < 10000; ++tries) {
      const std::string name = uniqueName(extension);
      if (findEntry(resolved.hostPath, name)) continue;  // taken in another case
      ResolvedPath file = resolved;
      file.hostPath = joinHost(resolved.hostPath, name);
      const Attempt a = openInto(file, O_RDWR | O_CREAT | O_EXCL, 0600, true, true, handle);
      if (a.error == kFileExists) continue;
      if (!a.critical && a.error == kNoError) path = prefix + name;
      return a;
    }
    return failed(kAccessDenied);
  });
}

DosError readFile(int handle, std::span<std::uint8_t> buffer, std::size_t& count) {
  count = 0;
  HandleSlot* slot = slotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (!slot->canRead) return kAccessDenied;
  return guarded([&] {
    while (count < buffer.size()) {
      int err = 0;
      if (injected(err)) return hostFailure(err, slot->drive, HostCall::Read, false);
      const ssize_t got = read(slot->fd, buffer.data() + count, buffer.size() - count);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return hostFailure(errno, slot->drive, HostCall::Read, false);
      if (got == 0) break;
      count += static_cast<std::size_t>(got);
    }
    return succeeded();
  });
}

DosError writeFile(int handle, std::span<const std::uint8_t> data, std::size_t& count) {
  count = 0;
  HandleSlot* slot = slotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (!slot->canWrite) return kAccessDenied;
  return guarded([&] {
    int err = 0;
    if (injected(err)) return hostFailure(err, slot->drive, HostCall::Write, true);
    if (handle >= kFirstFileHandle && writesLeft() == 0) return succeeded();  // as a full disk: nothing taken
    if (handle >= kFirstFileHandle && writesLeft() > 0) --writesLeft();
    if (slot->failWrites) return succeeded();  // nothing stored: a short count
    if (data.empty()) {
      const off_t position = lseek(slot->fd, 0, SEEK_CUR);
      if (position < 0 || ftruncate(slot->fd, position) != 0)
        return hostFailure(errno, slot->drive, HostCall::Write, true);
      return succeeded();
    }
    while (count < data.size()) {
      const ssize_t put = write(slot->fd, data.data() + count, data.size() - count);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) break;  // disk full: short count
      if (put < 0) return hostFailure(errno, slot->drive, HostCall::Write, true);
      count += static_cast<std::size_t>(put);
    }
    return succeeded();
  });
}

DosError seekFile(int handle, std::int32_t offset, SeekOrigin origin, std::uint32_t& position) {
  HandleSlot* slot = slotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  const int whence = origin == SeekOrigin::Start ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  const off_t result = lseek(slot->fd, offset, whence);
  if (result < 0) return errno == EINVAL ? kInvalidFunction : kInvalidHandle;
  if (result > 0xFFFFFFFF) return kInvalidFunction;
  position = static_cast<std::uint32_t>(result);
  return kNoError;
}

DosError closeFile(int handle) {
  HandleSlot* slot = slotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (handle >= kFirstFileHandle) close(slot->fd);  // the standard descriptors stay with the process
  *slot = HandleSlot{};
  return kNoError;
}

DosError deleteFile(std::string_view dosPath) {
  return guarded([&] {
    ResolvedPath resolved;
    if (Attempt a = resolveForService(dosPath, true, resolved); a.critical || a.error != kNoError) return a;
    struct stat st {};
    if (!resolved.exists || lstat(resolved.hostPath.c_str(), &st) != 0) return failed(kFileNotFound);
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && !hostWritable(st))) return failed(kAccessDenied);
    int err = 0;
    if (injected(err)) return hostFailure(err, resolved.drive, HostCall::Other, true);
    if (unlink(resolved.hostPath.c_str()) != 0) return hostFailure(errno, resolved.drive, HostCall::Other, true);
    return succeeded();
  });
}

DosError renameFile(std::string_view from, std::string_view to) {
  return guarded([&] {
    ResolvedPath source;
    ResolvedPath target;
    if (Attempt a = resolveForService(from, true, source); a.critical || a.error != kNoError) return a;
    if (Attempt a = resolveForService(to, true, target); a.critical || a.error != kNoError) return a;
    if (!source.exists || source.dosPath.size() <= 3) return failed(kFileNotFound);
    if (source.drive != target.drive) return failed(kNotSameDevice);
    if (target.exists || target.dosPath.size() <= 3) return failed(kAccessDenied);
    int err = 0;
    if (injected(err)) return hostFailure(err, source.drive, HostCall::Other, true);
    int result = renameat2(AT_FDCWD, source.hostPath.c_str(), AT_FDCWD, target.hostPath.c_str(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL)  // a file system without the no-replace form; the name was free above
      result = rename(source.hostPath.c_str(), target.hostPath.c_str());
    if (result != 0 && errno == EEXIST) return failed(kAccessDenied);
    if (result != 0) return hostFailure(errno, source.drive, HostCall::Other, true);
    return succeeded();
  });
}

DosError replaceFile(std::string_view from, std::string_view to) {
  return guarded([&] {
    ResolvedPath source;
    ResolvedPath target;
    if (Attempt a = resolveForService(from, true, source); a.critical || a.error != kNoError) return a;
    if (Attempt a = resolveForService(to, true, target); a.critical || a.error != kNoError) return a;
    struct stat st {};
    if (!source.exists || source.dosPath.size() <= 3 || lstat(source.hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      return failed(kFileNotFound);
    if (source.drive != target.drive) return failed(kNotSameDevice);
    if (target.dosPath.size() <= 3) return failed(kAccessDenied);
    if (target.exists && (lstat(target.hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !hostWritable(st)))
      return failed(kAccessDenied);
    int err = 0;
    if (injected(err)) return hostFailure(err, source.drive, HostCall::Other, true);
    if (rename(source.hostPath.c_str(), target.hostPath.c_str()) != 0)
      return hostFailure(errno, source.drive, HostCall::Other, true);
    return succeeded();
  });
}

DosError makeFolder(std::string_view dosPath) {
  return guarded([&] {
    ResolvedPath resolved;
    if (Attempt a = resolveForService(dosPath, true, resolved); a.critical || a.error != kNoError) return a;
    if (resolved.exists) return failed(kAccessDenied);
    int err = 0;
    if (injected(err)) return hostFailure(err, resolved.drive, HostCall::Other, true);
    if (mkdir(resolved.hostPath.c_str(), 0777) != 0)
      return hostFailure(errno, resolved.drive, HostCall::Other, true, kPathNotFound);
    return succeeded();
  });
}

DosError removeFolder(std::string_view dosPath) {
  return guarded([&] {
    ResolvedPath resolved;
    if (Attempt a = resolveForService(dosPath, true, resolved); a.critical || a.error != kNoError) return a;
    struct stat st {};
    if (!resolved.exists || !statOf(resolved.hostPath, st) || !S_ISDIR(st.st_mode)) return failed(kPathNotFound);
    const std::string current = resolved.dosPath.substr(0, 3) + currentFolder(resolved.drive);
    if (resolved.dosPath.size() <= 3 || resolved.dosPath == current) return failed(kRemoveCurrentFolder);
    int err = 0;
    if (injected(err)) return hostFailure(err, resolved.drive, HostCall::Other, true);
    if (rmdir(resolved.hostPath.c_str()) != 0)
      return hostFailure(errno, resolved.drive, HostCall::Other, true, kPathNotFound);
    return succeeded();
  });
}

DosError getAttributes(std::string_view dosPath, std::uint8_t& attributes) {
  return guarded([&] {
    ResolvedPath resolved;
    if (Attempt a = resolveForService(dosPath, false, resolved); a.critical || a.error != kNoError) return a;
    if (!resolved.exists) return failed(kFileNotFound);
    int err = 0;
    if (injected(err)) return hostFailure(err, resolved.drive, HostCall::Other, false);
    struct stat st {};
    if (!statOf(resolved.hostPath, st)) return hostFailure(errno, resolved.drive, HostCall::Other, false);
    attributes = dosAttributesOf(st);
    return succeeded();
  });
}

DosError setAttributes(std::string_view dosPath, std::uint8_t attributes) {
  if (attributes & (kAttrVolume | kAttrDirectory)) return kAccessDenied;
  return guarded([&] {
    ResolvedPath resolved;
    if (Attempt a = resolveForService(dosPath, true, resolved); a.critical || a.error != kNoError) return a;
    if (!resolved.exists) return failed(kFileNotFound);
    struct stat st {};
    if (!statOf(resolved.hostPath, st)) return hostFailure(errno, resolved.drive, HostCall::Other, true);
    const mode_t mode = (attributes & kAttrReadOnly) ? (st.st_mode & ~mode_t{0222}) : (st.st_mode | S_IWUSR);
    int err = 0;
    if (injected(err)) return hostFailure(err, resolved.drive, HostCall::Other, true);
    if (chmod(resolved.hostPath.c_str(), mode & 07777) != 0)
      return hostFailure(errno, resolved.drive, HostCall::Other, true);
    return succeeded();
  });
}

DosError getFileTime(int handle, DosDateTime& stamp) {
  HandleSlot* slot = slotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  struct stat st {};
  if (fstat(slot->fd, &st) != 0) return kInvalidHandle;
  stamp = dosDateTimeOf(st.st_mtime);
  return kNoError;
}

DosError setFileTime(int handle, DosDateTime stamp) {
  HandleSlot* slot = slotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  std::tm local{};
  local.tm_year = (stamp.date >> 9) + 80;
  local.tm_mon = ((stamp.date >> 5) & 15) - 1;
  local.tm_mday = stamp.date & 31;
  local.tm_hour = stamp.time >> 11;
  local.tm_min = (stamp.time >> 5) & 63;
  local.tm_sec = (stamp.time & 31) * 2;
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  if (seconds == -1) return kInvalidFunction;
  const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
  return guarded([&] {
    int err = 0;
    if (injected(err)) return hostFailure(err, slot->drive, HostCall::Write, true);
    if (futimens(slot->fd, times) != 0) return hostFailure(errno, slot->drive, HostCall::Write, true);
    return succeeded();
  });
}

DosError getFreeSpace(int drive, DiskSpace& space) {
  return guarded([&] {
    if (drive < 0 || drive >= kDriveCount) return failed(kInvalidDrive);
    if (!driveMapped(drive)) return criticalFailure(kCriticalNotReady, drive, false);
    int err = 0;
    if (injected(err)) return hostFailure(err, drive, HostCall::Read, false);
    struct statvfs vfs {};
    if (statvfs(driveRoot(drive).c_str(), &vfs) != 0)
      return errno == ENOENT ? criticalFailure(kCriticalNotReady, drive, false)
                             : hostFailure(errno, drive, HostCall::Read, false);
    const std::uint64_t total = std::uint64_t{vfs.f_blocks} * vfs.f_frsize;
    const std::uint64_t available = std::uint64_t{vfs.f_bavail} * vfs.f_frsize;
    // As a FAT disk: the smallest cluster (up to 64 sectors) that counts the disk in 65535 clusters.
    std::uint64_t sectorsPerCluster = 1;
    while (sectorsPerCluster < 64 && total / (sectorsPerCluster * 512) > 0xFFFF) sectorsPerCluster *= 2;
    const std::uint64_t clusterBytes = sectorsPerCluster * 512;
    space.sectorsPerCluster = static_cast<std::uint16_t>(sectorsPerCluster);
    space.bytesPerSector = 512;
    space.totalClusters = static_cast<std::uint16_t>(std::min<std::uint64_t>(total / clusterBytes, 0xFFFF));
    space.availableClusters = static_cast<std::uint16_t>(std::min<std::uint64_t>(available / clusterBytes, 0xFFFF));
    return succeeded();
  });
}

}  // namespace dos
