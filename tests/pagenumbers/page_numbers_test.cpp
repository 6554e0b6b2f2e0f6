// Page numbers in the six styles over a table of numbers with the limits; header/footer fields with a
// fixed clock; texts measured in a real typeface through the font layer. One test also composes a
// story in that typeface.
#include <gtest/gtest.h>

#include <string>

#include "document/composition/composition.h"
#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/doc_header.h"
#include "document/model/record_bytes.h"
#include "document/pagenumbers/page_numbers.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "foundation/tables/id_table.h"
#include "tests/fonts/font_session.h"

namespace {

std::string styled(int style, int n) {
  char buffer[kNumberTextSize];
  formatPageNumber(buffer, style, n);
  return buffer;
}

TEST(PageNumbers, SixStylesOverATable) {
  struct Row {
    int n;
    const char* forms[6];
  };
  const Row rows[] = {
      {1, {"1", "I", "i", "A", "a", "One"}},
      {4, {"4", "IV", "iv", "D", "d", "Four"}},
      {28, {"28", "XXVIII", "xxviii", "AB", "ab", "Twenty-eight"}},
      {0, {"0", "0", "0", "0", "0", "Zero"}},
      {-12, {"-12", "-XII", "-xii", "-L", "-l", "Minus twelve"}},
      {27, {"27", "XXVII", "xxvii", "AA", "aa", "Twenty-seven"}},
      {52, {"52", "LII", "lii", "AZ", "az", "Fifty-two"}},
      {53, {"53", "LIII", "liii", "BA", "ba", "Fifty-three"}},
      {105, {"105", "CV", "cv", "DA", "da", "One hundred five"}},
      {1000, {"1000", "M", "m", "ALL", "all", "One thousand"}},
      {1234, {"1234", "MCCXXXIV", "mccxxxiv", "AUL", "aul", "One thousand, two hundred thirty-four"}},
      {4999, {"4999", "MMMMCMXCIX", "mmmmcmxcix", "GJG", "gjg", "Four thousand, nine hundred ninety-nine"}},
      {5000, {"5000", "********", "********", "GJH", "gjh", "Five thousand"}},
      {-5000, {"-5000", "********", "********", "-GJH", "-gjh", "Minus five thousand"}},
      {20000, {"20000", "********", "********", "ACOF", "acof", "Twenty thousand"}},
      {25000, {"25000", "********", "********", "AJYN", "ajyn", "Twenty-five thousand"}},
      {32767, {"32767", "********", "********", "AVLG", "avlg", "Thirty-two thousand, seven hundred sixty-seven"}},
      {-32768, {"-32768", "********", "********", "-AVLH", "-avlh",
                "Minus thirty-two thousand, seven hundred sixty-eight"}},
  };
  for (const Row& row : rows)
    for (int style = 1; style <= 6; ++style) EXPECT_EQ(styled(style, row.n), row.forms[style - 1]) << row.n;
  EXPECT_EQ(styled(0, 5), "");
  EXPECT_EQ(styled(7, 5), "");
  char words[kNumberTextSize];
  formatWords(words, false, 21);
  EXPECT_STREQ(words, "twenty-one");
  formatWords(words, false, -7);
  EXPECT_STREQ(words, "minus seven");
}

std::time_t fixedClock() {
  std::tm t{};
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 9;
  t.tm_min = 7;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

class Fields : public fonttest::FontSession {
 protected:
  void SetUp() override {
    FontSession::SetUp();
    ASSERT_EQ(newDocumentForTest(), 0);
    setFieldClock(fixedClock);
  }
  void TearDown() override {
    setFieldClock(nullptr);
    freeStories();
    DocumentState& s = documentState();
    for (Handle h : {s.header, s.storyTable, s.frameTable})
      if (h) globalUnlockFree(h);
    s = DocumentState{};
    FontSession::TearDown();
  }
  // The parts of a document these tests use (no resource file here).
  static int newDocumentForTest() {
    DocumentState& s = documentState();
    s = DocumentState{};
    s.header = globalAlloc(0, kDocHeaderSize);
    if (!s.header) return 3;
    initDocHeaderBytes(static_cast<std::uint8_t*>(globalLock(s.header)));
    globalUnlock(s.header);
    s.storyTable = createIdTable(16);
    s.frameTable = createIdTable(16);
    s.currentPage = 3;
    s.firstPageNumber = 1;
    s.pageCount = 10;
    return 0;
  }
  template <typename Fn>
  static void withHeader(Fn fn) {
    fn(static_cast<std::uint8_t*>(globalLock(documentState().header)));
    globalUnlock(documentState().header);
  }
  static Handle headerObject(int isHeader, int position) {
    const Handle h = globalAlloc(0, 38);
    auto* o = static_cast<std::uint8_t*>(globalLock(h));
    std::memset(o, 0, 38);
    o[0] = 17;
    o[36] = static_cast<std::uint8_t>(isHeader);
    o[37] = static_cast<std::uint8_t>(position);
    globalUnlock(h);
    return h;
  }
};

TEST_F(Fields, HeaderTextExpansion) {
  EXPECT_STREQ(expandHeaderText("Page # of &N"), "Page 3 of 10");
  EXPECT_STREQ(expandHeaderText("&p/&n&X!"), "3/10!");
  EXPECT_STREQ(expandHeaderText("&D &T"), "Mar  5 2024 09:07");
  withHeader([](std::uint8_t* h) { doc::putU16(h, kHdrPageNumberStyle, 2); });
  EXPECT_STREQ(expandHeaderText("#"), "III");
  // The output holds at most 127 characters.
  EXPECT_EQ(std::string(expandHeaderText(std::string(100, '#').c_str())).size(), 127u);
}

// A stored size below 6, also a negative one (the word read signed), is measured as 12 and stored so.
TEST_F(Fields, SmallOrNegativeStoredSizeIsMeasuredAndStoredAsTwelve) {
  startPrint(300);
  for (const int stored : {0, 3, -5, -32768}) {
    withHeader([stored](std::uint8_t* h) {
      doc::putU16(h, kHdrPageNumberFont, 2500);
      doc::putU16(h, kHdrPageNumberSize, static_cast<std::uint16_t>(stored));
    });
    std::int16_t box[4];
    measurePageNumber(box, 1);
    EXPECT_EQ(box[3], 240) << stored;
    withHeader([stored](std::uint8_t* h) { EXPECT_EQ(doc::u16At(h, kHdrPageNumberSize), 12) << stored; });
  }
}

TEST_F(Fields, PageNumberTextIsBoundedAndMeasured) {
  startPrint(300);
  withHeader([](std::uint8_t* h) {
    doc::putU16(h, kHdrPageNumberStyle, 6);
    doc::putText(h, kHdrPageNumberPrefix, 20, "Page number of this");
    doc::putText(h, kHdrPageNumberSuffix, 20, "and the suffix text");
    doc::putU16(h, kHdrPageNumberFont, 2500);
    doc::putU16(h, kHdrPageNumberSize, 3);
  });
  const std::string text = pageNumberText(-32768);
  EXPECT_EQ(text.size(), 80u);
  EXPECT_EQ(text.substr(0, 26), "Page number of this Minus ");
  std::int16_t box[4];
  const std::string measured = measurePageNumber(box, 1);
  EXPECT_EQ(measured, "Page number of this One and the suffix text");
  withHeader([](std::uint8_t* h) { EXPECT_EQ(doc::u16At(h, kHdrPageNumberSize), 12); });
  FontMetrics metrics{};
  fontSelect(2500, 12, 0, &metrics);
  int width = 0;
  for (char c : measured) width += fontCharWidth(static_cast<std::uint8_t>(c));
  EXPECT_EQ(box[2], width);
  EXPECT_EQ(getPageNumberWidth(), width);
  EXPECT_EQ(box[3], 240);
}

TEST_F(Fields, EmptyEntryTakesTheDefaultFont) {
  startPrint(300);
  withHeader([](std::uint8_t* h) {
    doc::putText(h, kHdrHeaderFooter + 3 * kHdrEntrySize + 2 * kHdrEntrySize + kEntryText, kEntryTextSize, "# / &N");
  });
  const Handle footer = headerObject(0, 2);
  std::int16_t box[4];
  EXPECT_STREQ(measureHeaderFooter(box, footer), "3 / 10");
  withHeader([](std::uint8_t* h) {
    const std::uint8_t* entry = h + kHdrHeaderFooter + 5 * kHdrEntrySize;
    EXPECT_EQ(doc::u16At(entry, kEntryFont), 2500);
    EXPECT_EQ(doc::u16At(entry, kEntryPointSize), 12);
  });
  EXPECT_GT(box[2], 0);
  EXPECT_EQ(box[3], 240);
  globalFree(footer);
}

// Composition in a real typeface: line widths are the sums of the font layer's widths, and a kerned
// pair is set tighter than the same pair unkerned.
TEST_F(Fields, ComposesInARealTypeface) {
  startPrint(300);
  const std::uint16_t story = createStory(4, 256, 0);
  const std::string text = "AVAVAV WAVE\r";
  {
    auto* s = static_cast<std::uint8_t*>(globalLock(getStoryRecord(story)));
    std::memcpy(globalLock(doc::u16At(s, kStoryText)), text.data(), text.size());
    globalUnlock(doc::u16At(s, kStoryText));
    doc::putU32(s, kStoryLength, static_cast<std::uint32_t>(text.size()));
    globalUnlock(getStoryRecord(story));
  }
  const std::uint16_t frame = createTextFrame(4, story, 0);
  linkFrameAfter(story, 0, frame);
  auto setFrame = [&](bool kerning) {
    auto* f = static_cast<std::uint8_t*>(globalLock(getFrameRecord(frame)));
    doc::putU16(f, kFrameBox + 4, 14399);
    doc::putU16(f, kFrameBox + 6, 14399);
    doc::putU16(f, kFrameAttrs + kAttrFont, 2500);
    doc::putU16(f, kFrameAttrs + kAttrSize, 24);
    doc::putU16(f, kFrameAttrs + kAttrKerning, kerning);
    globalUnlock(getFrameRecord(frame));
  };
  auto firstLineWidth = [&]() {
    EXPECT_EQ(composeFrame(frame, 0), 0);
    auto* f = static_cast<std::uint8_t*>(globalLock(getFrameRecord(frame)));
    const int width = doc::i16At(f + frameLineOffset(1), kLineWidth);
    globalUnlock(getFrameRecord(frame));
    return width;
  };
  setFrame(false);
  const int plain = firstLineWidth();
  FontMetrics metrics{};
  fontSelect(2500, 24, 0, &metrics);
  int sum = 0;
  for (char c : text) sum += c == '\r' ? 0 : fontCharWidth(static_cast<std::uint8_t>(c));
  EXPECT_EQ(plain, sum);
  setFrame(true);
  EXPECT_LT(firstLineWidth(), plain);
}

}  // namespace
