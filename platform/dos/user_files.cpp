#include "platform/dos/user_files.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/dos/service.h"

namespace dos {

namespace {

constexpr int kDriveP = 'P' - 'A';
constexpr mode_t kExecuteBits = S_IXUSR | S_IXGRP | S_IXOTH;

std::string realFolder(const std::string& hostPath) {
  char buffer[PATH_MAX];
  return !hostPath.empty() && realpath(hostPath.c_str(), buffer) != nullptr ? buffer : "";
}

// The host path names a file of the running program's folder or of the root of drive P:.
bool inProgramFolder(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  const std::string folder = realFolder(slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash));
  if (folder.empty()) return false;
  return folder == realFolder(programFolder()) || (driveMapped(kDriveP) && folder == driveRoot(kDriveP));
}

// 0666 less the umask (read by setting it and putting it back: the services are meant for one thread).
mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string folderOfDosPath(const std::string& dosPath) { return dosPath.substr(0, dosPath.rfind('\\') + 1); }

// The target resolved and checked; `device` says an existing device or FIFO is to be written directly.
DosError checkTarget(std::string_view target, unsigned flags, ResolvedPath& resolved, bool& device) {
  device = false;
  resolved = resolvePath(target);
  if (resolved.error != kNoError) return resolved.error;
  if (resolved.dosPath.size() <= 3 || resolved.link) return kAccessDenied;
  struct stat st {};
  if (!resolved.exists || lstat(resolved.hostPath.c_str(), &st) != 0) return kNoError;
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
    device = (flags & kUserFileDevice) != 0;
    return device ? kNoError : kAccessDenied;
  }
  if (!S_ISREG(st.st_mode) || (st.st_mode & kExecuteBits) != 0) return kAccessDenied;
  if ((flags & kUserFileInProgramFolder) == 0 && inProgramFolder(resolved.hostPath)) return kAccessDenied;
  return kNoError;
}

DosError openDevice(const ResolvedPath& resolved, int& handle) {
  // Not blocking while opening: a FIFO that nobody reads is refused rather than waited for.
  const int fd = open(resolved.hostPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return kAccessDenied;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return kAccessDenied;
  }
  return adoptDescriptor(fd, resolved.drive, false, true, handle);
}

}  // namespace

unsigned userFileMode(const std::string& hostPath) {
  struct stat st {};
  if (lstat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  return newFileMode();
}

DosError publishUniqueFile(std::string_view dosPath) {
  const ResolvedPath resolved = resolvePath(dosPath);
  if (resolved.error != kNoError) return resolved.error;
  if (!resolved.exists || resolved.link) return kFileNotFound;
  return chmod(resolved.hostPath.c_str(), newFileMode()) == 0 ? kNoError : kAccessDenied;
}

bool sameFile(std::string_view a, std::string_view b) {
  const ResolvedPath first = resolvePath(a);
  const ResolvedPath second = resolvePath(b);
  if (first.error != kNoError || second.error != kNoError || !first.exists || !second.exists) return false;
  if (first.dosPath == second.dosPath) return true;
  struct stat one {}, two {};
  return stat(first.hostPath.c_str(), &one) == 0 && stat(second.hostPath.c_str(), &two) == 0 &&
         one.st_dev == two.st_dev && one.st_ino == two.st_ino;
}

DosError checkUserFile(std::string_view target, unsigned flags) {
  ResolvedPath resolved;
  bool device = false;
  return checkTarget(target, flags, resolved, device);
}

DosError createUserFile(std::string_view target, UserFile& file, unsigned flags) {
  file = UserFile{};
  ResolvedPath resolved;
  bool device = false;
  if (const DosError e = checkTarget(target, flags, resolved, device); e != kNoError) return e;
  file.target = resolved.dosPath;
  if (device) return openDevice(resolved, file.handle);
  const DosError e = createUniqueFile(folderOfDosPath(resolved.dosPath), "$$$", file.handle, file.temporary);
  if (e != kNoError) {
    file.handle = -1;
    file.temporary.clear();
  }
  return e;
}

DosError finishUserFile(UserFile& file, unsigned flags) {
  if (file.handle >= 0) closeFile(file.handle);
  file.handle = -1;
  if (file.temporary.empty()) return file.target.empty() ? kInvalidHandle : kNoError;
  const DosError e = installUserFile(file.temporary, file.target, flags & ~kUserFileDevice);
  if (e != kNoError) deleteFile(file.temporary);
  file.temporary.clear();
  return e;
}

void abandonUserFile(UserFile& file) {
  if (file.handle >= 0) closeFile(file.handle);
  file.handle = -1;
  if (!file.temporary.empty()) deleteFile(file.temporary);
  file.temporary.clear();
}

DosError installUserFile(std::string_view temporary, std::string_view target, unsigned flags) {
  ResolvedPath resolved;
  bool device = false;
  if (const DosError e = checkTarget(target, flags & ~kUserFileDevice, resolved, device); e != kNoError) return e;
  const std::string hostTemporary = hostPathOf(temporary);
  if (hostTemporary.empty()) return kFileNotFound;
  if (chmod(hostTemporary.c_str(), userFileMode(resolved.hostPath)) != 0) return kAccessDenied;
  return replaceFile(temporary, resolved.dosPath);
}

namespace {

// Writes all of `bytes` to `fd` and closes it; false with errno set on failure.
bool writeAllAndClose(int fd, std::span<const std::uint8_t> bytes) {
  bool written = true;
  for (std::size_t done = 0; written && done < bytes.size();) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    written = put > 0;
    if (written) done += static_cast<std::size_t>(put);
  }
  const int failure = errno;
  if (close(fd) != 0) return false;
  errno = failure;
  return written;
}

}  // namespace

bool writeHostFileWhole(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
  const auto failed = [&](int code) {
    error = "cannot write " + path + ": " + std::strerror(code);
    return false;
  };
  // A link or device named as the output (/dev/stdout, a FIFO) is written through, as the user named it:
  // a rename would put a plain file in its place.
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return failed(errno);
    return writeAllAndClose(fd, bytes) || failed(errno);
  }
  std::string temporary = path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);  // exclusive, mode 0600
  if (fd < 0) return failed(errno);
  if (fchmod(fd, userFileMode(path)) != 0) {
    const int failure = errno;
    close(fd);
    unlink(temporary.c_str());
    return failed(failure);
  }
  if (writeAllAndClose(fd, bytes) && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  const int failure = errno;
  unlink(temporary.c_str());
  return failed(failure);
}

}  // namespace dos
