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
  kWriteProtected = 19,   // critical error 0 answered with fail
  kDriveNotReady = 21,    // critical error 2 answered with fail
  kWriteFault = 29,       // critical error 10 answered with fail
  kReadFault = 30,        // critical error 11 answered with fail
  kGeneralFailure = 31,   // critical error 12 answered with fail
  kHandleDiskFull = 39,
  kFileExists = 80,
};

}  // namespace dos
