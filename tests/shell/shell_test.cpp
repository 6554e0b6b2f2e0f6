// The programs as a person runs them from a Linux shell: started in one folder (drive C:) with host paths
// to folders no drive holds, names that do not fit DOS, the tools' own command-line checks, and no
// terminal at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/host/host_process.h"
#include "tests/mfconv/mfconv_support.h"

namespace {

namespace fs = std::filesystem;
using hosttest::readFile;
using hosttest::writeFile;

struct Row {
  const char* program;
  std::vector<std::string> arguments;
  int code;           // -1: any code but 0
  std::string shown;  // in what the program printed (standard output and error)
  fs::path made;      // a file the row makes; empty for none
};

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"start", "away", "other", "tmp"}) fs::create_directories(root_.path / folder);
    const mfconv_test::Bytes drawing = mfconv_test::CgmWriter().begin(0, 0, 1000, 1000, true).end().bytes();
    writeFile(away("draw.cgm"), std::string(drawing.begin(), drawing.end()));
    writeFile(away("small.cfg"), "IMAGEWIDTH 200; IMAGELENGTH 200;");
    description_ = std::string(IK_SOURCE_DIR) + "/tests/fixtures/documents/newsletter.txt";
    ASSERT_EQ(run({"ikdoc", {"build", description_, away("NEWS.IKD")}, 0, "", {}}).code, 0);
  }

  fs::path away(const std::string& name) const { return root_.path / "away" / name; }
  fs::path other(const std::string& name) const { return root_.path / "other" / name; }

  // The program of the build, run in the start folder with nothing on standard input; T: is a folder
  // of the test's own, so that no drive holds "away" or "other".
  hosttest::Result run(const Row& row) {
    hosttest::Run run;
    run.program = hosttest::programDir() + "/" + row.program;
    run.arguments = row.arguments;
    run.folder = root_.path / "start";
    run.environment = {"TMPDIR=" + (root_.path / "tmp").string()};
    run.input = "/dev/null";
    run.limitSeconds = 30;
    return run();
  }

  void runTable(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      const std::string label = std::string(row.program) + " " + (row.arguments.empty() ? "" : row.arguments[0]) +
                                " " + (row.arguments.size() > 1 ? row.arguments.back() : "");
      const hosttest::Result result = run(row);
      ASSERT_TRUE(result.exited) << label;
      if (row.code < 0) {
        EXPECT_NE(result.code, 0) << label << "\n" << result.out << result.err;
      } else {
        EXPECT_EQ(result.code, row.code) << label << "\n" << result.out << result.err;
      }
      EXPECT_NE((result.out + result.err).find(row.shown), std::string::npos) << label << "\n" << result.out << result.err;
      if (!row.made.empty()) {
        EXPECT_TRUE(fs::is_regular_file(row.made)) << label << ": " << row.made;
      }
    }
  }

  // Every file of the two outside folders with its bytes.
  std::map<fs::path, std::string> outsideFiles() const {
    std::map<fs::path, std::string> files;
    for (const char* folder : {"away", "other"})
      for (const auto& entry : fs::directory_iterator(root_.path / folder)) files[entry.path()] = readFile(entry.path());
    return files;
  }

  hosttest::TempFolder root_;
  std::string description_;
};

TEST_F(Shell, HostPathsOutsideTheStartFolderAsInputAndOutput) {
  runTable({
      {"ikjob", {"build", "--out", away("JOB.T$$"), "--driver", "POSTSCRP.PRD", "--port", "4", "--file",
                 away("news.ps"), away("NEWS.IKD")}, 0, "", away("JOB.T$$")},
      {"IK.PRT", {away("JOB.T$$")}, 0, "", away("NEWS.PS")},
      {"psbureau", {away("NEWS.PS"), other("bureau.ps")}, 0, "PASS 1", other("BUREAU.PS")},
      // Two arguments, the first an absolute configuration path: the switch, and the output beside the source.
      {"mfconv", {away("small.cfg"), away("draw.cgm")}, 0, "Strips In TIFF File", away("DRAW.TIF")},
      {"mfconv", {"/" + away("small.cfg").string(), away("draw.cgm"), other("drawn.tif")}, 0, "", other("DRAWN.TIF")},
  });
  EXPECT_EQ(readFile(away("NEWS.PS")).rfind("\x04%!", 0), 0u);
  EXPECT_FALSE(fs::exists(away("JOB.T$$"))) << "a job file is deleted once it has printed";
}

