// Damaged documents: truncations, wrong record lengths, looping frame chains and ids out of range give
// an error code, never a crash or an endless loop, and never change the file on disk. A seeded fuzz run
// feeds mutations and truncations of valid documents to the readers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "docfile_fixture.h"
#include "document/file/document_file.h"
#include "document/file/story_file.h"
#include "document/file/working_copy.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"

namespace doctest {
namespace {

std::uint32_t u32(const std::string& f, std::size_t at) {
  return doc::u32At(reinterpret_cast<const std::uint8_t*>(f.data()), at);
}
void put16(std::string& f, std::size_t at, std::uint16_t v) {
  doc::putU16(reinterpret_cast<std::uint8_t*>(f.data()), at, v);
}
void put32(std::string& f, std::size_t at, std::uint32_t v) {
  doc::putU32(reinterpret_cast<std::uint8_t*>(f.data()), at, v);
}

// Opens the file in place and as a working copy, and reads every page: the first failure, or 0.
int readAll(const char* path) {
  for (WorkingKind kind : {WorkingKind::InPlace, WorkingKind::Copy}) {
    if (const int rc = openKARDODocument(path, kind); rc != 0) return rc;
    for (int n = 0; n < documentState().pageCount; ++n)
      if (const int rc = readKARDOPage(n, 2); rc != 0) return rc;
    deleteWorkingFile();
  }
  return 0;
}

TEST_F(DocFileTest, DamagedDocumentsGiveAnErrorAndStayAsTheyAre) {
  const std::string good = build(fixture("newsletter.txt"), "GOOD.IKD");
  const std::uint32_t page1 = u32(good, 640);
  const std::uint32_t story = u32(good, 768);
  const std::uint32_t textBlock = story + 4 + u32(good, story);
  const std::uint32_t frame1 = textBlock + 4 + u32(good, textBlock);
  const std::uint32_t frame2 = frame1 + 4 + u32(good, frame1);
  const struct {
    const char* name;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"cut inside the header", [](std::string& f) { f.resize(700); }},
      {"cut inside the style table", [](std::string& f) { f.resize(1100); }},
      {"cut inside page 1", [&](std::string& f) { f.resize(page1 + 30); }},
      {"cut inside the story text", [&](std::string& f) { f.resize(textBlock + 20); }},
      {"cut inside a frame", [&](std::string& f) { f.resize(frame2 + 100); }},
      {"page count 33", [](std::string& f) { put16(f, 18, 33); }},
      {"current page 0", [](std::string& f) { put16(f, 20, 0); }},
      {"style table longer than the file", [](std::string& f) { put32(f, 206, 0x7FFFFFF0); }},
      {"object block shorter than its type", [&](std::string& f) { put32(f, page1, 20); }},
      {"object block past the end", [&](std::string& f) { put32(f, page1, 60000); }},
      {"page position past the end", [](std::string& f) { put32(f, 644, 0x00FFFFFF); }},
      {"story position past the end", [](std::string& f) { put32(f, 768, 0x00FFFFFF); }},
      {"story head shorter than its header", [&](std::string& f) { put32(f, story, 30); }},
      {"more runs than the head holds", [&](std::string& f) { put16(f, story + 4 + 32, 200); }},
      {"run beyond the text", [&](std::string& f) { put32(f, story + 4 + 38 + 6, 100000); }},
      {"text block shorter than the text", [&](std::string& f) { put32(f, textBlock, 3); }},
      {"story id 0", [&](std::string& f) { put16(f, story + 4, 0); }},
      {"story id 5000", [&](std::string& f) { put16(f, story + 4, 5000); }},
      {"two stories with one id", [&](std::string& f) { put32(f, 772, story); }},
      {"frame chain loops back", [&](std::string& f) { put16(f, frame2 + 4 + 60, 1); }},
      {"frame chain names itself", [&](std::string& f) { put16(f, frame1 + 4 + 60, 1); }},
      {"frame id 5000", [&](std::string& f) { put16(f, story + 4 + 36, 5000); }},
      {"frame block carries another id", [&](std::string& f) { put16(f, frame1 + 4, 9); }},
      {"more lines than the frame block", [&](std::string& f) { put16(f, frame1 + 4 + 44, 50); }},
      {"frame block shorter than its header", [&](std::string& f) { put32(f, frame1, 100); }},
  };
  for (const auto& c : cases) {
    std::string damaged = good;
    c.damage(damaged);
    writeHost(host("BAD.IKD"), damaged);
    EXPECT_NE(readAll("C:\\BAD.IKD"), 0) << c.name;
    EXPECT_EQ(readHost(host("BAD.IKD")), damaged) << c.name;
    deleteWorkingFile();
    EXPECT_EQ(workingFiles(), 0) << c.name;
  }
}

TEST_F(DocFileTest, CheckDocFileJudgesTheHeader) {
  const std::string good = build(fixture("letter-template.txt"), "GOOD.IKT");
  std::string oldVersion = good, notOurs = good, oldHeader = good.substr(0, 256);
  put16(oldVersion, 8, 383);
  notOurs[2] = 'X';
  // The same document with the 640-byte header of older files: positions 384 lower, no entries.
  oldHeader += good.substr(640, 384);
  for (int i = 0; i < 96; ++i) {
    const std::uint32_t p = u32(oldHeader, 256 + 4 * i);
    if (p) put32(oldHeader, 256 + 4 * i, p - 384);
  }
  put16(oldHeader, 0, 640);
  oldHeader += good.substr(1024);
  writeHost(host("V.IKD"), oldVersion);
  writeHost(host("N.IKD"), notOurs);
  writeHost(host("O.IKD"), oldHeader);
  writeHost(host("S.IKD"), good.substr(0, 100));
  EXPECT_EQ(checkDocFile("C:\\GOOD.IKT"), kDocFileValid);
  EXPECT_EQ(checkDocFile("C:\\NONE.IKD"), kDocFileCannotOpen);
  EXPECT_EQ(checkDocFile("C:\\S.IKD"), kDocFileReadError);
  EXPECT_EQ(checkDocFile("C:\\N.IKD"), kDocFileNotDocument);
  EXPECT_EQ(checkDocFile("C:\\V.IKD"), kDocFileTooOld);
  EXPECT_EQ(checkDocFile("C:\\O.IKD"), kDocFileOldHeader);

  // Opened as a working copy, the old file is converted and reads as the current one.
  ASSERT_EQ(openKARDODocument("C:\\O.IKD", WorkingKind::Copy), 0);
  EXPECT_EQ(checkDocFile(documentState().workingPath), kDocFileValid);
  EXPECT_EQ(readHost(dos::hostPathOf(documentState().workingPath)), good);
}

TEST_F(DocFileTest, SeededMutationsNeverCrashHangOrWrite) {
  const std::string samples[] = {build(fixture("newsletter.txt"), "A.IKD"), build(fixture("letter-template.txt"), "B.IKT")};
  std::mt19937 random(20240607);
  int opened = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string f = samples[round % 2];
    const int kind = static_cast<int>(random() % 4);
    if (kind == 0) f.resize(random() % f.size());
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits && !f.empty(); ++e) {
      const std::size_t at = kind == 1 ? 640 + random() % 384 : random() % f.size();  // positions, or anywhere
      if (kind == 2 && at + 4 <= f.size()) put32(f, at, random() % (f.size() + 64));  // plausible lengths
      else if (at < f.size()) f[at] = static_cast<char>(random());
    }
    writeHost(host("FUZZ.IKD"), f);
    if (readAll("C:\\FUZZ.IKD") == 0) {
      ++opened;
      ikdoc::DocumentImage image;
      ASSERT_EQ(ikdoc::readDocumentImage("C:\\FUZZ.IKD", image), 0);
      // Whatever the readers accept, the description carries whole.
      const std::string description = ikdoc::printDescription(image, styles);
      const ikdoc::DocumentImage again = ikdoc::parseDescription(description, styles);
      std::string problem;
      if (ikdoc::writeDocumentImage(again, "C:\\OUT.IKD", problem) == 0) {
        EXPECT_EQ(dump("OUT.IKD"), description) << round;
      }
    }
    deleteWorkingFile();
    ASSERT_EQ(readHost(host("FUZZ.IKD")), f) << "round " << round;
    ASSERT_EQ(workingFiles(), 0) << "round " << round;
  }
  EXPECT_GT(opened, 0);
}

}  // namespace
}  // namespace doctest
