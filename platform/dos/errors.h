// DOS error codes as the file services return them (0 = success).
#pragma once

#include <cstdint>

namespace dos {

// Plain values, so that callers can keep them in an int status as DOS hands them over.
enum DosError : std::uint16_t {
  kNoError = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInsufficientMemory = 8,
  kInvalidAccess = 12,
  kInvalidDrive = 15,
  kRemoveCurrentFolder = 16,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  // Extended errors of critical errors answered with Fail (the call itself returns kFailOnCriticalError;
  // extendedError() tells which): 19 + the critical-error code.
  kWriteProtected = 19,
  kDriveNotReady = 21,
  kWriteFault = 29,
  kReadFault = 30,
  kGeneralFailure = 31,
  kHandleDiskFull = 39,
  kFileExists = 80,
  kFailOnCriticalError = 83,  // a critical error answered with Fail
};

}  // namespace dos
