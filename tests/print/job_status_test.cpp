// The job file's status protocol, through the print manager program: exit codes, status words, and
// which files stay.
#include "document/model/doc_header.h"
#include "tests/print/prt_fixture.h"

namespace {

constexpr const char* kOnePage = "document\npage\n  rectangle box=1440,1440,2880,2880 name=\"BOX\"\n";

using Status = job::JobStatus;

class JobStatus : public PrintFolder {};

struct RefusedCase {
  const char* name;
  void (*damage)(job::Bytes& image);
};

TEST_F(JobStatus, RefusedJobFilesStayAsTheyWere) {
  const RefusedCase cases[] = {
      {"bad signature", [](job::Bytes& image) { image[job::kSignature] = 'X'; }},
      {"status done", [](job::Bytes& image) { job::putWord(image, job::kJobStatus, 0); }},
      {"status failed", [](job::Bytes& image) { job::putWord(image, job::kJobStatus, 3); }},
      {"count beyond the file", [](job::Bytes& image) { job::putWord(image, job::kRecordCount, 2); }},
      {"truncated record", [](job::Bytes& image) { image.erase(image.end() - 10, image.end()); }},
      {"shorter than a header", [](job::Bytes& image) { image.resize(100); }},
  };
  makeDocument("DOC.IKD", kOnePage);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    job::JobSpec spec;
    spec.records = {record("DOC.IKD")};
    job::Bytes image = job::buildJobImage(spec);
    c.damage(image);
    writeFile("JOB.T$$", image);
    EXPECT_EQ(runPrintManager("JOB.T$$"), 1);
    EXPECT_EQ(readFile("JOB.T$$"), image);
    EXPECT_FALSE(exists("OUT.PRN"));
    EXPECT_TRUE(exists("DOC.IKD"));
  }
}

TEST_F(JobStatus, NoRecordsIsDoneAndDeletedWhenAsked) {
  job::JobSpec spec;
  writeFile("JOB.T$$", job::buildJobImage(spec));
  EXPECT_EQ(runPrintManager("JOB.T$$"), 0);
  EXPECT_FALSE(exists("JOB.T$$"));

  spec.deleteWhenDone = false;
  writeFile("KEEP.T$$", job::buildJobImage(spec));
  EXPECT_EQ(runPrintManager("KEEP.T$$"), 0);
  EXPECT_EQ(jobStatus("KEEP.T$$"), static_cast<int>(Status::Done));
}

TEST_F(JobStatus, NoJobPathOrUnreadableJobFails) {
  EXPECT_EQ(run({std::string(IK_PROGRAM_DIR) + "/IK.PRT"}), 1);
  EXPECT_EQ(runPrintManager("NONE.T$$"), 1);
}

TEST_F(JobStatus, MissingDocumentFailsTheRecordAndTheJob) {
  job::JobSpec spec;
  spec.deleteWhenDone = false;
  spec.records = {record("MISSING.IKD")};
  writeFile("JOB.T$$", job::buildJobImage(spec));
  EXPECT_EQ(runPrintManager("JOB.T$$"), 1);
  EXPECT_EQ(jobStatus("JOB.T$$"), static_cast<int>(Status::Failed));
  EXPECT_EQ(recordStatus("JOB.T$$", 1), static_cast<int>(job::RecordStatus::Failed));
}

TEST_F(JobStatus, SecondOfThreeFailing) {
  makeDocument("ONE.IKD", kOnePage);
  makeDocument("TWO.IKD", kOnePage);
  makeDocument("THREE.IKD", kOnePage);
  job::JobSpec spec;
  spec.deleteWhenDone = false;
  spec.records = {record("ONE.IKD"), record("TWO.IKD"), record("THREE.IKD")};
  spec.records[1].pages = {2};  // the document has one page: the record fails
  // Both documents ask to be deleted after success; neither is a working copy in T:, so both stay.
  spec.records[0].flags |= job::kDeleteDocument;
  spec.records[1].flags |= job::kDeleteDocument;
  writeFile("JOB.T$$", job::buildJobImage(spec));
  EXPECT_EQ(runPrintManager("JOB.T$$"), 1);
  EXPECT_EQ(jobStatus("JOB.T$$"), static_cast<int>(Status::Failed));
  EXPECT_EQ(recordStatus("JOB.T$$", 1), static_cast<int>(job::RecordStatus::Done));
  EXPECT_EQ(recordStatus("JOB.T$$", 2), static_cast<int>(job::RecordStatus::Failed));
  EXPECT_EQ(recordStatus("JOB.T$$", 3), static_cast<int>(job::RecordStatus::Kept));  // as written
  EXPECT_TRUE(exists("ONE.IKD"));
  EXPECT_TRUE(exists("TWO.IKD"));
  EXPECT_TRUE(exists("THREE.IKD"));
}

