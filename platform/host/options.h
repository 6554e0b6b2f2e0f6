// The command line of the machine host:
//
//   inkstead [--headless] [--script FILE] [--output DIR] [--program NAME] [--display vga16|ega16|mono]
//            [--scale N] [--timeout SECONDS] [--no-mouse] [--no-video-driver] [--no-launcher]
//            [--drive X=FOLDER]... [-- ARGS]
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/host/machine.h"

namespace host {

inline constexpr int kExitUsage = 2;  // a bad command line, or no display and no script

struct HostOptions {
  bool headless = false;
  std::string scriptPath;               // empty: input from the window
  std::string outputDir;                // empty: the current folder
  std::string program = "IK.LYT";       // first program, a file of the program folder
  MachineOptions machine;
  int scale = 0;                        // 0: 2, or the largest that fits the desktop
  int timeoutSeconds = 60;              // a scripted program that stops polling this long is ended
  std::vector<std::pair<char, std::string>> drives;  // --drive X=FOLDER, drive letter upper case
  std::vector<std::string> programArguments;         // after "--"
  bool help = false;                                 // --help or -h: print the usage and end with 0
};

// Parses argv[1..]. False with a message in error for an unknown option, a missing or bad value, or
// --headless without --script.
bool parseOptions(int argc, char** argv, HostOptions& options, std::string& error);

// The usage text printed with a command-line error.
const char* usageText();

}  // namespace host
