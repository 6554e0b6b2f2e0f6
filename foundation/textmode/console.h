// Console services of the text-mode programs: the critical-error handler that fails the DOS call without
// a prompt, a folder test, the Ctrl-C/Ctrl-Break handler that only sets a flag, a key read without echo
// and parking the cursor off the screen.
#pragma once

#include <atomic>
#include <cstdint>

// What the last critical error reported.
struct CriticalErrorState {
  std::uint16_t deviceError = 0;  // bit 15 clear for a disk, bit 8 set when writing, drive (0 = A:) in the low byte
  std::uint8_t code = 0;          // the critical error code (2 drive not ready, ...)
  std::uint8_t pending = 0;       // 1 once a critical error has been reported
  std::uint16_t lastDosError = 0; // 83, fail on critical error
};

inline constexpr std::uint16_t kFailOnCriticalError = 83;

CriticalErrorState& criticalErrorState();

// The handler proper: records the error and asks that the failing DOS call fail.
void criticalErrorHandler(std::uint16_t deviceError, std::uint8_t code, const void* deviceHeader);

// Installs criticalErrorHandler on the DOS layer's critical-error hook for the rest of the run.
void installCriticalErrorHandler();

// 1 when `path` names an existing folder, else 0. A closing backslash is ignored except on a root
// ("C:\"). The current folder of every drive is left as it was.
int folderExists(const char* path);

// Ctrl-C and Ctrl-Break store FFFFh in `flag` and the program goes on; removeBreakHandler puts back the
// vectors found at installation.
using BreakFlag = std::atomic<std::uint16_t>;
void installBreakHandler(BreakFlag* flag);
void removeBreakHandler();
void breakHandler();

// A key without echo: the character code; an extended key gives 0, and the next call its scan code.
int readKeyNoEcho();

// The cursor to row 25, column 0: one row below the screen.
void hideTextCursor();
