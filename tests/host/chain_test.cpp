// The launcher chain of the machine host, end to end: the host runs ikprobe, which sets the launcher's
// texts and exits, and the test reads what each program of the chain printed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/exit_codes.h"
#include "tests/host/host_process.h"

namespace {

using hosttest::Result;
using hosttest::TempFolder;
namespace fs = std::filesystem;

class ChainTest : public testing::Test {
 protected:
  void SetUp() override { hosttest::writeFile(work_.path / "empty.txt", ""); }

  // inkstead --headless --script empty.txt --program PROGRAM [options] -- ARGS, in the work folder.
  Result runHost(std::vector<std::string> probeArguments, std::string program = "ikprobe",
                 std::vector<std::string> options = {}, std::string hostProgram = "") {
    std::vector<std::string> args{"--headless", "--script", "empty.txt", "--program", program};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("--");
    args.insert(args.end(), probeArguments.begin(), probeArguments.end());
    hosttest::Run run = hosttest::host(work_.path, args);
    if (!hostProgram.empty()) run.program = hostProgram;
    return run();
  }

  // A program folder of the test's own: the host, ikprobe and small shell programs beside them.
  fs::path ownProgramFolder(const std::vector<std::pair<std::string, std::string>>& shellPrograms) {
    fs::path bin = work_.path / "bin";
    fs::create_directory(bin);
    for (const char* name : {"inkstead", "ikprobe"}) {
      std::error_code ec;
      fs::create_hard_link(fs::path(hosttest::programDir()) / name, bin / name, ec);
      if (ec) fs::copy_file(fs::path(hosttest::programDir()) / name, bin / name);
    }
    for (const auto& [name, body] : shellPrograms) {
      hosttest::writeFile(bin / name, "#!/bin/sh\n" + body + "\n");
      chmod((bin / name).c_str(), 0755);
    }
    return bin;
  }

  TempFolder work_;
};

// Lines of `text` that start with `prefix`, in order.
std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (line.starts_with(prefix)) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

TEST_F(ChainTest, HandOffRunsTheProgramWithItsTailThenRestartsTheFirst) {
  Result r = runHost({"launch", "--tail", "args one \"two words\"", "--restart", "@T:\\RESUME.R$$", "--program",
                      "P:\\IKPROBE"});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.code, 0) << r.err;
  // The hand-off: ikprobe launch; the program of function 5 with the tail split; the first program again
  // with the restart text, which is no longer kept once it has been handed over.
  EXPECT_EQ(linesStarting(r.out, "arg "),
            (std::vector<std::string>{"arg 0: P:\\IKPROBE", "arg 1: args", "arg 2: one", "arg 3: two words",
                                      "arg 0: P:\\IKPROBE", "arg 1: @T:\\RESUME.R$$"}));
  EXPECT_EQ(linesStarting(r.out, "restart text:"),
            (std::vector<std::string>{"restart text: @T:\\RESUME.R$$", "restart text: "}));
  // The launcher record: the start folder is the root of C:.
  EXPECT_EQ(linesStarting(r.out, "launcher folder:")[0], "launcher folder:  drive: 2");
}