TEST_F(Shell, NamesThatDoNotFitDosAreRefusedByNameAndNothingChanges) {
  writeFile(other("NEWSLETT.PS"), "an earlier output");
  writeFile(away("F_HALFPA.TIF"), "an earlier picture");
  writeFile(away("LONG32.M24"), "an earlier print file");
  writeFile(away("NEWSLETT.IKD"), "an earlier document");
  writeFile(away("newsletter-final.ps"), "\x04%!PS\n\x04%page\n");
  writeFile(away("PRINTJOB.T$$"), "an earlier job");
  const std::map<fs::path, std::string> before = outsideFiles();
  const std::vector<std::string> job = {"build", "--driver", "POSTSCRP.PRD", "--port", "4", "--out"};
  auto withJob = [&](std::vector<std::string> rest) {
    std::vector<std::string> args = job;
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
  };
  runTable({
      {"psbureau", {away("newsletter-final.ps"), other("newsletter-final.ps")}, -1, "\"" + away("newsletter-final.ps").string() + "\": the name does not fit DOS", {}},
      {"mfconv", {away("small.cfg"), away("draw.cgm"), away("F_HALFPAGE.TIF")}, -1, "F_HALFPAGE.TIF\": the name does not fit DOS", {}},
      {"ikdoc", {"build", description_, away("newsletter-final.ikd")}, -1, "newsletter-final.ikd\": the name does not fit DOS", {}},
      {"ikjob", withJob({away("J.T$$"), "--file", away("LONG32.M24H"), away("NEWS.IKD")}), -1, "LONG32.M24H\": the name does not fit DOS", {}},
      {"ikjob", withJob({away("printjob-final.t$$"), away("NEWS.IKD")}), -1, "printjob-final.t$$\": the name does not fit DOS", {}},
      {"IK.PRT", {away("printjob-final.t$$")}, -1, "", {}},
  });
  EXPECT_EQ(outsideFiles(), before);
}

TEST_F(Shell, ToolsNameTheValueTheyRefuse) {
  const std::string news = away("NEWS.IKD").string();
  auto job = [&](std::vector<std::string> options) {
    std::vector<std::string> args = {"build", "--out", away("JOB.T$$"), "--driver", "POSTSCRP.PRD", "--file",
                                     away("NEWS.PS")};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(news);
    return args;
  };
  fs::copy_file(away("NEWS.IKD"), other("NEWS.IKD"));
  fs::copy_file(away("NEWS.IKD"), root_.path / "tmp" / "NEWS.IKD");
  runTable({
      {"ikjob", job({"--port", "99"}), 2, "--port 99: a port is 0 to 11", {}},
      {"ikjob", job({"--port", "4", "--copies", "300"}), 2, "--copies 300: the number of copies is 0 to 255", {}},
      // A document in a second outside folder: the print manager maps only the job file's folder.
      {"ikjob", {"build", "--out", away("J2.T$$"), "--driver", "POSTSCRP.PRD", "--port", "4", other("NEWS.IKD")}, 2,
       "the print manager could not reach it", {}},
      // A document in the temporary folder (T: of this run): the print manager's T: is another folder.
      {"ikjob", job({"--port", "4", (root_.path / "tmp" / "NEWS.IKD").string()}), 2,
       "the print manager could not reach it", {}},
      {"ikjob", job({"--port", "4", "--pages", "1-40"}), 2, "--pages 1-40: \"" + news + "\" has 2 pages", {}},
      {"ikjob", job({"--port", "4", "--pages", "x"}), 2, "--pages x: give a page number", {}},
      {"ikjob", {"dump", news}, 1, "is neither a job file nor a resume record", {}},
      {"ikjob", job({"--port", "4", "--keep"}), 0, "", away("JOB.T$$")},
      {"ikjob", {"dump", away("JOB.T$$")}, 0, "pages 2: 1 2", {}},  // no --pages: every page
      {"ikjob", {"--help"}, 0, "usage: ikjob build", {}},
      {"ikdoc", {"--help"}, 0, "usage: ikdoc build", {}},
      {"inkstead", {"--help"}, 0, "usage: inkstead", {}},
  });
}

TEST_F(Shell, TextScreenProgramsWithNoTerminalSaySoAndEnd) {
  for (const char* program : {"glyphset", "mfshell"}) {
    const hosttest::Result result = run({program, {}, 0, "", {}});
    ASSERT_TRUE(result.exited) << program << " is still running";
    EXPECT_EQ(result.code, 1) << program;
    EXPECT_EQ(result.err, std::string(program) + ": standard input and output are not a terminal\n") << program;
  }
}

}  // namespace
