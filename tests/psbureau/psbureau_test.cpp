// psbureau as a program: print files made here with the print manager's framing (byte 4 at the very
// start, the prolog closed by the second byte 4, then the pages), the messages and exit codes, what is
// left on disk after a failure, and Ghostscript as the judge of the rewritten file.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/host_process.h"

namespace {

namespace fs = std::filesystem;
using hosttest::readFile;
using hosttest::writeFile;

struct Outcome {
  int code = -1;
  std::string out;
};

// Runs psbureau in `folder` (drive C:) with `argv0` as its own path and `arguments` after it.
Outcome runBureau(const fs::path& folder, std::vector<std::string> arguments, std::string argv0 = "",
                  std::vector<std::string> extraEnvironment = {}) {
  const std::string program = hosttest::programDir() + "/psbureau";
  if (argv0.empty()) argv0 = program;
  std::vector<std::string> args{argv0};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = extraEnvironment;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const fs::path stdoutFile = folder.parent_path() / (folder.filename().string() + ".out");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  Outcome outcome;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  outcome.out = readFile(stdoutFile);
  fs::remove(stdoutFile);
  return outcome;
}

const std::string kShippedIni = readFile(hosttest::programDir() + "/PSBUREAU.INI");
const std::string kPass0 = "psbureau: PASS 0 - Copying INI file\n";
const std::string kPass1 = "psbureau: PASS 1 - Copying body of input file\n";
const std::string kAborted = "psbureau: convert aborted\n";

// A print file as the PostScript back end frames it.
std::string printFile(const std::string& pages) {
  return "\x04" + readFile(std::string(IK_SOURCE_DIR) + "/data/prolog/POSTSCRP.INI") +
         "IkDict begin ikPCFonts end\r\n\x04" + pages;
}

const std::string kPage =
    "PSp\r\n"
    "12240 15840 12240 15840 0 initKardo\r\n"
    "1  0 1 0 1440 1440 2880 2880 rect\r\n"
    "0 <FFFFFFFFFFFFFFFF> 1 0 4320 4320 5760 7200 ellipse\r\n"
    "/#copies 1 def\r\nshowpage\r\n"
    "PSe\r\n";

class Bureau : public ::testing::Test {
 protected:
  fs::path dir() { return work_.path; }
  hosttest::TempFolder work_;
};

TEST_F(Bureau, ShippedPrologHoldsNoJobBoundary) {
  ASSERT_FALSE(kShippedIni.empty());
  EXPECT_EQ(kShippedIni.find('\x04'), std::string::npos);
  EXPECT_EQ(kShippedIni.find("startjob"), std::string::npos);
  EXPECT_NE(kShippedIni.find("/initKardo"), std::string::npos);
  EXPECT_NE(kShippedIni.find("ikPCFonts end"), std::string::npos);
}

// The shipped prolog in front of the pages; the head up to the second byte 4 is gone.
TEST_F(Bureau, HeadIsReplacedByTheShippedProlog) {
  struct Case {
    const char* name;
    std::string input, tail;
  };
  const std::string fullBlock(61440, 'x');
  const Case cases[] = {
      {"only the mark between the bytes", "\x04%!\x04%page\n", "%page\n"},
      {"prolog between the bytes", "\x04%!PS head\n\x04 tail", " tail"},
      {"nothing after the second", "\x04%!PS\x04", ""},
      {"tail of one full block", std::string("\x04%!\x04") + fullBlock, fullBlock},
      {"tail longer than a block", std::string("\x04%!\x04") + fullBlock + "end", fullBlock + "end"},
  };
  for (const Case& c : cases) {
    writeFile(dir() / "IN.PS", c.input);
    const Outcome run = runBureau(dir(), {"in.ps", "out.ps"});
    EXPECT_EQ(run.code, 0) << c.name << run.out;
    EXPECT_EQ(run.out, kPass0 + kPass1) << c.name;
    EXPECT_TRUE(readFile(dir() / "OUT.PS") == kShippedIni + c.tail) << c.name;
    EXPECT_EQ(readFile(dir() / "IN.PS"), c.input) << c.name;
  }
}

TEST_F(Bureau, GhostscriptDrawsTheRewrittenPages) {
  writeFile(dir() / "JOB.PS", printFile(kPage));
  ASSERT_EQ(runBureau(dir(), {"job.ps", "bureau.ps"}).code, 0);
  const std::string bureau = readFile(dir() / "BUREAU.PS");
  EXPECT_EQ(bureau.find('\x04'), std::string::npos);
  EXPECT_TRUE(bureau.ends_with(kPage));

  hosttest::Run gs;
  gs.program = "/usr/bin/gs";
  gs.arguments = {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", "BUREAU.PS"};
  gs.folder = dir();
  const hosttest::Result drawn = gs();
  ASSERT_TRUE(drawn.exited);
  EXPECT_EQ(drawn.code, 0) << drawn.err;
  // The box from 1 to 2 inches and the ellipse from 3 to 4 by 3 to 5 inches, y measured from the top of
  // a Letter page: 72..288 points across, 792 - 360 .. 792 - 72 down.
  EXPECT_NE(drawn.err.find("%%BoundingBox: 71 431 289 721"), std::string::npos) << drawn.err;

  gs.arguments = {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", "BUREAU.PS"};
  EXPECT_EQ(gs().code, 0);
}

TEST_F(Bureau, FailuresLeaveNoOutputOfTheirOwn) {
  fs::create_directory(dir() / "KIT");
  writeFile(dir() / "KIT" / "PSBUREAU.INI", "%ini\n");
  writeFile(dir() / "ONE.PS", "\x04%! only one job byte");
  writeFile(dir() / "LETTER.TXT", "Dear reader,\n\x04\x04");
  writeFile(dir() / "GOOD.PS", "good earlier output");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string argv0;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"one byte 4 only", {"one.ps", "new.ps"}, "", 8,
       kPass0 + kPass1 + "psbureau: \"one.ps\" is not an IK PostScript output file\n"},
      {"input missing", {"none.ps", "new.ps"}, "", 3, "psbureau: unable to open file \"none.ps\"\n"},
      {"not PostScript", {"letter.txt", "new.ps"}, "", 8,
       "psbureau: \"letter.txt\" is not a PostScript file (it does not start with %!)\n"},
      {"not PostScript, over an earlier output", {"letter.txt", "good.ps"}, "", 8,
       "psbureau: \"letter.txt\" is not a PostScript file (it does not start with %!)\n"},
      {"output in a missing folder", {"one.ps", "nodir/new.ps"}, "", 4,
       "psbureau: \"nodir/new.ps\": its folder does not exist\n"},
      {"output is a folder", {"one.ps", "KIT"}, "", 4, "psbureau: \"KIT\": a folder, not a file\n"},
      {"prolog missing", {"one.ps", "new.ps"}, "C:\\NOKIT\\PSBUREAU", 5,
       "psbureau: unable to open file \"C:\\NOKIT\\PSBUREAU.INI\"\n"},
      {"earlier output kept", {"one.ps", "good.ps"}, "C:\\KIT\\PSBUREAU", 8,
       kPass0 + kPass1 + "psbureau: \"one.ps\" is not an IK PostScript output file\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = runBureau(dir(), c.arguments, c.argv0);
    EXPECT_EQ(run.code, c.code) << c.name;
    EXPECT_EQ(run.out, c.message + kAborted) << c.name;
    EXPECT_FALSE(fs::exists(dir() / "NEW.PS")) << c.name;
    EXPECT_EQ(readFile(dir() / "GOOD.PS"), "good earlier output") << c.name;
    EXPECT_EQ(readFile(dir() / "ONE.PS"), "\x04%! only one job byte") << c.name;
    for (const auto& entry : fs::directory_iterator(dir()))
      EXPECT_NE(entry.path().extension(), ".$$$") << c.name << ": " << entry.path();
  }
}

TEST_F(Bureau, PrologOfTheLaunchFolderAndTheInputAsItsOwnOutput) {
  fs::create_directory(dir() / "KIT");
  writeFile(dir() / "KIT" / "PSBUREAU.INI", "");
  writeFile(dir() / "SAME.PS", "\x04%!head\x04pages");
  const Outcome run = runBureau(dir(), {"same.ps", "same.ps"}, "C:\\KIT\\PSBUREAU");
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_EQ(readFile(dir() / "SAME.PS"), "pages");
}

TEST_F(Bureau, UsageAndLaunchFolder) {
  const std::string usage =
      "psbureau Version .2 -- Jan 11 1990\n"
      "usage: psbureau <infile> <outfile>\n\n"
      "Makes an Inkstead PostScript output file suitable to be printed\n"
      "through a service bureau or on a Macintosh.\n";
  Outcome run = runBureau(dir(), {});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, usage + kAborted);
  run = runBureau(dir(), {"only.ps"});
  EXPECT_EQ(run.code, 1);

  // The program folder outside every drive: no launch folder.
  run = runBureau(dir(), {"a.ps", "b.ps"}, "psbureau", {"IK_DRIVE_P=" + dir().string(), "TMPDIR=" + dir().string()});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.out, "psbureau: unable to find launch directory\n" + kAborted);
}

}  // namespace
