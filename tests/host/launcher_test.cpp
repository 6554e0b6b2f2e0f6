#include "platform/host/launcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/host/machine.h"

namespace {

using launcher::LauncherFunction;
using launcher::launcherCall;

std::uintptr_t text(const char* s) { return reinterpret_cast<std::uintptr_t>(s); }

class LauncherTest : public testing::Test {
 protected:
  void start(bool withLauncher) {
    host::MachineOptions options;
    options.launcher = withLauncher;
    std::string error;
    fd_ = host::createMachine(options, error);
    ASSERT_GE(fd_, 0) << error;
  }
  void TearDown() override {
    host::detachMachine();
    if (fd_ >= 0) close(fd_);
  }
  host::LauncherArea& area() { return host::machine()->launcher; }
  std::string monitorRow(int row) {
    std::string s;
    for (std::uint16_t cell : area().monitor[row]) s += static_cast<char>(cell & 0xFF);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  int fd_ = -1;
};

TEST_F(LauncherTest, TextsAreKeptAndReadBack) {
  start(true);
  ASSERT_TRUE(launcher::launcherPresent());
  launcherCall(LauncherFunction::SetCommandTail, text("T:\\JOB.T$$"));
  launcherCall(LauncherFunction::SetRestartText, text("@T:\\RESUME.R$$"));
  launcherCall(LauncherFunction::SetProgram, text("P:\\IK.PRT"));
  EXPECT_STREQ(area().commandTail, "T:\\JOB.T$$");
  EXPECT_STREQ(area().program, "P:\\IK.PRT");
  auto* kept = reinterpret_cast<const char*>(launcherCall(LauncherFunction::GetRestartText));
  EXPECT_STREQ(kept, "@T:\\RESUME.R$$");

  // The record is the host's: the call hands out its address.
  area().launcherRecord[0] = 'D';
  area().launcherRecord[64] = 3;
  auto* record = reinterpret_cast<const std::uint8_t*>(launcherCall(LauncherFunction::GetLauncherRecord));
  EXPECT_EQ(record[0], 'D');
  EXPECT_EQ(record[64], 3);
}

TEST_F(LauncherTest, LongTextsAreCutToTheirFieldAndEmptyOnesClear) {
  start(true);
  std::string longText(500, 'x');
  area().program[79] = 'z';
  launcherCall(LauncherFunction::SetProgram, text(longText.c_str()));
  EXPECT_EQ(std::string(area().program), std::string(79, 'x'));
  launcherCall(LauncherFunction::SetRestartText, text(longText.c_str()));
  EXPECT_EQ(std::string(area().restartText), std::string(127, 'x'));
  // The neighbouring field is untouched.
  EXPECT_STREQ(area().commandTail, "");
  launcherCall(LauncherFunction::SetRestartText, text(""));
  EXPECT_STREQ(area().restartText, "");
  launcherCall(LauncherFunction::SetProgram, 0);
  EXPECT_STREQ(area().program, "");
}

TEST_F(LauncherTest, MonitorScrollsWrapsAndIgnoresLinesWhileOff) {
  start(true);
  launcherCall(LauncherFunction::WriteMonitorLine, text("before the monitor is selected"));
  EXPECT_EQ(area().monitorRow, 0);

  launcherCall(0x100, 0xB000);
  launcherCall(LauncherFunction::ClearMonitor);
  EXPECT_EQ(area().monitor[0][0], 0x0720);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 26; ++i)
    launcherCall(LauncherFunction::WriteMonitorLine, text(("line " + std::to_string(i)).c_str()));
  std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("monitor: line 25\n"), std::string::npos);
  EXPECT_EQ(monitorRow(0), "line 1");
  EXPECT_EQ(monitorRow(24), "line 25");
  EXPECT_EQ(area().monitor[24][0], 0x0700 | 'l');

  std::string wide = std::string(80, 'a') + "bc";
  launcherCall(LauncherFunction::WriteMonitorLine, text(wide.c_str()));
  EXPECT_EQ(monitorRow(23), std::string(80, 'a'));
  EXPECT_EQ(monitorRow(24), "bc");

  // Control characters never reach the terminal.
  testing::internal::CaptureStderr();
  launcherCall(LauncherFunction::WriteMonitorLine, text("a\x1b[2Jb"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "monitor: a\u2190[2Jb\n");

  launcherCall(0x100, 0);
  launcherCall(LauncherFunction::WriteMonitorLine, text("after it is switched off"));
  EXPECT_EQ(monitorRow(24), "a\x1b[2Jb");
}

TEST_F(LauncherTest, WithoutLauncherCallsDoNothing) {
  start(false);
  EXPECT_FALSE(launcher::launcherPresent());
  launcherCall(LauncherFunction::SetProgram, text("P:\\IK.PRT"));
  EXPECT_STREQ(area().program, "");
  EXPECT_EQ(launcherCall(LauncherFunction::GetRestartText), 0u);
  EXPECT_EQ(launcherCall(LauncherFunction::GetLauncherRecord), 0u);
}

TEST_F(LauncherTest, UnknownFunctionsChangeNothing) {
  start(true);
  EXPECT_EQ(launcherCall(3, text("x")), 0u);
  EXPECT_EQ(launcherCall(0x103, text("x")), 0u);
  EXPECT_STREQ(area().restartText, "");
}

}  // namespace
