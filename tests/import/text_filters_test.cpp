// The text filters over files built from the formats' layouts: the text and runs each leaves in a story.
#include "document/model/document.h"
#include "foundation/tables/id_table.h"
#include "tests/import/import_fixture.h"

namespace importtest {
namespace {

// What an import left in the story, copied out so that a test can compare it after the story's
// memory is unlocked or replaced.
struct Imported {
  std::string text;                     // the counted text
  std::vector<std::uint16_t> runFlags;  // the flags of the character runs, in order
};

// Gives each test a fresh document state with one empty story, whose handle is passed to the
// filters as their target. A test that needs a clean target partway through calls newStory()
// again, which replaces both id and handle.
class TextFilters : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    documentState() = DocumentState{};
    // The state was just reset, so both tables must exist again before newStory() creates a story.
    documentState().storyTable = createIdTable(16);
    documentState().frameTable = createIdTable(16);
    newStory();
  }
  // Frees the existing stories first, so a handle saved from before the call must not be used
  // afterwards.
  void newStory() {
    freeStories();
    id = createStory(20, 0, 0);
    ASSERT_NE(id, 0);
    handle = getStoryRecord(id);
    auto* record = static_cast<std::uint8_t*>(globalLock(handle));
    // The story starts with one character run at position 0 with flags 0. That is why the expected
    // run lists begin with 0 and why an import without formatting leaves {0}.
    insertStyleRun(handle, record, 0, 2500 | 12u << 16, 0);
    globalUnlock(handle);
  }
  void TearDown() override {
    // Stories are freed while the state still holds its tables; the reset on the next line drops
    // them.
    freeStories();
    documentState() = DocumentState{};
    ImportTest::TearDown();
  }

  // Copies the run flags and then exactly kStoryLength bytes of text. A story with no text handle
  // gives an empty string.
  Imported story() const {
    const auto* record = static_cast<const std::uint8_t*>(globalLock(handle));
    Imported result;
    for (int n = 0; n < doc::u16At(record, kStoryRunCount); ++n)
      result.runFlags.push_back(doc::u16At(record, storyRunOffset(n) + kRunWord0));
    const Handle text = doc::u16At(record, kStoryText);
    const std::uint32_t length = doc::u32At(record, kStoryLength);
    globalUnlock(handle);
    if (text != kNoHandle) {
      // The block may be larger than the text but never smaller, otherwise the copy below would
      // read past its end.
      EXPECT_GE(globalSize(text), length);
      result.text.assign(static_cast<const char*>(globalLock(text)), length);
      globalUnlock(text);
    }
    return result;
  }

  std::uint16_t id = 0;
  Handle handle = kNoHandle;
};

TEST_F(TextFilters, PlainText) {
  // A single line end becomes a space and a blank line becomes two CRs. In the last case the bytes
  // 80, FF and 01 are dropped, CR LF becomes a space and 1A ends the text, so "after" is not
  // imported.
  struct Case {
    const char* name;
    std::string file, text;
  } cases[] = {
      {"lines joined, blank line", "one\r\ntwo\r\n\r\nthree\r\n", "one two\r\rthree\r"},
      {"indented line", "first\r\n\tsecond\r\n", "first\r\tsecond\r"},
      {"line feeds alone, as CR LF", "one\ntwo\n\nthree\n\tfour\n", "one two\r\rthree\r\tfour\r"},
      {"mixed ends", "a\r\nb\n\r\nc\rd\n", "a b\r\rcd\r"},
      {"high and control bytes", "a\x80\xFF" "b\x01\r\nc\x1A" "after", "ab c\r"},
  };
  // All cases import into the same story, so each exact comparison also shows that the filter
  // replaces the previous text instead of appending to it.
  for (const Case& c : cases) {
    ASSERT_EQ(importPlainText(put("A.TXT", c.file), handle), 0) << c.name;
    EXPECT_EQ(story().text, c.text) << c.name;
  }
  const auto* record = static_cast<const std::uint8_t*>(globalLock(handle));
  EXPECT_STREQ(reinterpret_cast<const char*>(record + kStoryName), "A.TXT");
  globalUnlock(handle);
}

