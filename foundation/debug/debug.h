// The debug channel: diagnostic lines that the user never sees, sent where PDEBUG says.
//
//   PDEBUG unset          nothing is written (level -1)
//   PDEBUG=MONO / COLOR   the launcher's debug monitor (level 1; key waits between pages)
//   PDEBUG=LPT1 .. LPT4   appended to that printer port's host path (level 0)
//   PDEBUG=any other text a file of that name, lines ending in CR LF, flushed after each (level 0)
//
// PDEBUG is read again for every line, so unsetting it stops all output at once.
#pragma once

#include <cstdint>

inline constexpr int kDebugNone = -1;
inline constexpr int kDebugFile = 0;     // a printer port or a file
inline constexpr int kDebugMonitor = 1;  // the launcher's debug monitor

void debugInit();
int getDebugLevel();
void debugWrite(const char* line);
void debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debugClearScreen();
void debugBlankLines(int count);
void debugAppendHex(std::uint32_t value, int width);  // appends to the shared line buffer
const char* debugLineBuffer();                         // the shared line buffer

using DebugLineWriter = void (*)(const char* line);
using DebugPageCallback = void (*)();
void hexDump(const void* address, std::uint32_t length, DebugLineWriter writer, DebugPageCallback page);
void debugPageWait();  // at level 1: wait for a key, clear the monitor
void debugDumpBlock(const void* address, std::uint32_t length);
void debugWaitKey();   // at level 1 on a machine with a keyboard and not headless: wait for a key
void debugBeep();

void debugBreak();  // a developer trap: a debug line, and a breakpoint only under a debugger
