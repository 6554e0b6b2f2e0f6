// The hand-offs' records: the print dialog's page list, its copy count, the text-art editor's command
// line and the check of a resume record read back from a file.
#include <gtest/gtest.h>

#include <vector>

#include "editor/commands/print/handoff_records.h"
#include "print/job/job_file.h"

namespace {

using namespace handoff;

std::vector<int> listed(const PageListTarget& t) {
  std::vector<int> pages;
  for (std::uint16_t p : t.pages)
    if (p != 0) pages.push_back(p);
  return pages;
}

std::string field(const std::string& text) { return "[" + text + std::string(40 - text.size(), ' ') + "]"; }

TEST(PageList, GoodAndBadTexts) {
  struct Case {
    const char* text;
    int first, count;
    std::vector<int> pages;  // empty: refused
  } cases[] = {
      {"3-5", 1, 10, {3, 4, 5}},
      {"5-3", 1, 10, {5, 4, 3}},
      {"3..5", 1, 10, {3, 4, 5}},
      {"3 4,5", 1, 10, {3, 4, 5}},
      {"4-4", 1, 10, {4}},
      {" 2,,  7 ", 1, 10, {2, 7}},
      {"2 2", 1, 10, {2, 2}},
      {"10", 10, 3, {1}},          // displayed 10 is the first page of a document numbered from 10
      {"10-12", 10, 3, {1, 2, 3}},
      {"9", 10, 3, {}},            // before the first page
      {"11", 1, 10, {}},           // beyond the last
      {"1 20", 1, 10, {}},         // one bad token empties the list
      {"x", 1, 10, {}},            // no digits reads 0
      {"1-33", 1, 40, {}},         // more than 32 pages
      {"", 1, 10, {}},
  };
  for (const Case& c : cases) {
    PageListTarget t;
    t.firstPageNumber = c.first;
    t.pageCount = c.count;
    const int n = parsePageList(field(c.text), t);
    EXPECT_EQ(listed(t), c.pages) << c.text;
    EXPECT_EQ(n, static_cast<int>(c.pages.size())) << c.text;
  }
  PageListTarget t;
  t.pageCount = 40;
  EXPECT_EQ(parsePageList(field("1-32"), t), 32);
}

TEST(PageList, CopiesFieldIsARealNumberTruncated) {
  long value = 0;
  ASSERT_TRUE(fieldNumber("[2.9 ]", value));
  EXPECT_EQ(value, 2);
  ASSERT_TRUE(fieldNumber("[-1  ]", value));
  EXPECT_EQ(value, -1);  // the caller refuses it: the count never wraps to 255
  ASSERT_TRUE(fieldNumber("[256 ]", value));
  EXPECT_EQ(value, 256);
  EXPECT_FALSE(fieldNumber("[    ]", value));
  EXPECT_FALSE(fieldNumber("[abc ]", value));
}

TEST(TextArtCommandLine, SizesAndCaps) {
  TextArtRequest r;
  r.xres = 300;
  r.yres = 300;
  r.xspot = 4;
  r.yspot = 4;
  r.pageWidth = 612;
  r.pageHeight = 792;
  r.maxHeight = 31680 / 20;
  r.twipsPerUnitX = r.twipsPerUnitY = 20;
  EXPECT_EQ(textArtCommandTail(r), " -XRES=300 -YRES=300 -XSPOT=4 -YSPOT=4 -WIDTH=612 -HEIGHT=792");
  // A 2 x 1 inch rectangle; the height never above 8640 twips.
  r.wantedWidth = 144;
  r.wantedHeight = 72;
  EXPECT_EQ(textArtCommandTail(r),
            " -XRES=300 -YRES=300 -XSPOT=4 -YSPOT=4 -WIDTH=612 -HEIGHT=792 -OWIDTH=2880 -OHEIGHT=1440");
  r.wantedWidth = 1000;
  r.wantedHeight = 700;
  EXPECT_NE(textArtCommandTail(r).find(" -OWIDTH=12240 -OHEIGHT=8640"), std::string::npos);
  // HEIGHT: the rows of a page-wide bitmap that fit 65000 bytes, and at most 22 inches.
  r.wantedWidth = 0;
  r.pageWidth = 2400;
  r.pageHeight = 4000;
  EXPECT_NE(textArtCommandTail(r).find(" -WIDTH=2400 -HEIGHT=216"), std::string::npos) << textArtCommandTail(r);
  r.pageWidth = 100;
  EXPECT_NE(textArtCommandTail(r).find(" -HEIGHT=1584"), std::string::npos);
  // The image path leads; a tail longer than 127 characters is refused.
  r.imagePath = "C:\\ART\\LOGO.IKI";
  EXPECT_EQ(textArtCommandTail(r).rfind("C:\\ART\\LOGO.IKI -XRES=300", 0), 0u);
  r.imagePath = std::string(79, 'A');
  r.wantedWidth = r.wantedHeight = 10;
  EXPECT_EQ(textArtCommandTail(r), "");
}

TEST(ResumeRecordCheck, LengthSignatureAndWorkingFolder) {
  struct Case {
    const char* what;
    std::size_t length;
    const char* signature;
    const char* working;
    ResumeCheck expected;
  } cases[] = {
      {"sound", job::kResumeSize, "KARDO", "T:\\1234ABCD.$$$", ResumeCheck::Ok},
      {"lower case folder", job::kResumeSize, "KARDO", "t:\\1234ABCD.$$$", ResumeCheck::Ok},
      {"short", job::kResumeSize - 1, "KARDO", "T:\\1234ABCD.$$$", ResumeCheck::TooShort},
      {"signature", job::kResumeSize, "KARDX", "T:\\1234ABCD.$$$", ResumeCheck::BadSignature},
      {"another drive", job::kResumeSize, "KARDO", "C:\\LETTER.IKD", ResumeCheck::WorkingPathOutside},
      {"a sub-folder", job::kResumeSize, "KARDO", "T:\\DOCS\\LETTER.IKD", ResumeCheck::WorkingPathOutside},
      {"the folder itself", job::kResumeSize, "KARDO", "T:\\", ResumeCheck::WorkingPathOutside},
      {"empty", job::kResumeSize, "KARDO", "", ResumeCheck::WorkingPathOutside},
  };
  for (const Case& c : cases) {
    job::Bytes record = job::buildResumeImage("C:\\DOC.IKD", c.working, 1);
    job::putTextAt(record, 0, 6, c.signature);
    record.resize(c.length);
    ResumeFields fields;
    EXPECT_EQ(readResumeFields(record, "T:\\", fields), c.expected) << c.what;
  }
  // Paths without their zero are cut at the slot's end, never read into the next field.
  job::Bytes record = job::buildResumeImage("", "T:\\W.$$$", 2);
  for (std::size_t i = 0; i < 80; ++i) record[job::kResumeTitlePath + i] = 'A';
  for (std::size_t i = 0; i < 80; ++i) record[job::kResumeImagePath + i] = 'B';
  job::putWord(record, job::kResumeResult, 0x8000);
  job::putWord(record, job::kResumeObjectIndex, 3);
  ResumeFields fields;
  ASSERT_EQ(readResumeFields(record, "T:\\", fields), ResumeCheck::Ok);
  EXPECT_EQ(fields.titlePath, std::string(79, 'A'));
  EXPECT_EQ(fields.imagePath, std::string(79, 'B'));
  EXPECT_EQ(fields.mode, 2);
  EXPECT_EQ(fields.result, 0x8000);
  EXPECT_EQ(fields.objectIndex, 3);
}

}  // namespace