TEST_F(ChainTest, SecondProgramReadsTheKeptRestartText) {
  Result r = runHost({"launch", "--restart", "@T:\\RESUME.R$$", "--program", "p:/ikprobe", "--tail", "restart-text"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(linesStarting(r.out, "restart text:"),
            (std::vector<std::string>{"restart text: @T:\\RESUME.R$$", "restart text: @T:\\RESUME.R$$",
                                      "restart text: "}));
}

TEST_F(ChainTest, LauncherRecordNamesTheStartFolderOnItsDrive) {
  fs::create_directories(work_.path / "docs" / "sub");
  hosttest::writeFile(work_.path / "docs" / "sub" / "empty.txt", "");
  hosttest::Run run = hosttest::host(work_.path / "docs" / "sub",
                                     {"--headless", "--script", "empty.txt", "--program", "ikprobe", "--drive",
                                      "D=" + work_.path.string(), "--drive", "C=/", "--", "restart-text"});
  Result r = run();
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("launcher folder: DOCS\\SUB drive: 3\n"), std::string::npos) << r.out;

  // Started in the program folder, which is P: as well as C:, the record still names C:.
  hosttest::writeFile(work_.path / "empty.txt", "");
  fs::path bin = ownProgramFolder({});
  hosttest::writeFile(bin / "empty.txt", "");
  hosttest::Run inBin = hosttest::host(bin, {"--headless", "--script", "empty.txt", "--program", "ikprobe", "--",
                                             "restart-text"});
  inBin.program = (bin / "inkstead").string();
  r = inBin();
  EXPECT_NE(r.out.find("launcher folder:  drive: 2\n"), std::string::npos) << r.out;
}

TEST_F(ChainTest, ProgramsOutsideTheProgramFolderAreRefused) {
  // An executable in the start folder (C:): running it would leave a mark.
  hosttest::writeFile(work_.path / "OTHER", "#!/bin/sh\ntouch ran-other\n");
  chmod((work_.path / "OTHER").c_str(), 0755);
  const char* refused[] = {"C:\\OTHER", "P:\\MISSING", "P:\\..\\BIN\\IKPROBE", "P:\\", "Q:\\IKPROBE"};
  for (const char* program : refused) {
    Result r = runHost({"launch", "--program", program, "--tail", "args", "--restart", "@RESUME"});
    EXPECT_EQ(r.code, 0) << program << ": " << r.err;
    EXPECT_NE(r.err.find("refused to run"), std::string::npos) << program << ": " << r.err;
    // The user is not thrown out: the first program starts again with its restart text.
    EXPECT_EQ(linesStarting(r.out, "arg 1:"), (std::vector<std::string>{"arg 1: @RESUME"})) << program;
  }
  EXPECT_FALSE(fs::exists(work_.path / "ran-other"));
}

TEST_F(ChainTest, ExitCodesOtherThanHandOffEndTheSession) {
  EXPECT_EQ(runHost({"launch", "--exit", "7", "--program", "P:\\IKPROBE"}).code, 7);
  // 128 with nothing to run and nothing to restart with: the session ends.
  EXPECT_EQ(runHost({"launch"}).code, 128);
  // 128 with only a restart text: the first program starts again.
  Result r = runHost({"launch", "--restart", "@AGAIN"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(linesStarting(r.out, "arg 1:"), (std::vector<std::string>{"arg 1: @AGAIN"}));
}

// A first program ended by a signal ends the chain, and the session folder stays when it holds what the
// program left there. The program of a hand-off so ended does not end it: the first program is restarted
// with its restart text and learns from function 7 that the program was killed (2) or never ran (1).
TEST_F(ChainTest, ProgramKilledBySignal) {
  fs::path bin = ownProgramFolder({{"CRASH", "echo work > \"$IK_DRIVE_T/WORK.TMP\"\nkill -KILL $$"}});
  const std::string host = (bin / "inkstead").string();
  Result r = runHost({}, "CRASH", {}, host);
  EXPECT_EQ(r.code, host::kExitProgramKilled) << r.err;
  EXPECT_NE(r.err.find("ended by signal 9"), std::string::npos) << r.err;
  const std::string kept = "the session's temporary folder ";
  ASSERT_NE(r.err.find(kept), std::string::npos) << r.err;
  std::string folder = r.err.substr(r.err.find(kept) + kept.size());
  folder = folder.substr(0, folder.find(' '));
  EXPECT_EQ(hosttest::readFile(fs::path(folder) / "WORK.TMP"), "work\n");
  fs::remove_all(folder);

  struct Case { const char* program; const char* end; };
  for (const Case& c : {Case{"P:\\CRASH", "handoff end: 2"}, Case{"P:\\MISSING", "handoff end: 1"},
                        Case{"P:\\IKPROBE", "handoff end: 0"}}) {
    r = runHost({"launch", "--program", c.program, "--tail", "args", "--restart", "@R"}, "ikprobe", {}, host);
    EXPECT_EQ(r.code, 0) << c.program << ": " << r.err;
    EXPECT_NE(r.out.find("arg 1: @R"), std::string::npos) << c.program << ": " << r.out;
    const std::vector<std::string> ends = linesStarting(r.out, "handoff end:");
    ASSERT_FALSE(ends.empty()) << c.program;
    EXPECT_EQ(ends.back(), c.end) << c.program;
    EXPECT_EQ(r.err.find(kept), std::string::npos) << c.program << ": " << r.err;
  }
}

TEST_F(ChainTest, ChildEnvironmentMapsTheDrivesAndRemovesTheSessionFolder) {
  fs::path bin = ownProgramFolder({{"ENV", "echo \"C=$IK_DRIVE_C P=$IK_DRIVE_P T=$IK_DRIVE_T TMP=$TMP\"\n"
                                           "test -n \"$IK_MACHINE_FD\" && test -d \"$IK_DRIVE_T\""}});
  hosttest::Run run = hosttest::host(work_.path, {"--headless", "--script", "empty.txt", "--program", "ENV"});
  run.program = (bin / "inkstead").string();
  run.environment = {"IK_DRIVE_C=/nowhere", "TMP=/elsewhere"};
  Result r = run();
  EXPECT_EQ(r.code, 0) << r.err;
  std::string expected = "C=" + fs::canonical(work_.path).string() + " P=" + fs::canonical(bin).string() + " T=";
  EXPECT_TRUE(r.out.starts_with(expected)) << r.out;
  EXPECT_NE(r.out.find(" TMP=T:\\\n"), std::string::npos) << r.out;
  std::string temp = r.out.substr(r.out.find(" T=") + 3);
  temp = temp.substr(0, temp.find(' '));
  EXPECT_FALSE(temp.empty());
  EXPECT_FALSE(fs::exists(temp)) << temp;
}

TEST_F(ChainTest, ProgramThatStopsPollingIsEndedByTheTimeout) {
  fs::path bin = ownProgramFolder({{"SLEEPER", "exec sleep 30"}});
  Result r = runHost({}, "SLEEPER", {"--timeout", "1"}, (bin / "inkstead").string());
  EXPECT_EQ(r.code, host::kExitWatchdog) << r.err;
  EXPECT_LT(r.seconds, 10);
  EXPECT_NE(r.err.find("stopped polling"), std::string::npos) << r.err;
}

}  // namespace
