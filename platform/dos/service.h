// What the file services share (internal to the DOS layer). Each service is written as one attempt,
// which `guarded` repeats while the critical-error handler answers retry.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "platform/dos/critical.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace dos {

// The outcome of one attempt: success, an ordinary DOS error, or a critical error for the handler.
struct Attempt {
  DosError error = kNoError;
  bool critical = false;
  CriticalError detail;
};

inline Attempt succeeded() { return {}; }
inline Attempt failed(DosError error) { return {error, false, {}}; }
inline Attempt criticalFailure(std::uint8_t code, int drive, bool writing) { return {kNoError, true, {code, drive, writing}}; }

// What a failed host call was doing; an I/O error becomes a read fault, a write fault or a general failure.
enum class HostCall { Read, Write, Other };

// The attempt's outcome for a host call that failed with `err`. `notFound` is the DOS error for ENOENT
// (kFileNotFound for the last name, kPathNotFound for a folder).
Attempt hostFailure(int err, int drive, HostCall call, bool writing, DosError notFound = kFileNotFound);

// The error injected for the next host call (and one use of it taken), or 0.
int takeInjectedError();

// Resolves `dosPath` for a service: a drive that is not mapped is "not ready", a read-only drive is
// "write-protected" when the service writes.
Attempt resolveForService(std::string_view dosPath, bool writing, ResolvedPath& resolved);

// Keeps the extended error of a critical error answered with Fail (extendedError()).
void recordExtendedError(DosError error);

// Asks the installed handler about `error`; Abort ends the program here.
CriticalAnswer answerCriticalError(const CriticalError& error);

// The host folder of the running executable; "" when it cannot be found.
std::string programFolder();

// Takes an open host descriptor into a new DOS handle (kTooManyOpenFiles when none is free; the
// descriptor is then closed).
DosError adoptDescriptor(int fd, int drive, bool canRead, bool canWrite, int& handle);

// Letters, digits and the marks DOS accepts in a name (ASCII only: host names are not CP437).
bool dosCharacter(char c);

// True unless `hostPath` is a symbolic link that leads nowhere or outside every mapped drive.
bool linkStaysInside(const std::string& hostPath);

// Opens the resolved host path with `flags` (O_CLOEXEC added). A link planted at the name after it was
// resolved is not followed, and only plain files open: a folder, a FIFO or a device gives -2 (and never
// blocks the caller). -1 with errno when the host call fails.
int openRegular(const ResolvedPath& resolved, int flags, unsigned mode);

// DOS date and time words of a host time stamp (local time; before 1980 gives 1 January 1980).
DosDateTime dosDateTimeOf(std::time_t stamp);

template <class AttemptFn>
DosError guarded(AttemptFn&& attempt) {
  for (;;) {
    const Attempt outcome = attempt();
    if (!outcome.critical) return outcome.error;
    if (answerCriticalError(outcome.detail) == CriticalAnswer::Retry) continue;
    recordExtendedError(static_cast<DosError>(kWriteProtected + outcome.detail.code));
    return kFailOnCriticalError;
  }
}

}  // namespace dos
