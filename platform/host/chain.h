// The launcher's program chain: the machine host runs the first program (IK.LYT by default); when it ends
// with exit code 128 the host runs the program that launcher function 5 named, with the command tail of
// function 2, waits for it, and restarts the first program with the restart text of function 1.
//
// What the chain keeps true:
//  1. Only one program runs at a time; the host never writes the launcher's texts while one runs.
//  2. Programs are started with posix_spawn, never through a shell, and a program named by function 5 is
//     run only when it is a file of the program folder; otherwise the first program is restarted.
//  3. Tail and program are cleared once that program has been started; the restart text stays (function 6
//     reads it meanwhile) until the first program is restarted with it.
//  4. A program ended by a signal is never taken for a hand-off. The first program so ended ends the chain
//     with kExitProgramKilled; the program of a hand-off so ended (it counts as exit code 128 + the
//     signal's number) does not: the first program is restarted with its restart text all the same, and
//     launcher function 7 tells it how the program ended, so that no work of the first program is lost.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Splits a command tail into arguments as the DOS C runtime does: blanks and tabs separate arguments,
// double quotes group blanks into one argument and are dropped ("" is an empty argument).
std::vector<std::string> splitCommandTail(std::string_view tail);

// A program to run: its host path, and its DOS path, which becomes its argv[0].
struct ProgramPath {
  std::string hostPath;
  std::string dosPath;
};

// Resolves the DOS path that launcher function 5 gave, through the drives of the DOS layer. Refused, with
// a message in error, when it contains "..", does not resolve, names no regular file, or names a file
// outside `programDir`.
bool resolveHandoffProgram(std::string_view dosPath, const std::string& programDir, ProgramPath& program,
                           std::string& error);

// Fills the launcher's record from the folder the host was started from: its DOS folder without drive and
// leading backslash, and the drive (0 = A). A folder outside every drive, or too long for the record,
// gives the root of C:.
void fillLauncherRecord(const std::string& startFolder);

struct ChainSetup {
  std::string programDir;                  // the program folder (host path)
  ProgramPath firstProgram;
  std::vector<std::string> firstArguments; // for the first start; restarts take the restart text
  std::vector<std::string> environment;    // NAME=VALUE entries, the whole environment of every program
};

struct ChainHooks {
  // Called every few milliseconds while a program runs. 0 lets it run; any other value ends the program
  // (SIGTERM, then SIGKILL) and the chain with that exit code.
  std::function<int()> whileRunning;
  // Called when a program has ended with an exit code. 0 goes on; any other value ends the chain with it.
  std::function<int(int exitCode)> afterProgram;
};

// Runs the chain and returns the host's exit code: the first program's final exit code, or the code a
// hook or a failure ended the chain with.
int runChain(const ChainSetup& setup, const ChainHooks& hooks);

}  // namespace host
