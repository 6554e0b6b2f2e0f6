// The hand-offs through the real machine: IK.LYT prints a document through IK.PRT and comes back with
// "@" and its resume record on the same page with the same modified state; the outputs are judged by
// outside tools. Hostile resume records are refused and delete nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "print/job/job_file.h"
#include "tests/editor_shell/lyt_session.h"

namespace {

namespace fs = std::filesystem;
using lyt::Session;
using lyt::kExit;

// A session with T: in a folder of the test's.
struct HandoffSession : Session {
  HandoffSession() {
    fs::create_directory(work.path / "tmp");
    hostOptions = {"--drive", "T=" + (work.path / "tmp").string()};
  }
  void document(const std::string& driver) {
    ASSERT_EQ(build("document current-page=2 driver=" + driver +
                    "\npage\n  frame 1 box=1440,1440,10799,14399\npage\n  frame 2 box=1440,1440,10799,14399\n"
                    "story 1 frames=1,2\n  paragraph \"Inkstead round trip.\"\n"),
              0);
  }
  std::vector<std::string> temporaryFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work.path / "tmp")) names.push_back(entry.path().filename());
    return names;
  }
};

std::string command(const std::string& line) {
  std::FILE* pipe = popen((line + " 2>&1").c_str(), "r");
  std::string out;
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string deleteName() {
  std::string keys;
  for (int i = 0; i < 12; ++i) keys += "key Del\n";
  return keys;
}

// Shift+F5: the port moved by `portKeys` from the one IK.INI keeps, the page list typed when given, OK,
// `output` named in the Print to File selector; the editor hands off (128) and IK.PRT runs.
std::string printTo(const std::string& output, const std::string& portKeys = "", const std::string& pages = "") {
  std::string keys = "key Shift+F5\nidle 3\ntextdump dialog.txt\n" + portKeys;
  if (!pages.empty()) keys += "key Tab\nkey Tab\nkey Tab\ntype \"" + pages + "\"\n";
  return keys + "key Enter\nidle 5\ntextdump selector.txt\n" + deleteName() + "type \"" + output +
         "\"\nkey Enter\nexpect-exit 128\n";
}

// The text-art tool (the last toolbox cell); IK.QVP makes an image, and its Exit saves it as LOGO.IKI.
const std::string kMakeTextArt =
    "click 524 35\nexpect-exit 128\n"
    "idle 5\nalt\nidle 1\nkey e\nkey o\nidle 2\nalt\nidle 1\nkey e\nkey p\nidle 2\n"
    "alt\nidle 1\nkey f\nkey x\nidle 2\nkey Enter\nidle 2\ntype \"LOGO        \"\nkey Enter\nexpect-exit 0\n";

// Exit answered Yes: the Save Changes question dumped to question.txt; an untitled document is then
// named `name` in the Save As selector.
std::string exitSaving(const std::string& name = "") {
  std::string keys = kExit + "idle 3\ntextdump question.txt\nkey Enter\n";
  if (!name.empty()) keys += "idle 5\n" + deleteName() + "type \"" + name + "\"\nkey Enter\n";
  return keys + "expect-exit 0\n";
}

// Four pages, each with a frame of its own story, and a left header defined for Insert Header or Footer.
const std::string kFourPages =
    "header-field left text=\"Club news\"\n"
    "page\n  frame 1 box=1440,1440,10799,14399\npage\n  frame 2 box=1440,1440,10799,14399\n"
    "page\n  frame 3 box=1440,1440,10799,14399\npage\n  frame 4 box=1440,1440,10799,14399\n"
    "story 1 frames=1\n  paragraph \"First page.\"\nstory 2 frames=2\n  paragraph \"Second page.\"\n"
    "story 3 frames=3\n  paragraph \"Third page.\"\nstory 4 frames=4\n  paragraph \"Fourth page.\"\n";

TEST(Handoff, PrintToAFileThroughThePrintManagerAndBack) {
  struct Case {
    const char* driver;
    const char* portKeys;  // from the IK.INI port, 4 (a print file)
    const char* output;
    bool modify;           // the document is changed before printing
  } cases[] = {
      {"POSTSCRP.PRD", "", "OUT.PS", false},
      {"HPLASER.PRD", "", "OUT.PCL", true},
      {"FAX.PRD", "key Down\n", "OUT.DCX", false},
  };
  for (const Case& c : cases) {
    HandoffSession s;
    s.document(c.driver);
    std::string script = c.modify ? "key F3\nidle 2\nkey F4\nidle 2\n" : "";
    script += printTo(c.output, c.portKeys) + "expect-exit 0\nidle 5\ntextdump back.txt\n" + kExit;
    script += c.modify ? "idle 3\ntextdump question.txt\nkey Tab\nkey Enter\nexpect-exit 0\n" : "expect-exit 0\n";
    const auto r = s.run(script, {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.driver << ": " << r.err;
    EXPECT_NE(s.text("dialog.txt").find("Print: "), std::string::npos) << s.text("dialog.txt");
    EXPECT_NE(s.text("selector.txt").find("Print to File"), std::string::npos) << s.text("selector.txt");
    const std::string back = s.text("back.txt");
    EXPECT_NE(back.find("DOC.IKD"), std::string::npos) << c.driver << ":\n" << back;
    EXPECT_NE(back.find("Page  2"), std::string::npos) << c.driver << ":\n" << back;
    if (c.modify) {
      EXPECT_NE(s.text("question.txt").find("Save Changes"), std::string::npos) << c.driver;
    }
    EXPECT_TRUE(s.temporaryFiles().empty()) << c.driver << ": " << s.temporaryFiles().front();
    // Every port offers the document folder, never the program folder the editor runs from.
    const fs::path outputPath = s.work.path / c.output;
    const std::string output = hosttest::readFile(outputPath);
    ASSERT_FALSE(output.empty()) << c.driver;
    if (std::string(c.driver) == "POSTSCRP.PRD") {
      const std::string text = command("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- '" +
                                       outputPath.string() + "'");
      EXPECT_NE(text.find("Inkstead round trip."), std::string::npos) << text;
    } else if (std::string(c.driver) == "HPLASER.PRD") {
      EXPECT_EQ(output.substr(0, 2), "\x1b" "E");
    } else {
      EXPECT_EQ(output.substr(0, 4), std::string("\xB1\x68\xDE\x3A", 4));
      const std::string pages = command("identify -format '%wx%h\\n' 'dcx:" + outputPath.string() + "'");
      EXPECT_NE(pages.find('x'), std::string::npos) << pages;
    }
    // The port chosen is kept in IK.INI.
    const std::string ini = hosttest::readFile(s.program / "IK.INI");
    EXPECT_EQ(static_cast<unsigned char>(ini[458]), c.portKeys[0] == 0 ? 4 : 5) << c.driver;
  }
}

// The print command's refusals: a copy count that does not fit 1..255 keeps the dialog open, a page
// list naming a page not there and a missing print program end it; nothing is handed off or left in T:.
TEST(Handoff, PrintRefusals) {
  struct Case {
    const char* what;
    std::string keys;
    const char* shown;
    bool removeProgram;
  } cases[] = {
      {"copies -1", "key Tab\nkey Del\ntype \"-1\"\nkey Enter\nidle 3\ntextdump shown.txt\nkey Esc\nidle 3\n", "Copies: [-1",
       false},
      {"page 40", "key Tab\nkey Tab\nkey Tab\ntype \"40\"\nkey Enter\nidle 3\ntextdump shown.txt\nkey Enter\nidle 3\n",
       "The page list is empty or names pages not there.", false},
      {"no print program", "key Enter\nidle 5\n" + deleteName() + "type \"OUT.PS\"\nkey Enter\nidle 3\ntextdump shown.txt\nkey Enter\nidle 3\n",
       "The print program is not in the program folder.", true},
  };
  for (const Case& c : cases) {
    HandoffSession s;
    s.document("POSTSCRP.PRD");
    if (c.removeProgram) fs::remove(s.program / "IK.PRT");
    const auto r = s.run("key Shift+F5\nidle 3\n" + c.keys + kExit + "expect-exit 0\n", {"DOC.IKD"});
    EXPECT_EQ(r.code, 0) << c.what << ": " << r.err;
    EXPECT_NE(s.text("shown.txt").find(c.shown), std::string::npos) << c.what << ":\n" << s.text("shown.txt");
    EXPECT_TRUE(s.temporaryFiles().empty()) << c.what << ": " << s.temporaryFiles().front();
    EXPECT_FALSE(fs::exists(s.work.path / "OUT.PS")) << c.what;
  }
}

TEST(Handoff, AHostileResumeRecordIsRefusedAndDeletesNothing) {
  struct Case {
    const char* what;
    std::size_t length;
    const char* signature;
    const char* working;
  } cases[] = {
      {"short", 200, "KARDO", "T:\\WORK.$$$"},
      {"wrong signature", job::kResumeSize, "KARDA", "T:\\WORK.$$$"},
      {"working path outside T:", job::kResumeSize, "KARDO", "C:\\VICTIM.IKD"},
      {"working path below T:", job::kResumeSize, "KARDO", "T:\\SUB\\WORK.$$$"},
  };
  for (const Case& c : cases) {
    HandoffSession s;
    s.document("POSTSCRP.PRD");
    fs::copy_file(s.work.path / "DOC.IKD", s.work.path / "VICTIM.IKD");
    fs::copy_file(s.work.path / "DOC.IKD", s.work.path / "tmp" / "WORK.$$$");
    job::Bytes record = job::buildResumeImage("C:\\DOC.IKD", c.working, 1);
    job::putTextAt(record, 0, 6, c.signature);
    record.resize(c.length);
    hosttest::writeFile(s.work.path / "tmp" / "BAD.R$$", std::string(record.begin(), record.end()));
    const auto r = s.run("idle 3\ntextdump refused.txt\nkey Enter\nidle 3\ntextdump title.txt\n" + kExit + "expect-exit 0\n",
                         {"@T:\\BAD.R$$"});
    EXPECT_EQ(r.code, 0) << c.what << ": " << r.err;
    EXPECT_NE(s.text("refused.txt").find("The document cannot be read."), std::string::npos) << c.what << s.text("refused.txt");
    EXPECT_NE(s.text("title.txt").find("UNTITLED.IKD"), std::string::npos) << c.what;
    EXPECT_TRUE(fs::exists(s.work.path / "VICTIM.IKD")) << c.what;
    EXPECT_TRUE(fs::exists(s.work.path / "tmp" / "WORK.$$$")) << c.what;
    EXPECT_TRUE(fs::exists(s.work.path / "tmp" / "BAD.R$$")) << c.what;
  }
}

// The text-art tool hands off to IK.QVP through the launcher; the image made there and saved at its
// Exit comes back on the page. A record naming an object that is no picture adds the image instead.
TEST(Handoff, TextArtImageMadeInTheTextArtEditorComesBackOnThePage) {
  HandoffSession s;
  s.document("POSTSCRP.PRD");
  auto r = s.run("idle 3\n" + kMakeTextArt + "idle 5\ntextdump back.txt\nkey F10\nidle 5\n" + kExit + "expect-exit 0\n",
                 {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_TRUE(fs::exists(s.work.path / "LOGO.IKI"));
  EXPECT_NE(s.text("back.txt").find("DOC.IKD"), std::string::npos) << s.text("back.txt");
  EXPECT_TRUE(s.temporaryFiles().empty()) << s.temporaryFiles().front();
  std::string dump = s.dump();
  EXPECT_NE(dump.find("kind=10 path=\"C:\\\\LOGO.IKI\""), std::string::npos) << dump.substr(0, 400);
  EXPECT_NE(dump.find("frame 1 box="), std::string::npos);

  // A record whose object number names the page's text frame: the frame stays, the image is added.
  for (int objectIndex : {1, 99}) {
    fs::copy_file(s.work.path / "DOC.IKD", s.work.path / "tmp" / "WORK.$$$", fs::copy_options::overwrite_existing);
    job::Bytes record = job::buildResumeImage("C:\\DOC.IKD", "T:\\WORK.$$$", 2);
    job::putWord(record, job::kResumeObjectIndex, static_cast<std::uint16_t>(objectIndex));
    job::putWord(record, job::kResumeResult, 0x8000);
    job::putTextAt(record, job::kResumeImagePath, job::kPathSize, "C:\\LOGO.IKI");
    hosttest::writeFile(s.work.path / "tmp" / "BACK.R$$", std::string(record.begin(), record.end()));
    r = s.run("idle 3\n" + lyt::kSaveAndExit, {"@T:\\BACK.R$$"});
    ASSERT_EQ(r.code, 0) << objectIndex << ": " << r.err;
    dump = s.dump();
    EXPECT_EQ(lyt::count(dump, "kind=10"), objectIndex == 1 ? 2 : 3) << objectIndex;
    EXPECT_NE(dump.find("frame 1 box="), std::string::npos) << objectIndex;
    EXPECT_TRUE(s.temporaryFiles().empty()) << objectIndex;
  }
}

// Every way into a hand-off comes back to the document as it was: its name (or none), its page, its
// unsaved changes, which Exit then offers to save. The working copy of an untitled document and the one
// rewritten by a page change used to be refused on the way back ("The document cannot be read.").
TEST(Handoff, EveryWayIntoAHandOffComesBackToTheDocumentAsItWas) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string script;  // the change and the hand-off
    const char* title;
    const char* saveAs;  // the name Exit saves an untitled document under
    const char* saved;   // the saved document holds it
    const char* output;  // a PostScript print file, read by Ghostscript, or ""
    std::vector<std::pair<const char*, bool>> printed;  // texts the output holds (true) or not
  } cases[] = {
      {"untitled, printed", {}, "type \"Hello club\"\nidle 40\n" + printTo("ROAD.PS") + "expect-exit 0\n",
       "UNTITLED.IKD", "CLUB.IKD", "paragraph \"Hello club\"", "ROAD.PS", {{"Hello club", true}}},
      {"untitled, text art", {}, "type \"Hello club\"\nidle 40\n" + kMakeTextArt, "UNTITLED.IKD", "CLUB.IKD",
       "path=\"C:\\\\LOGO.IKI\"", "", {}},
      {"named, a header inserted, pages 2-3 printed", {"NEWS.IKD"},
       lyt::menu('P', 'e') + "key Enter\nidle 3\n" + printTo("PAGES.PS", "", "2-3") + "expect-exit 0\n", "NEWS.IKD",
       "", "  header box=", "PAGES.PS", {{"Second page.", true}, {"Third page.", true}, {"First page.", false}}},
  };
  for (const Case& c : cases) {
    HandoffSession s;
    ASSERT_EQ(s.build(kFourPages, "NEWS.IKD"), 0);
    const auto r = s.run("idle 5\n" + c.script + "idle 5\ntextdump back.txt\n" + exitSaving(c.saveAs), c.arguments);
    ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
    const std::string back = s.text("back.txt");
    EXPECT_EQ(back.find("cannot be read"), std::string::npos) << c.what << ":\n" << back;
    EXPECT_NE(back.find(c.title), std::string::npos) << c.what << ":\n" << back;
    EXPECT_NE(back.find("Page  1"), std::string::npos) << c.what << ":\n" << back;
    EXPECT_NE(s.text("question.txt").find("Save Changes"), std::string::npos) << c.what;
    const std::string dump = s.dump(c.saveAs[0] != 0 ? c.saveAs : c.title);
    EXPECT_NE(dump.find(c.saved), std::string::npos) << c.what << ":\n" << dump;
    EXPECT_TRUE(s.temporaryFiles().empty()) << c.what << ": " << s.temporaryFiles().front();
    if (c.output[0] == 0) continue;
    const std::string text = s.ghostscriptText(c.output).out;
    for (const auto& [printed, present] : c.printed)
      EXPECT_EQ(text.find(printed) != std::string::npos, present) << c.what << ": " << printed << " in:\n" << text;
  }
}

// Choose Printer, then print, for every ordered pair of the shipped drivers: run k goes round the seven
// drivers in steps of k (seven is prime, so the six runs take each pair once), printing to a file after
// each change (a DCX file for the fax driver) and coming back to the changed document every time.
class HandoffDriverPairs : public testing::TestWithParam<int> {};

TEST_P(HandoffDriverPairs, ChangingThePrinterThenPrintingComesBack) {
  // In the order of the Choose Printer list, with the extension of what each writes.
  constexpr std::pair<const char*, const char*> kDrivers[] = {
      {"FAX.PRD", "DCX"},      {"HPLASER.PRD", "PCL"}, {"HPLASPCL.PRD", "PCL"}, {"MATRIX24.PRD", "PRN"},
      {"MATRIX9.PRD", "PRN"}, {"POSTSCRP.PRD", "PS"}, {"ROWPRINT.PRD", "PRN"}};
  constexpr int kCount = 7;
  const int step = GetParam();
  HandoffSession s;
  s.document(kDrivers[0].first);
  std::string script = "idle 3\n";
  int port = 4;  // the shipped IK.INI's: a print file
  std::vector<fs::path> outputs;
  for (int n = 1; n <= kCount; ++n) {
    const int to = n * step % kCount;
    // The printer list, then its last resolution (HPLASER at 300 dpi, for one).
    script += lyt::menu('F', 'h') + "key Tab\nkey Tab\nkey Home\n";
    for (int i = 0; i < to; ++i) script += "key Down\n";
    script += "key Tab\nkey Tab\nkey End\nkey Enter\nidle 3\n";
    const int wanted = to == 0 ? 5 : 4;
    const std::string name = "K" + std::to_string(step) + "S" + std::to_string(n) + "." + kDrivers[to].second;
    // Every port offers the document's folder.
    outputs.push_back(s.work.path / name);
    script += printTo(name, wanted > port ? "key Down\n" : wanted < port ? "key Up\n" : "") + "expect-exit 0\n" +
              "idle 5\ntextdump back" + std::to_string(n) + ".txt\n";
    port = wanted;
  }
  const auto r = s.run(script + lyt::kSaveAndExit, {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << "steps of " << step << ": " << r.err;
  for (int n = 1; n <= kCount; ++n) {
    const std::string back = s.text("back" + std::to_string(n) + ".txt");
    const char* driver = kDrivers[n * step % kCount].first;
    EXPECT_EQ(back.find("cannot be read"), std::string::npos) << driver << ":\n" << back;
    EXPECT_NE(back.find("DOC.IKD"), std::string::npos) << driver << ":\n" << back;
    EXPECT_NE(back.find("Page  2"), std::string::npos) << driver << ":\n" << back;
    EXPECT_FALSE(hosttest::readFile(outputs[static_cast<std::size_t>(n - 1)]).empty()) << outputs[n - 1];
  }
  const std::string dump = s.dump();
  EXPECT_NE(dump.find("driver=\"FAX.PRD\""), std::string::npos) << dump.substr(0, 300);
  EXPECT_NE(dump.find("Inkstead round trip."), std::string::npos) << dump;
  EXPECT_TRUE(s.temporaryFiles().empty()) << s.temporaryFiles().front();
}

INSTANTIATE_TEST_SUITE_P(Steps, HandoffDriverPairs, testing::Range(1, 7));

// A fax document printed to a file: the print manager says that the fax driver prints only to a DCX file
// or the fax board, writes nothing, and the editor comes back. It used to end silently.
TEST(Handoff, AFaxDocumentPrintedToAFileSaysWhy) {
  HandoffSession s;
  s.document("FAX.PRD");
  const auto r = s.run("idle 3\n" + printTo("FAX.PRN") + "idle 5\ntextdump refused.txt\nkey Enter\nexpect-exit 1\n" +
                           "idle 5\ntextdump back.txt\n" + kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("refused.txt").find("FAX.PRD prints only to a DCX file or the fax board."), std::string::npos)
      << s.text("refused.txt");
  EXPECT_FALSE(fs::exists(s.work.path / "FAX.PRN"));
  EXPECT_NE(s.text("back.txt").find("DOC.IKD"), std::string::npos) << s.text("back.txt");
  EXPECT_EQ(s.text("back.txt").find("cannot be read"), std::string::npos) << s.text("back.txt");
}

// A print manager or text-art editor that a signal ends (the print manager before it reads the job or
// after it has printed): the editor is restarted all the same, says that the program did not finish, and
// the unsaved change is there to save.
TEST(Handoff, AHandedOffProgramThatDiesGivesTheDocumentBack) {
  struct Case {
    const char* what;
    const char* program;
    const char* body;  // of the shell program that stands for it; REAL runs the real one
    std::string handoff;
    int ended;         // the exit code the machine counts: 128 + the signal
    const char* message;
  } cases[] = {
      {"print manager killed before it starts", "IK.PRT", "kill -KILL $$", printTo("OUT.PS"), 128 + 9,
       "Printing failed: the print manager did not finish."},
      {"print manager crashing once it has printed", "IK.PRT", "\"$REAL\" \"$@\"\nkill -SEGV $$", printTo("OUT.PS"),
       128 + 11, "Printing failed: the print manager did not finish."},
      {"text-art editor killed", "IK.QVP", "kill -KILL $$", "click 524 35\nexpect-exit 128\n", 128 + 9,
       "The text-art editor did not finish: no image placed."},
  };
  for (const Case& c : cases) {
    HandoffSession s;
    ASSERT_EQ(s.build(kFourPages, "NEWS.IKD"), 0);
    fs::remove(s.program / c.program);
    hosttest::writeFile(s.program / c.program, "#!/bin/sh\nulimit -c 0\nREAL='" + hosttest::programDir() + "/" +
                                                   c.program + "'\n" + c.body + "\n");
    fs::permissions(s.program / c.program, fs::perms::owner_all);
    const auto r = s.run("idle 5\n" + lyt::menu('P', 'e') + "key Enter\nidle 3\n" + c.handoff + "expect-exit " +
                             std::to_string(c.ended) + "\nidle 5\ntextdump failed.txt\nkey Enter\n" +
                             "idle 5\ntextdump back.txt\n" + exitSaving(),
                         {"NEWS.IKD"});
    ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
    EXPECT_NE(s.text("failed.txt").find(c.message), std::string::npos) << c.what << ":\n" << s.text("failed.txt");
    EXPECT_NE(s.text("back.txt").find("NEWS.IKD"), std::string::npos) << c.what << ":\n" << s.text("back.txt");
    EXPECT_NE(s.text("question.txt").find("Save Changes"), std::string::npos) << c.what;
    EXPECT_NE(s.dump("NEWS.IKD").find("  header box="), std::string::npos) << c.what;
  }
}

}  // namespace
