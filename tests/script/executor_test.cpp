#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <vector>

#include "platform/bios/bios.h"
#include "platform/bios/keys.h"
#include "platform/host/exit_codes.h"
#include "platform/mouse/mouse.h"
#include "tests/probe/probe.h"
#include "tests/script/script_fixture.h"

extern char** environ;

namespace {

struct EchoLine {
  std::string what;
  unsigned code = 0, shift = 0;
  int x = 0, y = 0;
  unsigned tick = 0;
};

EchoLine parseLine(const std::string& line) {
  EchoLine e;
  char what[8] = {};
  if (std::sscanf(line.c_str(), "key %x shift %x tick %u", &e.code, &e.shift, &e.tick) == 3) {
    e.what = "key";
    return e;
  }
  std::sscanf(line.c_str(), "%7s %d %d tick %u", what, &e.x, &e.y, &e.tick);
  e.what = what;
  return e;
}

using Executor = ScriptMachine;

TEST_F(Executor, KeysAndClicksArriveInOrderWithTheirTicks) {
  start("key F1\n"
        "key Shift+Tab\n"
        "type \"a!\"\n"
        "click 100 200\n"
        "click 100 200\n"
        "dblclick 300 50\n"
        "drag 10 20 110 220\n"
        "ticks 50\n"
        "key Alt+X\n"
        "key Esc\n");
  std::vector<EchoLine> lines;
  for (const std::string& line : probe::runEcho()) lines.push_back(parseLine(line));

  const std::vector<std::string> order = {"key", "key", "key", "key", "down", "up", "down", "up", "down",
                                          "up",  "down", "up", "down", "up",  "key", "key"};
  ASSERT_EQ(lines.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(lines[i].what, order[i]) << i;
  EXPECT_EQ(lines[0].code, 0x3B00u);
  EXPECT_EQ(lines[1].code, 0x0F00u);
  EXPECT_EQ(lines[1].shift, 2u);
  EXPECT_EQ(lines[2].code, 'a');
  EXPECT_EQ(lines[2].shift, 0u);
  EXPECT_EQ(lines[3].code, '!');
  EXPECT_EQ(lines[3].shift, 2u);
  EXPECT_EQ(lines[14].code, 0x2D00u);
  EXPECT_EQ(lines[14].shift, 8u);
  EXPECT_EQ(lines[15].code, 27u);
  EXPECT_EQ(lines[4].x, 100);
  EXPECT_EQ(lines[4].y, 200);
  EXPECT_EQ(lines[13].x, 110);  // the drag ends where it was told
  EXPECT_EQ(lines[13].y, 220);
  EXPECT_EQ(lines[12].x, 10);

  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_LE(lines[i - 1].tick, lines[i].tick) << i;
  // Two clicks in a row are far enough apart not to be a double click; a double click's presses are
  // 2 to 10 ticks apart; a drag holds the button for at least 8 ticks; `ticks 50` lets 50 pass.
  EXPECT_GT(lines[6].tick - lines[4].tick, 10u);
  unsigned gap = lines[10].tick - lines[8].tick;
  EXPECT_GE(gap, 2u);
  EXPECT_LE(gap, 10u);
  EXPECT_GE(lines[13].tick - lines[12].tick, 8u);
  EXPECT_GE(lines[14].tick - lines[13].tick, 50u);
  EXPECT_EQ(host::machine()->script.events, 33u);  // every key, shift change, move and button
}

TEST_F(Executor, AltIsHeldUntilTheNextStepAndIdleGivesEmptyPolls) {
  start("alt\nidle 3\nkey a\n");
  EXPECT_FALSE(bios::keyWaiting());  // the first poll of a run finds nothing
  EXPECT_FALSE(bios::keyWaiting());
  EXPECT_EQ(bios::shiftFlags(), bios::kAlt);
  EXPECT_FALSE(bios::keyWaiting());
  EXPECT_EQ(bios::shiftFlags(), bios::kAlt);
  EXPECT_FALSE(bios::keyWaiting());
  EXPECT_EQ(bios::shiftFlags(), 0);
  EXPECT_FALSE(bios::keyWaiting());
  std::uint64_t clock = host::machine()->bios.virtualClock;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(bios::keyWaiting()) << i;
  EXPECT_EQ(host::machine()->bios.virtualClock, clock + 3 * bios::kClockUnitsPerEmptyPoll);
  EXPECT_TRUE(bios::keyWaiting());
  EXPECT_EQ(bios::waitKey(), 0x1E61);
}

// A program that drains its input before a loop (polling until a poll comes back empty) must not
// swallow the script: each drain ends at the first empty poll and the keys arrive afterwards.
TEST_F(Executor, DrainingInputStopsAtTheFirstEmptyPoll) {
  start("key a\nkey b\nkey c\n");
  std::vector<std::uint16_t> keys;
  for (int round = 0; round < 3; ++round) {
    while (bios::keyWaiting()) bios::waitKey();  // the drain
    keys.push_back(bios::waitKey());
  }
  EXPECT_EQ(keys, (std::vector<std::uint16_t>{0x1E61, 0x3062, 0x2E63}));
}

TEST_F(Executor, ExpectExitIsCheckedByTheHostAndReleasesAreFinished) {
  start("key Alt+X\nexpect-exit 3\nkey b\nexpect-exit 0\n");
  EXPECT_EQ(bios::waitKey(), 0x2D00);
  EXPECT_EQ(bios::shiftFlags(), bios::kAlt);
  EXPECT_EQ(host::scriptCheckExit(3), 0);  // the program ended before Alt was let go
  EXPECT_EQ(bios::shiftFlags(), 0);
  EXPECT_EQ(host::scriptCurrentLine(), 3);
  EXPECT_EQ(bios::waitKey(), 0x3062);
  EXPECT_EQ(host::scriptCheckExit(1), host::kExitExpectFailed);
  EXPECT_NE(std::string(host::machine()->script.failureText).find("line 4: expected exit code 0"),
            std::string::npos);
  EXPECT_EQ(host::scriptFinish(), host::kExitExpectFailed);  // the failure stands
}

TEST_F(Executor, StepsLeftUnrunAreReported) {
  start("key a\nexpect-exit 0\nkey b\n");
  EXPECT_EQ(bios::waitKey(), 0x1E61);
  EXPECT_EQ(host::scriptCheckExit(0), 0);
  EXPECT_EQ(host::scriptFinish(), host::kExitExpectFailed);
  EXPECT_NE(std::string(host::machine()->script.failureText).find("line 3"), std::string::npos);

  newMachine();
  start("key a\nexpect-exit 0\n");
  EXPECT_EQ(bios::waitKey(), 0x1E61);
  EXPECT_EQ(host::scriptCheckExit(0), 0);
  EXPECT_EQ(host::scriptFinish(), 0);
}

TEST_F(Executor, TheSameScriptGivesTheSameFilesByteForByte) {
  const std::string script =
      "type \"Hello\"\nclick 320 240\nmove 400 300\nshot s.png\ntextdump s.txt\nkey Esc\n";
  std::string first[2], second[2];
  for (int run = 0; run < 2; ++run) {
    std::string out = dir_ + "/run" + std::to_string(run);
    std::filesystem::create_directory(out);
    newMachine();
    start(script, out);
    probe::runEcho();
    (run ? second : first)[0] = read(out + "/s.png");
    (run ? second : first)[1] = read(out + "/s.txt");
  }
  ASSERT_GT(first[0].size(), 8u);
  EXPECT_EQ(first[0].substr(1, 3), "PNG");
  EXPECT_EQ(first[0], second[0]);
  EXPECT_EQ(first[1], second[1]);
  EXPECT_NE(first[1].find("key 006F shift 0"), std::string::npos) << first[1];  // the 'o' of Hello
  EXPECT_NE(first[1].find("down 320 240"), std::string::npos) << first[1];
}

TEST_F(Executor, ExpectTextAndBeepsPassWhenTheyHold) {
  start("key a\nexpect-text 1 \"ikprobe echo\"\nbeeps 0\nkey Esc\n");
  probe::runEcho();
  EXPECT_EQ(host::machine()->script.failure, 0);
  EXPECT_EQ(host::scriptFinish(), 0);
}

// ikprobe in a child process, on this machine; returns its exit status.
int runProbe(int machineFd, const char* mode) {
  std::string program = std::string(IK_PROGRAM_DIR) + "/ikprobe";
  setenv(host::kMachineFdVariable, std::to_string(machineFd).c_str(), 1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char* argv[] = {program.data(), const_cast<char*>(mode), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST_F(Executor, FailingStepsAndTheWatchdogEndTheProgram) {
  struct Case {
    const char* script;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {"key a\n", host::kExitWatchdog, "watchdog: the script has ended after line 1 and the program kept polling"},
      {"key a\nexpect-exit 0\n", host::kExitWatchdog, "watchdog: line 2: the program did not end (expect-exit 0)"},
      {"key a\nexpect-text 1 \"nothing like it\"\nkey Esc\n", host::kExitExpectFailed,
       "line 2: expected row 1 to contain \"nothing like it\""},
      {"beeps 3\n", host::kExitExpectFailed, "line 1: expected 3 beeps, there were 0"},
      {"shot /nonexistent/folder/s.png\n", host::kExitScriptError, "line 1: cannot write /nonexistent/folder/s.png"},
  };
  for (const Case& c : cases) {
    newMachine();
    start(c.script);
    int status = runProbe(fd_, "echo");
    ASSERT_TRUE(WIFEXITED(status)) << c.script;
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.script;
    EXPECT_EQ(host::machine()->script.failure, c.exitCode) << c.script;
    EXPECT_NE(std::string(host::machine()->script.failureText).find(c.message), std::string::npos)
        << host::machine()->script.failureText;
    EXPECT_EQ(host::scriptCheckExit(WEXITSTATUS(status)), c.exitCode);
  }
}

}  // namespace
