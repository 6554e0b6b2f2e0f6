// The page, band and object loop with the recording back end: hook order for pages and copies on a
// banded and an unbanded printer, an object failure, landscape turning, and the stop question.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/file/working_copy.h"
#include "foundation/resources/resource_file.h"
#include "foundation/settings/user_settings.h"
#include "platform/bios/bios.h"
#include "platform/dos/paths.h"
#include "platform/host/machine.h"
#include "platform/host/script.h"
#include "print/dispatch/recording_backend.h"
#include "print/job/job_file.h"
#include "print/loop/page_loop.h"
#include "print/status/status_box.h"

namespace {

class PageLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/ik-loop-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    setenv("IK_DRIVE_C", dir_.c_str(), 1);
    setenv("IK_DRIVE_P", IK_PROGRAM_DIR, 1);
    dos::initDrives();
    static bool started = false;
    if (!started) {
      globalInit();
      loadUserIni();
      ASSERT_EQ(loadResourceIndex("IKM.RES"), 0);
      started = true;
    }
    registerRecordingBackend();
    RecordingOptions options;
    options.writeToSink = false;
    setRecordingOptions(options);
    clearRecordedCalls();
    pageLoop() = PageLoopState{};
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void openDocument(const std::string& description) {
    std::ofstream(dir_ + "/doc.txt") << description;
    const std::string command = std::string(IK_PROGRAM_DIR) + "/ikdoc build " + dir_ + "/doc.txt " + dir_ + "/DOC.IKD";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(openKARDODocument("C:\\DOC.IKD", WorkingKind::InPlace), 0);
  }

  job::Bytes makeRecord(std::vector<int> pages, int copies) {
    job::RecordSpec r;
    r.document = "C:\\DOC.IKD";
    r.port = job::kPortDcx;  // bytes dropped
    r.copies = copies;
    r.pages = std::move(pages);
    job::JobSpec spec;
    spec.records = {r};
    const job::Bytes image = job::buildJobImage(spec);
    return job::Bytes(image.begin() + job::recordOffset(1), image.begin() + job::recordOffset(1) + job::kRecordSize);
  }

  int print(int type, std::vector<int> pages, int copies) {
    setPrinterType(type);
    EXPECT_EQ(initObdisp(), 0);
    record_ = makeRecord(std::move(pages), copies);
    return processObjects(record_.data());
  }

  static int count(const std::string& call) {
    int n = 0;
    for (const auto& c : recordedCalls()) n += c == call ? 1 : 0;
    return n;
  }

  std::string dir_;
  job::Bytes record_;
};

constexpr const char* kTwoPages =
    "document\npage\n  line box=0,0,100,200 name=\"L\"\n  rectangle box=10,20,30,40 name=\"R\"\n"
    "page\n  ellipse box=1,2,3,4 name=\"E\"\n";

TEST_F(PageLoop, RasterPrintsEveryCopyBandByBand) {
  openDocument(kTwoPages);
  RecordingOptions options;
  options.writeToSink = false;
  options.bands = 2;
  setRecordingOptions(options);
  ASSERT_EQ(print(2, {1, 2}, 3), 0);
  const std::vector<std::string> page1 = {"beginPage", "bandStart 0", "object 2 L 0,0,100,200", "object 3 R 10,20,30,40",
                                          "afterBand", "bandStart 1", "object 2 L 0,0,100,200", "object 3 R 10,20,30,40",
                                          "afterBand", "pageEnd"};
  std::vector<std::string> expected = {"beginDocument"};
  for (int copy = 0; copy < 3; ++copy) expected.insert(expected.end(), page1.begin(), page1.end());
  EXPECT_EQ(std::vector<std::string>(recordedCalls().begin(), recordedCalls().begin() + expected.size()), expected);
  EXPECT_EQ(count("beginPage"), 6);
  EXPECT_EQ(count("pageEnd"), 6);
  EXPECT_EQ(count("afterBand"), 12);
}

TEST_F(PageLoop, PostScriptSendsEachPageOnceAndAsksForTheCopies) {
  openDocument(kTwoPages);
  ASSERT_EQ(print(0, {1, 2}, 3), 0);
  const std::vector<std::string> expected = {
      "beginDocument", "beginPage", "bandStart 0", "object 2 L 0,0,100,200", "object 3 R 10,20,30,40", "afterBand",
      "pageEnd",       "beginPage", "bandStart 0", "object 5 E 1,2,3,4",     "afterBand",              "pageEnd"};
  EXPECT_EQ(recordedCalls(), expected);
  EXPECT_EQ(getCopyCount(), 3);
}

TEST_F(PageLoop, ObjectFailureEndsThePageWithOneCopy) {
  openDocument("document\npage\n  line box=0,0,1,1 name=\"A\"\n  line box=0,0,1,1 name=\"FAIL\"\n"
               "  line box=0,0,1,1 name=\"C\"\n");
  EXPECT_EQ(print(0, {1}, 4), 1);
  const std::vector<std::string> expected = {"beginDocument", "beginPage", "bandStart 0", "object 2 A 0,0,1,1",
                                             "object 2 FAIL 0,0,1,1", "pageEnd"};
  EXPECT_EQ(recordedCalls(), expected);
  EXPECT_EQ(getCopyCount(), 1);
}

TEST_F(PageLoop, UnknownObjectTypeFailsThroughTheStub) {
  openDocument("document\npage\n  object type=7 size=46 name=\"ODD\"\n");
  EXPECT_EQ(print(2, {1}, 1), 1);
  EXPECT_EQ(recordedCalls().back(), "pageEnd");
}

TEST_F(PageLoop, LandscapeTurnsBoxesExceptOnPostScript) {
  openDocument("document orientation=1 page-width=12240\npage\n  line box=100,200,300,400 name=\"L\"\n"
               "  rectangle box=100,200,300,400 name=\"R\"\n  page-number box=100,200,300,400 name=\"N\"\n");
  pageLoop().landscape = true;
  ASSERT_EQ(print(1, {1}, 1), 0);
  EXPECT_EQ(count("object 2 L 200,12140,400,11940"), 1);
  EXPECT_EQ(count("object 3 R 200,11940,400,12140"), 1);
  EXPECT_EQ(count("object 0 N 100,200,300,400"), 1);
  clearRecordedCalls();
  ASSERT_EQ(print(0, {1}, 1), 0);
  EXPECT_EQ(count("object 2 L 100,200,300,400"), 1);
}

}  // namespace
