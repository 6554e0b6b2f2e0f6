// The critical-error hook: the failures DOS hands to the program's critical-error handler.
//
// A file service whose drive is not mapped or whose drive's folder has gone ("drive not ready"), whose
// drive or host file system is read-only ("write-protected"), or whose host call fails with EIO (read
// fault, write fault, general failure) calls the installed handler with the critical-error code and the
// drive. The handler answers:
//   Retry  the service tries again from the start, resolving its path anew;
//   Abort  the program ends at once with exit code kCriticalAbortExitCode;
//   Fail   the service returns kFailOnCriticalError (83), as DOS fails the call; extendedError() then
//          gives 19 + code (kWriteProtected, kDriveNotReady, ...).
// With no handler installed, every critical error is answered with Fail.
#pragma once

#include <cstdint>

#include "platform/dos/errors.h"

namespace dos {

// Critical-error codes, as the handler receives them in the low byte of its error word.
enum CriticalCode : std::uint8_t {
  kCriticalWriteProtect = 0,
  kCriticalNotReady = 2,
  kCriticalWriteFault = 10,
  kCriticalReadFault = 11,
  kCriticalGeneralFailure = 12,
};

enum class CriticalAnswer { Retry, Abort, Fail };

struct CriticalError {
  std::uint8_t code = kCriticalGeneralFailure;
  int drive = -1;        // 0 = A:
  bool writing = false;  // the failing operation wrote (bit 0 of DOS's device error word)
};

using CriticalErrorHandler = CriticalAnswer (*)(const CriticalError& error);

// The extended error of the last critical error answered with Fail (0 before any).
DosError extendedError();

// The exit code of a program ended by an Abort answer; no program of the system exits with it otherwise.
inline constexpr int kCriticalAbortExitCode = 83;

// Installs `handler` (nullptr: none) and returns the one installed before.
CriticalErrorHandler setCriticalErrorHandler(CriticalErrorHandler handler);

// Fault injection for tests: after `after` host calls that pass, the next `count` host calls of the file
// services fail with `errnoValue` (e.g. EIO) without reaching the host. A count of 0 clears it.
void injectHostError(int errnoValue, int count = 1, int after = 0);

}  // namespace dos
