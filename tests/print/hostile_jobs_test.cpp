// Hostile job files and documents through the print manager program: every record below fails with its
// message, and no file but the job file's status words changes, in the program folder or among the
// inputs. The program runs from a private program folder (P:), linked from the build's.
#include <sys/stat.h>

#include <functional>
#include <map>

#include "tests/print/prt_fixture.h"

namespace {

constexpr const char* kOnePage = "document\npage\n  rectangle box=1440,1440,2880,2880 name=\"BOX\"\n";
constexpr const char* kSecret = "IKSECRET: not a picture, not a document\n";

namespace fs = std::filesystem;

class HostileJobs : public PrintFolder {
 protected:
  void SetUp() override {
    PrintFolder::SetUp();
    const fs::path program = path("PROG");
    fs::create_directory(program);
    for (const auto& entry : fs::directory_iterator(IK_PROGRAM_DIR)) {
      const bool executable = (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
      if (!entry.is_regular_file() || (executable && entry.path().filename() != "IK.PRT")) continue;
      const fs::path to = program / entry.path().filename();
      std::error_code linked;
      // IK.INI is a target of the table: a copy of its own, never a second name of the build's file.
      if (entry.path().filename() == "IK.INI" || (fs::create_hard_link(entry.path(), to, linked), linked))
        fs::copy_file(entry.path(), to);
    }
    std::ofstream(program / "mfconv") << "#!/bin/sh\necho converter\n";
    fs::permissions(program / "mfconv", fs::perms(0755));
  }

  // Every file under the folder (the debug log and the job file aside): a checksum of its bytes, its
  // mode, or its link target.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      const std::string name = fs::relative(entry.path(), dir_).string();
      if (name == "DEBUG.LOG" || name == "JOB.T$$") continue;
      struct stat st {};
      lstat(entry.path().c_str(), &st);
      std::string state = std::to_string(st.st_mode) + ":";
      if (entry.is_symlink()) state += fs::read_symlink(entry.path()).string();
      else if (entry.is_regular_file()) state += std::to_string(std::hash<std::string>{}(readText(name)));
      files[name] = state;
    }
    return files;
  }

  // The job image with its status words cleared: what the print manager may change in it.
  job::Bytes withoutStatus(job::Bytes image) const {
    job::putWord(image, job::kJobStatus, 0);
    for (int k = 1; k <= job::wordAt(image, job::kRecordCount); ++k)
      job::putWord(image, job::recordOffset(k) + job::kRecordStatus, 0);
    return image;
  }

  static job::RecordSpec onPort(int port, const char* output, const char* document = "DOC.IKD") {
    job::RecordSpec r = record(document, port, output);
    r.driver = "POSTSCRP.PRD";
    return r;
  }

  static job::RecordSpec withDocumentDriver() {
    job::RecordSpec r = onPort(job::kPortFile, "OUT.PS");
    r.flags = 0;  // the document's own driver
    return r;
  }

  int runFromOwnFolder(std::vector<std::string> extraEnv = {}) {
    extraEnv.push_back("PDEBUG=" + path("DEBUG.LOG"));
    return run({path("PROG/IK.PRT"), "JOB.T$$"}, std::move(extraEnv));
  }
};

struct HostileCase {
  const char* name;
  job::RecordSpec record;
  const char* message;  // shown by the print manager ("" when the record fails with no message)
  const char* document = kOnePage;
};

// One page whose story holds so many KB of text. 450 KB is more than conventional memory holds beside the
// print manager's scaler buffers; 370 KB fits there, but not beside a raster printer's band as well.
std::string longStoryDocument(int kilobytes) {
  std::string d = "document\npage\n  frame 1 box=1080,1080,11159,14759\nstory 1 frames=1\n";
  for (int k = 0; k < kilobytes; ++k) d += "  paragraph \"" + std::string(1023, 'x') + "\"\n";
  return d;
}

