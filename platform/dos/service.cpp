#include "platform/dos/service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dos {

namespace {

DosError dosErrorOf(int err, DosError notFound) {
  switch (err) {
    case ENOENT: return notFound;
    case ENOTDIR:
    case ENAMETOOLONG: return kPathNotFound;
    case ELOOP: return kAccessDenied;  // also a link planted at a name after it was resolved
    case EEXIST: return kFileExists;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EBADF: return kInvalidHandle;
    case EXDEV: return kNotSameDevice;
    case ENOMEM: return kInsufficientMemory;
    default: return kAccessDenied;  // EACCES, EPERM, EISDIR, ENOTEMPTY, EBUSY, ENOSPC, ...
  }
}

}  // namespace

Attempt hostFailure(int err, int drive, HostCall call, bool writing, DosError notFound) {
  switch (err) {
    case EROFS: return criticalFailure(kCriticalWriteProtect, drive, true);
    case ENOMEDIUM: return criticalFailure(kCriticalNotReady, drive, writing);
    case EIO:
      if (call == HostCall::Read) return criticalFailure(kCriticalReadFault, drive, false);
      if (call == HostCall::Write) return criticalFailure(kCriticalWriteFault, drive, true);
      return criticalFailure(kCriticalGeneralFailure, drive, writing);
    default: return failed(dosErrorOf(err, notFound));
  }
}

Attempt resolveForService(std::string_view dosPath, bool writing, ResolvedPath& resolved) {
  resolved = resolvePath(dosPath);
  if (resolved.error == kInvalidDrive && resolved.drive >= 0)
    return criticalFailure(kCriticalNotReady, resolved.drive, writing);
  struct stat root {};
  if (resolved.drive >= 0 && stat(driveRoot(resolved.drive).c_str(), &root) != 0)  // the folder went away
    return criticalFailure(kCriticalNotReady, resolved.drive, writing);
  if (resolved.error != kNoError) return failed(resolved.error);
  if (writing && driveReadOnly(resolved.drive)) return criticalFailure(kCriticalWriteProtect, resolved.drive, true);
  return succeeded();
}

int openRegular(const ResolvedPath& resolved, int flags, unsigned mode) {
  const int nofollow = resolved.link ? 0 : O_NOFOLLOW;
  const int fd = open(resolved.hostPath.c_str(), flags | O_CLOEXEC | O_NONBLOCK | nofollow, mode);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return -2;
  }
  return fd;
}

DosDateTime dosDateTimeOf(std::time_t stamp) {
  std::tm local{};
  localtime_r(&stamp, &local);
  if (local.tm_year < 80) return {0, (1 << 5) | 1};
  const int year = local.tm_year - 80 > 127 ? 127 : local.tm_year - 80;
  DosDateTime result;
  result.time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  result.date = static_cast<std::uint16_t>(year << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  return result;
}

}  // namespace dos
