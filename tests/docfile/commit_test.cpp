// The commit under a failure injected at each host call it makes: the title file is always the old
// document or the new one whole, no stray working file stays behind, and a commit tried again succeeds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "docfile_fixture.h"
#include "document/file/document_file.h"
#include "document/file/working_copy.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "platform/dos/service.h"

namespace doctest {
namespace {

// Opens C:\DOC.IKD as a working copy and adds an ellipse to its first page.
void openAndEdit() {
  ASSERT_EQ(openKARDODocument("C:\\DOC.IKD", WorkingKind::Copy), 0);
  ASSERT_EQ(readKARDOPage(0, 1), 0);
  const Handle ellipse = globalAlloc(0, 46);
  ASSERT_NE(ellipse, 0);
  globalFill(ellipse, 0);
  auto* r = static_cast<std::uint8_t*>(globalLock(ellipse));
  r[kObjType] = 5;
  doc::putU16(r, kObjBox + 4, 500);
  doc::putU16(r, kObjBox + 6, 500);
  globalUnlock(ellipse);
  ASSERT_EQ(addPageObject(ellipse), 0);
}

// Working files in the title file's folder C:\ (the temporary folder T: is its TMP subfolder).
int workingFilesIn(const std::string& folder) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) n += e.path().extension() == ".$$$";
  return n;
}

class CommitFailure : public DocFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(CommitFailure, LeavesTheOldOrTheNewDocumentWhole) {
  const std::string old = build(fixture("newsletter.txt"), "DOC.IKD");
  openAndEdit();
  ASSERT_EQ(commitDocument(), 0);
  const std::string committed = readHost(host("DOC.IKD"));
  ASSERT_NE(committed, old);
  deleteWorkingFile();

  int failures = 0;
  for (int after = 0;; ++after) {
    ASSERT_LT(after, 2000) << "the commit never got past the injected failure";
    writeHost(host("DOC.IKD"), old);
    removeWorkingFiles();
    openAndEdit();
    dos::injectHostError(GetParam(), 1, after);
    const int rc = commitDocument();
    const bool reached = dos::takeInjectedError() == 0;
    dos::injectHostError(0, 0);
    const std::string now = readHost(host("DOC.IKD"));
    EXPECT_TRUE(now == old || now == committed) << "failure after " << after << " calls, commit error " << getCommitError();
    if (rc != 0) {
      ++failures;
      EXPECT_GE(getCommitError(), kCommitMoveFailed);
      if (getCommitError() != kCommitCopyFailed) {
        EXPECT_EQ(workingFiles(), 1) << "after " << after;
        EXPECT_EQ(workingFilesIn(folder), 0) << "after " << after << ", commit error " << getCommitError();
        // Nothing was lost: the same commit succeeds once the failure is gone.
        EXPECT_EQ(commitDocument(), 0) << "after " << after;
        EXPECT_EQ(readHost(host("DOC.IKD")), committed);
      } else {
        EXPECT_EQ(now, committed);
        EXPECT_EQ(workingFiles(), 0);
      }
    }
    deleteWorkingFile();
    if (!reached) break;
  }
  EXPECT_GT(failures, 5);
}

INSTANTIATE_TEST_SUITE_P(Errors, CommitFailure, ::testing::Values(EIO, ENOSPC, EACCES));

// A commit whose rename fails (the title names a folder) takes the working file back to the temporary
// folder: no copy of the document stays beside the title, and the same edits commit under another name.
TEST_F(DocFileTest, AFailedRenameLeavesNoCopyBesideTheTitle) {
  build(fixture("newsletter.txt"), "DOC.IKD");
  std::filesystem::create_directory(host("X.IKD"));
  openAndEdit();
  std::strcpy(documentState().titlePath, "C:\\X.IKD");
  EXPECT_EQ(commitDocument(), 1);
  EXPECT_EQ(workingFilesIn(folder), 0);
  EXPECT_EQ(std::string(documentState().workingPath).rfind("T:\\", 0), 0u) << documentState().workingPath;
  std::strcpy(documentState().titlePath, "C:\\Y.IKD");
  ASSERT_EQ(commitDocument(), 0);
  EXPECT_NE(dump("Y.IKD").find("ellipse"), std::string::npos) << dump("Y.IKD");
}