TEST_F(TextFilters, WordProcessorFormats) {
  // The expected runs hold flags only: 0x80 is bold, 0x40 italic and 0x08 underline. In the first
  // WordStar case 8D 0A vanishes, E4 loses its high bit and becomes "d", the 02 bytes switch bold
  // on and off around "B", 1D skips its two counted bytes "zz", and 1A ends the file before "y".
  struct Case {
    const char* name;
    TextFilter filter;
    std::string file, text;
    std::vector<std::uint16_t> runs;
  } cases[] = {
      {"WordPerfect 5 bold", importWordPerfect5,
       bytes({0xFF, 'W', 'P', 'C'}) + le32(16) + std::string(8, '\0') + "a " +
           bytes({0xC3, 0x0C, 0xC3}) + "word" + bytes({0xC4, 0x0C, 0xC4}) + " b" + bytes({0x0A, 0xD4, 1}) + le16(3) + "xyz",
       "a word b\r\r", {0, 0x80, 0}},
      {"WordPerfect 5 tab function", importWordPerfect5,
       bytes({0xFF, 'W', 'P', 'C'}) + le32(16) + std::string(8, '\0') + "1." +
           bytes({0xC1, 0x00, 0, 0, 0x2C, 0x01, 0, 0, 0xC1}) + "Before",
       "1.\tBefore\r", {0}},
      {"WordPerfect 4.2", importWordPerfect42,
       "x" + bytes({0x9D}) + "b" + bytes({0x9C, 0xC2, 1, 2, 0xD1, 9, 9, 0xD1, 0x94}) + "u" + bytes({0x95, 0x0A}),
       "xbu\r\r", {0, 0x80, 0x08, 0}},
      {"WordStar", importWordStar, "soft" + bytes({0x8D, 0x0A}) + "end" + bytes({0xE4, 0x02}) + "B" + bytes({0x02, 0x0D, 0x0A, 0x1D}) + le16(2) + "zz" + "x" + bytes({0x1A}) + "y",
       "softenddB\rx\r", {0, 0x80, 0}},
      {"WordStar bold and underline ended with the high bit set", importWordStar,
       "a" + bytes({0x02}) + "bold" + bytes({0x82}) + " " + bytes({0x13}) + "under" + bytes({0x93}) + " plain",
       "abold under plain\r", {0, 0x80, 0, 0x08, 0}},
      {"WordStar 2000 hidden header", importWordStar2000,
       bytes({0x7F, 0x46, 0x7F}) + "header" + bytes({0x7F, 0x46, 0x7F}) + "body" + bytes({0x7F, 0x04, 0x7F}) + "i" + bytes({0x0D, 0x0A, 0x7F, 0x01, 0x7F}) + "gone",
       "bodyi\r\r", {0, 0x40}},
      {"EBCDIC without introducer", importEbcdicText, bytes({0xC1, 0xC2, 0x0C}), "\r", {0}},
      {"EBCDIC unit", importEbcdicText,
       be16(9) + bytes({0xE8, 0x07, 0x00, 0xC8, 0x89, 0x2B, 0xD1, 0x03, 0xAA, 0xBB, 0x40, 0x5A, 0x0C, 0xC1}),
       "Hi ]\r\r", {0}},
      {"marked text, short file", importMarkedText, le16(0x42) + "abc", "\r", {0}},
      {"marked text", importMarkedText, le16(0x42) + std::string(1022, ' ') + "ab" + bytes({0xC3, 0x02, 0x07, 0x04, 0, 0}) + "c" + bytes({0x0E}) + "d",
       "abCc\r", {0, 0x80, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new story for each case keeps the runs of one format out of the next comparison.
    newStory();
    ASSERT_EQ(c.filter(put("W.DOC", c.file), handle), 0);
    const Imported result = story();
    EXPECT_EQ(result.text, c.text);
    EXPECT_EQ(result.runFlags, c.runs);
  }
}

TEST_F(TextFilters, WordDosRunsAndLimits) {
  // Text "ab\tcd" at 128, one character-property page after it whose second entry is bold.
  std::string file(128, '\0');
  file.replace(0, 6, bytes({0x31, 0xBE, 0, 0, 0, 0xAB}));
  const std::string text = "ab\tc" + bytes({0x0B}) + "d";
  // This field holds the file offset where the text ends, not its length: 128 + 6 = 134.
  file.replace(14, 4, le32(128 + static_cast<std::uint32_t>(text.size())));
  file.replace(18, 2, le16(3));
  file += text;
  // Pads the text to the next multiple of 128, so that the property page lands at 256.
  file.resize(256, '\0');
  std::string page(128, '\0');
  // The page opens with the offset where the text starts. Six-byte entries follow, each with the
  // offset where its stretch ends and a property offset counted from byte 4; byte 127 holds the
  // number of entries. So "ab" (128 to 130) has no properties, and the rest up to 134 uses those
  // at 20 + 4 = 24.
  page.replace(0, 4, le32(128));
  page.replace(4, 6, le32(130) + bytes({0xFF, 0}));
  page.replace(10, 6, le32(134) + bytes({20, 0}));
  page[127] = 2;
  page.replace(24, 3, bytes({2, 0, 1}));  // the property at 20 + 4: length 2, bold
  ASSERT_EQ(importWordDos(put("A.DOC", file + page), handle), 0);
  const Imported result = story();
  EXPECT_EQ(result.text, "ab\tc\rd\r") << "tabs kept, 0B a paragraph end";
  EXPECT_EQ(result.runFlags, (std::vector<std::uint16_t>{0, 0x80}));

  // Entries with no properties (0xFF) or with an offset past the page keep the default style; fuzzing
  // found the page indexed with 0xFF before the check.
  std::string offPage = page;
  offPage.replace(4, 6, le32(129) + bytes({0xFF, 0}));
  // 124 + 4 = 128 is the first byte past the page, the smallest offset that must be rejected; 0xFE
  // in the third entry lies far beyond it.
  offPage.replace(10, 6, le32(131) + bytes({124, 0}));
  offPage.replace(16, 6, le32(134) + bytes({0xFE, 0}));
  offPage[127] = 3;
  newStory();
  ASSERT_EQ(importWordDos(put("C.DOC", file + offPage), handle), 0);
  EXPECT_EQ(story().text, "ab\tc\rd\r");
  // Three entries that all fall back to the default style leave one run, not three.
  EXPECT_EQ(story().runFlags, (std::vector<std::uint16_t>{0}));

  std::string tooLong(128, '\0');
  // A text length of 65537, one more than 65536, in a file of only 128 bytes.
  tooLong.replace(14, 4, le32(128 + 65537));
  EXPECT_EQ(importWordDos(put("B.DOC", tooLong), handle), 1);
  EXPECT_EQ(operationStatus, kWordDosBadLength);
  // The list has not been cleared during this test, so it also shows that the two successful
  // imports gave no message.
  EXPECT_EQ(shown, std::vector<std::string>{kWordDosErrorText});
  EXPECT_EQ(story().text, "ab\tc\rd\r") << "a failing filter leaves the story alone";
}

TEST_F(TextFilters, SignedTextPropertyPages) {
  // Text at 256..262, the property table at 200 with one page (number 3) whose second entry is italic.
  std::string file(384, '\0');
  file.replace(0, 2, bytes({0x01, 0xFE}));
  file.replace(34, 4, le32(256));
  file.replace(38, 4, le32(262));
  file.replace(46, 4, le32(200));
  file.replace(50, 2, le16(10));
  // One stretch of text, 256 to 262, described by page 3. Pages are 128 bytes, so it starts at 3 *
  // 128 = 384, exactly where the file ends and the page is appended.
  file.replace(200, 10, le32(256) + le32(262) + le16(3));
  file.replace(256, 6, "ab" + bytes({0x0B, 0x01}) + "cd");
  std::string page(128, '\0');
  page.replace(0, 8, le32(256) + le32(259));
  // With two entries the page holds three four-byte positions, so the one-byte property offsets
  // start at 12. The first entry's 0 means no properties; the second's 40 leads to the italic word
  // at 41. Italic starts at 259, on the dropped byte 01, and so covers "cd".
  page[4 * 2 + 4] = 0;
  page[4 * 2 + 5] = 40;
  page.replace(41, 2, le16(2));
  page[127] = 2;
  ASSERT_EQ(importSignedText(put("S.DOC", file + page), handle), 0);
  const Imported result = story();
  EXPECT_EQ(result.text, "ab\rcd\r");
  EXPECT_EQ(result.runFlags, (std::vector<std::uint16_t>{0, 0x40}));

  std::string empty = file;
  // The text now ends at 200, before its start at 256, which must be refused as unreadable.
  empty.replace(38, 4, le32(200));
  EXPECT_EQ(importSignedText(put("E.DOC", empty), handle), 1);
  EXPECT_EQ(operationStatus, kStatusImportUnreadable);
}

TEST_F(TextFilters, UnreadableFiles) {
  // These are type numbers as textFilterFor() takes them, not positions in a list.
  for (int type : {0, 129, 130, 134, 135, 136, 137, 138}) {
    EXPECT_EQ(textFilterFor(type)("C:\\MISSING.TXT", handle), 1) << type;
    EXPECT_EQ(operationStatus, kStatusImportUnreadable) << type;
  }
  // A number without a filter gives a null pointer, so a caller has to test the result before
  // calling it.
  EXPECT_EQ(textFilterFor(132), nullptr);
}

}  // namespace
}  // namespace importtest
