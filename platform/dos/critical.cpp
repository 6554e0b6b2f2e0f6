#include "platform/dos/critical.h"

#include <cerrno>
#include <cstdlib>

#include "platform/dos/service.h"

namespace dos {

namespace {

CriticalErrorHandler installedHandler = nullptr;
int injectedErrno = 0;
int injectedCount = 0;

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

CriticalErrorHandler setCriticalErrorHandler(CriticalErrorHandler handler) {
  CriticalErrorHandler previous = installedHandler;
  installedHandler = handler;
  return previous;
}

void injectHostError(int errnoValue, int count) {
  injectedErrno = count > 0 ? errnoValue : 0;
  injectedCount = count > 0 ? count : 0;
}

int takeInjectedError() {
  if (injectedCount == 0) return 0;
  --injectedCount;
  return injectedErrno;
}

Attempt hostFailure(int err, int drive, HostCall call, bool writing, DosError notFound) {
  switch (err) {
    case EROFS: return criticalFailure(kCriticalWriteProtect, drive, true);
    case ENXIO:
    case ENODEV:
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
  if (resolved.error != kNoError) return failed(resolved.error);
  if (writing && driveReadOnly(resolved.drive)) return criticalFailure(kCriticalWriteProtect, resolved.drive, true);
  return succeeded();
}

CriticalAnswer answerCriticalError(const CriticalError& error) {
  if (installedHandler == nullptr) return CriticalAnswer::Fail;
  const CriticalAnswer answer = installedHandler(error);
  if (answer == CriticalAnswer::Abort) std::exit(kCriticalAbortExitCode);
  return answer;
}

}  // namespace dos