// The flag that deletes the document after its record has printed is the editor's, for its working
// copies: it deletes a ".$$$" file in T: once printed, and nothing else.
TEST_F(JobStatus, TheDeleteFlagTakesOnlyAPrintedWorkingCopyInT) {
  std::filesystem::create_directory(path("TMP"));
  std::filesystem::create_directory(path("DOCS"));
  const struct {
    const char* document;  // as the job names it
    const char* file;      // the host file, below the folder
    int pages;             // 2: the record fails (the document has one page)
    bool deleted;
  } cases[] = {
      {"T:\\WORK.$$$", "TMP/WORK.$$$", 1, true},
      {"T:\\WORK.$$$", "TMP/WORK.$$$", 2, false},
      {"T:\\NEWS.IKD", "TMP/NEWS.IKD", 1, false},
      {"C:\\WORK.$$$", "WORK.$$$", 1, false},
      {"C:\\DOCS\\NEWS.IKD", "DOCS/NEWS.IKD", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.document) + " page " + std::to_string(c.pages));
    makeDocument(c.file, kOnePage);
    job::JobSpec spec;
    spec.deleteWhenDone = false;
    spec.records = {record(c.document)};
    spec.records[0].pages = {c.pages};
    spec.records[0].flags |= job::kDeleteDocument;
    writeFile("JOB.T$$", job::buildJobImage(spec));
    EXPECT_EQ(runPrintManager("JOB.T$$", {"TMP=" + path("TMP")}), c.pages == 1 ? 0 : 1);
    EXPECT_EQ(exists(c.file), !c.deleted);
  }
}

TEST_F(JobStatus, FailedJobIsDeletedWhenAsked) {
  job::JobSpec spec;
  spec.records = {record("MISSING.IKD")};
  writeFile("JOB.T$$", job::buildJobImage(spec));
  EXPECT_EQ(runPrintManager("JOB.T$$"), 1);
  EXPECT_FALSE(exists("JOB.T$$"));
}

