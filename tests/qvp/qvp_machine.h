// The text-art editor's machine in the test process: a scratch folder of its own as drive C:, the host
// machine created, and the program's switches and globals read once for the process; and the program run
// under the machine host.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "foundation/memory/memory_manager.h"
#include "platform/dos/paths.h"
#include "platform/host/machine.h"
#include "tests/support/shell_output.h"

namespace qvptest {

// A new scratch folder named from `pattern`, which ends in XXXXXX.
inline std::string scratchFolder(std::string pattern) { return mkdtemp(pattern.data()); }

// Starts the machine with `folder` as drive C:; a failure is reported through gtest.
inline void startMachine(const std::string& folder) {
  std::string error;
  ASSERT_GE(host::createMachine({}, error), 0) << error;
  static const bool started = [] {
    const char* argv[] = {"P:\\IK.QVP"};
    globalParseSwitches(1, argv);
    globalInit();
    return true;
  }();
  ASSERT_TRUE(started);
  dos::initDrives();
  ASSERT_TRUE(dos::mapDrive(2, folder));
}

// Runs IK.QVP under the machine host, headless, on `script` written to script.txt in `folder` (drive C:),
// with `arguments` after "--" when there are any: the host's output and errors, then "exit=" and its code.
inline std::string runProgram(const std::string& folder, const std::string& script, const std::string& arguments = "") {
  std::ofstream(folder + "/script.txt") << script;
  return shellOutput("cd " + folder + " && IK_DRIVE_C=" + folder + " " + IK_PROGRAM_DIR +
                     "/inkstead --headless --script script.txt --program IK.QVP" +
                     (arguments.empty() ? "" : " -- " + arguments) + " 2>&1; echo exit=$?");
}

}  // namespace qvptest