TEST_F(DocFileTest, CommitCodesOfAReadOnlyTitleAndANewDocument) {
  const std::string old = build(fixture("letter-template.txt"), "LETTER.IKT");
  ASSERT_EQ(openKARDODocument("C:\\LETTER.IKT", WorkingKind::Copy), 0);
  markModified();
  ASSERT_EQ(dos::setAttributes("C:\\LETTER.IKT", dos::kAttrReadOnly), dos::kNoError);
  EXPECT_EQ(commitDocument(), 1);
  EXPECT_EQ(getCommitError(), kCommitAccessDenied);
  EXPECT_EQ(readHost(host("LETTER.IKT")), old);
  ASSERT_EQ(dos::setAttributes("C:\\LETTER.IKT", 0), dos::kNoError);
  EXPECT_EQ(commitDocument(), 0);

  // A new document's title file does not exist yet: the commit makes it.
  ASSERT_EQ(openKARDODocument(nullptr, WorkingKind::NewFile), 0);
  std::strcpy(documentState().titlePath, "C:\\NEW.IKD");
  EXPECT_EQ(commitDocument(), 0);
  EXPECT_EQ(checkDocFile("C:\\NEW.IKD"), kDocFileValid);
  EXPECT_EQ(documentState().workingKind, WorkingKind::Copy);
}

TEST_F(DocFileTest, RewritingAStoredPageRebuildsTheFileWithThatPageFirst) {
  build(fixture("newsletter.txt"), "DOC.IKD");
  ASSERT_EQ(openKARDODocument("C:\\DOC.IKD", WorkingKind::Copy), 0);
  const std::string before = documentState().workingPath;
  ASSERT_EQ(readKARDOPage(1, 1), 0);
  markPageModified();
  ASSERT_EQ(writeCurrentPage(), 0);
  EXPECT_NE(documentState().workingPath, before);
  EXPECT_EQ(dos::getAttributes(before, *std::make_unique<std::uint8_t>()), dos::kFileNotFound);
  const auto* header = static_cast<const std::uint8_t*>(globalLock(documentState().header));
  const std::uint32_t page1 = doc::u32At(header, 640), page2 = doc::u32At(header, 644);
  EXPECT_EQ(doc::u32At(header, 768), 0u);  // stories are written again before the file is used whole
  globalUnlock(documentState().header);
  EXPECT_LT(page2, page1);
  ASSERT_EQ(commitDocument(), 0);
  build(dump("DOC.IKD"), "AGAIN.IKD");
  EXPECT_EQ(dump("AGAIN.IKD"), dump("DOC.IKD"));
}

}  // namespace
}  // namespace doctest

namespace doctest {
namespace {

unsigned hostMode(const std::string& hostPath) {
  struct stat st {};
  return stat(hostPath.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
}

// A saved document keeps the mode it had; the working copies it is edited in are private.
TEST_F(DocFileTest, CommitKeepsTheDocumentsModeAndWorkingCopiesArePrivate) {
  build(fixture("newsletter.txt"), "DOC.IKD");
  chmod(host("DOC.IKD").c_str(), 0640);
  openAndEdit();
  EXPECT_EQ(hostMode(dos::hostPathOf(documentState().workingPath)), 0600u);
  ASSERT_EQ(commitDocument(), 0);
  EXPECT_EQ(hostMode(host("DOC.IKD")), 0640u);
  EXPECT_EQ(hostMode(dos::hostPathOf(documentState().workingPath)), 0600u);
  deleteWorkingFile();
}

// A description of one page whose story holds `length` bytes of text in paragraphs of 1000.
std::string oneStoryOf(std::size_t length) {
  std::string d = "page\n  frame 1 box=1080,1080,11159,14759\nstory 1 frames=1\n";
  for (std::size_t left = length; left > 0;) {
    const std::size_t n = std::min<std::size_t>(left, 1000);
    d += "  paragraph \"" + std::string(n - 1, 'x') + "\"\n";  // each paragraph ends in a CR
    left -= n;
  }
  return d;
}

// A story that leaves conventional memory too little room for a 16 KB copy buffer is still saved (the
// buffer shrinks instead of failing to lock); one that conventional memory cannot hold at all is
// refused with the limit named, and no document is left behind.
TEST_F(DocFileTest, TheLargestStoryIsBoundOnlyByConventionalMemory) {
  const std::uint32_t room = globalLargestFree(kMemCon);
  ASSERT_GT(room, 300000u);
  const std::size_t fits = room - 10000;
  build(oneStoryOf(fits), "BIG.IKD");
  ikdoc::DocumentImage image;
  ASSERT_EQ(ikdoc::readDocumentImage("C:\\BIG.IKD", image), 0);
  ASSERT_EQ(image.stories.size(), 1u);
  EXPECT_EQ(image.stories[0].text.size(), fits);
  EXPECT_EQ(workingFiles(), 0);

  std::string problem;
  EXPECT_NE(ikdoc::writeDocumentImage(ikdoc::parseDescription(oneStoryOf(memory::machineMemory().conventionalKB * 1024), styles), "C:\\HUGE.IKD", problem), 0);
  EXPECT_NE(problem.find("must fit in conventional memory"), std::string::npos) << problem;
  EXPECT_FALSE(std::filesystem::exists(host("HUGE.IKD")));
  EXPECT_EQ(workingFiles(), 0);
}

}  // namespace
}  // namespace doctest