// The listed pages reach the file port in list order; a PostScript printer makes the copies itself, so
// each page is sent once with its copy count. The file is truncated in place.
TEST_F(JobStatus, PrintsListedPagesAndCopiesToTheFilePort) {
  makeDocument("DOC.IKD", "document\npage\n  line box=0,0,100,100\npage\n  ellipse box=1,2,3,4\n");
  job::JobSpec spec;
  spec.records = {record("DOC.IKD")};
  spec.records[0].driver = "POSTSCRP.PRD";
  spec.records[0].pages = {2, 1};
  spec.records[0].copies = 2;
  writeFile("JOB.T$$", job::buildJobImage(spec));
  writeFile("OUT.PRN", job::Bytes(10000, 'x'));
  ASSERT_EQ(runPrintManager("JOB.T$$"), 0);
  const std::string file = readText("OUT.PRN");
  const std::string out = file.substr(file.rfind("PSp"));  // the pages, after the prolog
  auto count = [&](const std::string& what) {
    int n = 0;
    for (auto at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("showpage"), 2);
  EXPECT_EQ(count("/#copies 2 def"), 2);
  const auto ellipse = out.find("1 2 3 4 ellipse"), line = out.find("0 0 100 100 line");
  ASSERT_NE(ellipse, std::string::npos);
  ASSERT_NE(line, std::string::npos);
  EXPECT_LT(ellipse, line);
  EXPECT_EQ(file.find("xxxx"), std::string::npos);
}

// A page the document lacks fails the record before anything is sent: no output file is begun.
TEST_F(JobStatus, PageOutsideTheDocumentFailsTheRecord) {
  makeDocument("DOC.IKD", kOnePage);
  for (const char* driver : {"MATRIX9.PRD", "POSTSCRP.PRD", "HPLASPCL.PRD"}) {
    SCOPED_TRACE(driver);
    job::JobSpec spec;
    spec.deleteWhenDone = false;
    spec.records = {record("DOC.IKD")};
    spec.records[0].driver = driver;
    spec.records[0].pages = {1, 2};
    writeFile("JOB.T$$", job::buildJobImage(spec));
    EXPECT_EQ(runPrintManager("JOB.T$$"), 1);
    EXPECT_EQ(recordStatus("JOB.T$$", 1), static_cast<int>(job::RecordStatus::Failed));
    EXPECT_FALSE(exists("OUT.PRN"));
    EXPECT_TRUE(exists("DOC.IKD"));
  }
}

// A page whose position in the document points into the header: the message names it, the other pages
// print whole (Ghostscript and ImageMagick count them), and the record and the job fail.
TEST_F(JobStatus, ADamagedPageIsNamedAndTheOthersPrint) {
  makeDocument("DOC.IKD", "document\npage\n  line box=1440,1440,5000,1440\npage\n  line box=1440,2880,5000,2880\n"
                          "page\n  ellipse box=1440,1440,5000,5000\n");
  job::Bytes document = readFile("DOC.IKD");
  const std::size_t slot = kHdrPagePositions + 4;  // page 2
  document[slot] = 16;
  document[slot + 1] = document[slot + 2] = document[slot + 3] = 0;
  writeFile("DOC.IKD", document);
  struct Case {
    const char* driver;
    int port;
    std::vector<std::string> reader;  // an outside reader that writes `pageMark` once a page of OUT.PRN
    const char* pageMark;
  } const cases[] = {
      {"POSTSCRP.PRD", job::kPortFile, {"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox"},
       "%%BoundingBox:"},
      {"FAX.PRD", job::kPortDcx, {"/usr/bin/identify"}, " DCX "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    std::filesystem::remove(path("OUT.PRN"));
    job::JobSpec spec;
    spec.deleteWhenDone = false;
    spec.records = {record("DOC.IKD", c.port)};
    spec.records[0].driver = c.driver;
    spec.records[0].pages = {1, 2, 3};
    writeFile("JOB.T$$", job::buildJobImage(spec));
    EXPECT_EQ(runPrintManager("JOB.T$$"), 1);
    EXPECT_EQ(standardError(),
              "Page 2 is damaged and is left out; the other pages print.\n");
    EXPECT_EQ(recordStatus("JOB.T$$", 1), static_cast<int>(job::RecordStatus::Failed));
    EXPECT_EQ(jobStatus("JOB.T$$"), static_cast<int>(Status::Failed));
    EXPECT_EQ(readFile("DOC.IKD"), document);
    std::vector<std::string> reader = c.reader;
    reader.push_back(path("OUT.PRN"));
    ASSERT_EQ(runInFolder(dir_, reader, {}, path("pages.out"), path("pages.err")), 0);
    const std::string pages = readText("pages.out") + readText("pages.err");
    int count = 0;
    for (auto at = pages.find(c.pageMark); at != std::string::npos; at = pages.find(c.pageMark, at + 1)) ++count;
    EXPECT_EQ(count, 2) << pages;
  }
}

// The newsletter through every shipped driver: printed, and the debug channel reports no handle locked
// twice (measuring a header held the document header locked while the driver's font check locked it
// again).
TEST_F(JobStatus, EveryDriverPrintsTheNewsletterWithoutAHandleFault) {
  ASSERT_EQ(run({std::string(IK_PROGRAM_DIR) + "/ikdoc", "build",
                 std::string(IK_SOURCE_DIR) + "/tests/fixtures/documents/newsletter.txt", path("NEWS.IKD")}),
            0);
  for (const char* driver : {"POSTSCRP.PRD", "HPLASER.PRD", "HPLASPCL.PRD", "MATRIX9.PRD", "MATRIX24.PRD", "ROWPRINT.PRD", "FAX.PRD"}) {
    SCOPED_TRACE(driver);
    job::JobSpec spec;
    spec.deleteWhenDone = false;
    spec.records = {record("NEWS.IKD", std::string(driver) == "FAX.PRD" ? job::kPortDcx : job::kPortFile, "NEWS.OUT")};
    spec.records[0].driver = driver;
    spec.records[0].pages = {1, 2};
    writeFile("JOB.T$$", job::buildJobImage(spec));
    EXPECT_EQ(runPrintManager("JOB.T$$", {"PDEBUG=DEBUG.TXT"}), 0);
    EXPECT_TRUE(exists("NEWS.OUT"));
    EXPECT_EQ(readText("DEBUG.TXT").find("Attempting to lock"), std::string::npos);
  }
}

// Run from a script with every standard stream redirected there is no status screen: each message the
// box would show is one line on standard error, and the exit code tells the failure.
TEST_F(JobStatus, WithNoScreenMessagesGoToStandardError) {
  makeDocument("DOC.IKD", kOnePage);
  job::JobSpec spec;
  spec.records = {record("DOC.IKD")};
  spec.records[0].pages = {5};
  writeFile("RANGE.T$$", job::buildJobImage(spec));
  job::Bytes damaged = job::buildJobImage(spec);
  damaged[job::kSignature] = 'X';
  writeFile("BAD.T$$", damaged);
  struct Case {
    const char* job;
    const char* message;
  } const cases[] = {
      {"NONE.T$$", "The print job file C:\\NONE.T$$ cannot be read.\n"},
      {"BAD.T$$", "C:\\BAD.T$$ is not a print job file.\n"},
      {"RANGE.T$$", "Page 5 is not in the document.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    EXPECT_EQ(runPrintManager(c.job), 1);
    EXPECT_EQ(standardError(), c.message);
  }
}

}  // namespace
