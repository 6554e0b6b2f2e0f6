// Exit codes of the machine host that are its own, above any code the system's programs use (0..128).
#pragma once

namespace host {

inline constexpr int kExitScriptError = 90;     // the script has an unknown verb or a malformed line
inline constexpr int kExitWatchdog = 91;        // the script stopped making progress
inline constexpr int kExitExpectFailed = 92;    // an expect step did not hold
inline constexpr int kExitMachineError = 93;    // the machine could not be made, or a program could not run
inline constexpr int kExitProgramKilled = 94;   // a program was ended by a signal

}  // namespace host
