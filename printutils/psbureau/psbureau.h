// psbureau INFILE OUTFILE: rewrites a PostScript print file of the print manager for a service bureau.
// The head of the print file, up to and including its second byte 4 (the job prolog), is replaced by
// the prolog PSBUREAU.INI of the program folder; the pages that follow are copied unchanged.
//
// What the program keeps true:
//  1. The input and PSBUREAU.INI are only read.
//  2. The output is written under a new unique name in the output's folder and put in place of the
//     output in one step once it is whole, so a failed run leaves no output of its own and an earlier
//     file of that name as it was; the input may name the output itself.
#pragma once

#include <string>

// Exit codes.
inline constexpr int kBureauConverted = 0;
inline constexpr int kBureauUsage = 1;
inline constexpr int kBureauNoLaunchFolder = 2;
inline constexpr int kBureauInputNotOpened = 3;
inline constexpr int kBureauOutputNotCreated = 4;
inline constexpr int kBureauIniNotOpened = 5;
inline constexpr int kBureauReadFailed = 6;
inline constexpr int kBureauWriteFailed = 7;
inline constexpr int kBureauNotPrintFile = 8;

// The folder of the running program as a DOS path ending in "\": argv[0] up to its last "\" when it is
// a DOS path, else the DOS form of the executable's host folder; "" when there is none.
std::string bureauLaunchFolder(const char* argv0);

// The program: messages on standard output, the exit code above.
int psbureauMain(int argc, char** argv);
