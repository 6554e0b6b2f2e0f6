// The resident launcher, as the programs call it: function number in AX, a far pointer (or, for function
// 100h, a segment value) as the argument, a far pointer result for functions 4 and 6.
//
//   1  restart text          2  command tail          4  -> LauncherRecord (start folder and drive)
//   5  program to run        6  -> the kept restart text
//   7  -> how the program of the last hand-off ended (HandoffEnd)
//   100h monitor segment (B000h, B800h, 0 = off)   101h clear monitor   102h write a line to the monitor
//
// The texts live in the machine segment; the machine host acts on them when a program ends with exit
// code 128 (see chain.h).
#pragma once

#include <cstdint>

namespace launcher {

enum class LauncherFunction : std::uint16_t {
  SetRestartText = 0x001,
  SetCommandTail = 0x002,
  GetLauncherRecord = 0x004,
  SetProgram = 0x005,
  GetRestartText = 0x006,
  GetHandoffEnd = 0x007,
  SelectMonitor = 0x100,
  ClearMonitor = 0x101,
  WriteMonitorLine = 0x102,
};

// Function 7's result. The restarted first program learns from it that the program it handed the
// machine to could not finish: it never ran, or a signal ended it (a crash, a kill).
enum class HandoffEnd : std::uint16_t {
  Exited = 0,      // ended by itself, whatever its exit code (it reports its own failures)
  NotStarted = 1,  // refused or not startable
  Killed = 2,      // ended by a signal
};

// True when the machine has a launcher ("KARDO_INT" stands in its signature).
bool launcherPresent();

// One launcher call. Unknown functions and calls without a launcher return 0 and change nothing.
std::uintptr_t launcherCall(std::uint16_t function, std::uintptr_t argument);
inline std::uintptr_t launcherCall(LauncherFunction function, std::uintptr_t argument = 0) {
  return launcherCall(static_cast<std::uint16_t>(function), argument);
}

}  // namespace launcher