TEST_F(HostileJobs, EachRecordFailsWithItsMessageAndNothingChanges) {
  const std::string longStory = longStoryDocument(450), storyBesideABand = longStoryDocument(370);
  const HostileCase cases[] = {
      {"output replacing a file of P:", onPort(job::kPortFile, "P:\\IK.INI"), "Unable to create output file P:\\IK.INI"},
      {"output onto a program of P:", onPort(job::kPortFile, "P:\\mfconv"), "Unable to create output file P:\\mfconv"},
      {"output onto an executable file", onPort(job::kPortFile, "RUN.SH"), "Unable to create output file RUN.SH"},
      {"output onto the job's document", onPort(job::kPortFile, "DOC.IKD"), "Unable to create output file DOC.IKD"},
      {"story text onto the job's document", onPort(job::kPortStoryText, "C:\\DOC.IKD"),
       "Unable to create output file C:\\DOC.IKD"},
      {"story text onto the job file", onPort(job::kPortStoryText, "JOB.T$$"), "Unable to create output file JOB.T$$"},
      {"output through a symbolic link", onPort(job::kPortFile, "LINK.PS"), "Unable to create output file LINK.PS"},
      // DOS device names name no file: each is refused, and no file of that name is made.
      {"output to NUL", onPort(job::kPortFile, "NUL"),
       "NUL is a DOS device name: choose another output name."},
      {"output to C:\\nul.ps", onPort(job::kPortFile, "C:\\nul.ps"),
       "C:\\nul.ps is a DOS device name: choose another output name."},
      {"output to CLOCK$", onPort(job::kPortFile, "CLOCK$"),
       "CLOCK$ is a DOS device name: choose another output name."},
      {"story text to CON", onPort(job::kPortStoryText, "CON"),
       "CON is a DOS device name: choose another output name."},
      {"DCX to COM1", onPort(job::kPortDcx, "COM1.DCX"),
       "COM1.DCX is a DOS device name: choose another output name."},
      {"DCX through a symbolic link", onPort(job::kPortDcx, "LINK.DCX"), "The DCX file cannot be created."},
      {"driver named with a drive", withDocumentDriver(), "The printer driver C:EVIL.PRD cannot be loaded.",
       "document driver=\"C:EVIL.PRD\"\npage\n  rectangle box=1440,1440,2880,2880\n"},
      {"driver named with a folder", withDocumentDriver(), "The printer driver SUB\\EVIL.PRD cannot be loaded.",
       "document driver=\"SUB\\\\EVIL.PRD\"\npage\n  rectangle box=1440,1440,2880,2880\n"},
      {"record driver named with a drive", [] {
         job::RecordSpec r = onPort(job::kPortFile, "OUT.PS");
         r.driver = "C:EVIL.PRD";
         return r;
       }(), "The printer driver C:EVIL.PRD cannot be loaded."},
      {"a document that is not one, sent to the fax", [] {
         job::RecordSpec r = onPort(job::kPortFax, "5551234", "SECRET.TXT");
         r.driver.clear();  // send the document file itself
         return r;
       }(), "The document SECRET.TXT cannot be opened."},
      {"a story too long for conventional memory", onPort(job::kPortFile, "OUT.PS"),
       "A story of this document is too long to print: one story must fit in the ", longStory.c_str()},
      {"a story too long to print to DCX beside the band", onPort(job::kPortDcx, "OUT.DCX"),
       "A story of this document is too long to print: one story must fit in the ", storyBesideABand.c_str()},
      {"an EPS path to a file that is not EPS", onPort(job::kPortFile, "OUT.PS"), "",
       "document\npage\n  picture box=1440,1440,4319,2879 kind=7 path=\"C:\\\\SECRET.TXT\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ + "/FAX");
    fs::create_directory(dir_ + "/FAX");
    fs::create_directory(dir_ + "/SUB");
    makeDocument("DOC.IKD", c.document);
    std::ofstream(path("SECRET.TXT")) << kSecret;
    std::ofstream(path("RUN.SH")) << "#!/bin/sh\n";
    fs::permissions(path("RUN.SH"), fs::perms(0755));
    fs::copy_file(path("PROG/MATRIX9.PRD"), path("EVIL.PRD"), fs::copy_options::overwrite_existing);
    fs::copy_file(path("PROG/MATRIX9.PRD"), path("SUB/EVIL.PRD"), fs::copy_options::overwrite_existing);
    std::ofstream(path("TARGET")) << "kept";
    fs::remove(path("LINK.PS"));
    fs::remove(path("LINK.DCX"));
    fs::create_symlink("TARGET", path("LINK.PS"));
    fs::create_symlink("TARGET", path("LINK.DCX"));
    job::JobSpec spec;
    spec.deleteWhenDone = false;
    spec.records = {c.record};
    const job::Bytes image = job::buildJobImage(spec);
    writeFile("JOB.T$$", image);
    const auto before = snapshot();

    EXPECT_EQ(runFromOwnFolder({"IK_FAXDIR=" + path("FAX")}), 1);
    EXPECT_EQ(recordStatus("JOB.T$$", 1), static_cast<int>(job::RecordStatus::Failed));
    EXPECT_EQ(withoutStatus(readFile("JOB.T$$")), withoutStatus(image));
    EXPECT_EQ(snapshot(), before);
    const std::string log = readText("DEBUG.LOG");
    if (*c.message) {
      EXPECT_NE(log.find(std::string("prtShowMessage: ") + c.message), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("IKSECRET"), std::string::npos);
  }
}

// A write that fails on the port-4 file and on the story-text file leaves the earlier output whole and
// no partial file beside it.
TEST_F(HostileJobs, FailedWritesLeaveTheOldOutputWhole) {
  makeDocument("DOC.IKD", "document\npage\n  frame 1 box=1440,1440,10799,7199\nstory 1\n  paragraph \"Words\"\n");
  for (int port : {job::kPortFile, job::kPortStoryText}) {
    SCOPED_TRACE(port);
    std::ofstream(path("OLD.OUT")) << "the earlier output";
    job::JobSpec spec;
    spec.deleteWhenDone = false;
    spec.records = {onPort(port, "OLD.OUT")};
    writeFile("JOB.T$$", job::buildJobImage(spec));
    const auto before = snapshot();
    EXPECT_EQ(runFromOwnFolder({"IK_FAIL_WRITES_AFTER=0"}), 1);
    EXPECT_NE(recordStatus("JOB.T$$", 1), static_cast<int>(job::RecordStatus::Done));
    EXPECT_EQ(snapshot(), before);

    // The same job without the failure replaces the file.
    EXPECT_EQ(runFromOwnFolder(), 0);
    EXPECT_NE(readText("OLD.OUT"), "the earlier output");
  }
}

}  // namespace

// Print files and documents are user files: new under umask 022 they are 0644, a replaced 0640 file
// stays 0640.
TEST_F(HostileJobs, UserFilesTakeTheUmaskAndKeepTheModeTheyHad) {
  const mode_t documentMask = umask(022);
  makeDocument("DOC.IKD", kOnePage);
  EXPECT_EQ(fs::status(path("DOC.IKD")).permissions(), fs::perms(0644));
  fs::permissions(path("DOC.IKD"), fs::perms(0640));
  makeDocument("DOC.IKD", kOnePage);
  umask(documentMask);
  EXPECT_EQ(fs::status(path("DOC.IKD")).permissions(), fs::perms(0640));
  job::JobSpec spec;
  spec.deleteWhenDone = false;
  spec.records = {onPort(job::kPortFile, "NEW.PS"), onPort(job::kPortStoryText, "OLD.TXT")};
  writeFile("JOB.T$$", job::buildJobImage(spec));
  std::ofstream(path("OLD.TXT")) << "old";
  fs::permissions(path("OLD.TXT"), fs::perms(0640));
  const mode_t mask = umask(022);
  const int rc = runFromOwnFolder();
  umask(mask);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(fs::status(path("NEW.PS")).permissions(), fs::perms(0644));
  EXPECT_EQ(fs::status(path("OLD.TXT")).permissions(), fs::perms(0640));
  EXPECT_NE(readText("OLD.TXT"), "old");
}
