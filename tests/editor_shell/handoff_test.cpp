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

// A session with a program folder of its own whose IK.INI is a real copy (the print command saves it)
// and T: in a folder of the test's.
struct HandoffSession : Session {
  HandoffSession() {
    ownSettings();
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
    script += "key Shift+F5\nidle 3\ntextdump dialog.txt\n" + std::string(c.portKeys) + "key Enter\nidle 5\n" +
              "textdump selector.txt\n" + deleteName() + "type \"" + c.output + "\"\nkey Enter\n" +
              "expect-exit 128\nexpect-exit 0\nidle 5\ntextdump back.txt\n" + kExit;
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
  const std::string qvpMakesAndSaves =
      "idle 5\nalt\nidle 1\nkey e\nkey o\nidle 2\nalt\nidle 1\nkey e\nkey p\nidle 2\n"
      "alt\nidle 1\nkey f\nkey x\nidle 2\nkey Enter\nidle 2\ntype \"LOGO        \"\nkey Enter\n";
  auto r = s.run("idle 3\nclick 524 35\nexpect-exit 128\n" + qvpMakesAndSaves +
                     "expect-exit 0\nidle 5\ntextdump back.txt\nkey F10\nidle 5\n" + kExit + "expect-exit 0\n",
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

}  // namespace
