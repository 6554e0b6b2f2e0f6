// The document model: a new document's header, the page object list, duplicates, unit conversions
// and the folders of program and data files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/model/doc_header.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "tests/document_model/document_session.h"

namespace {

using doctest::DocumentSession;

bool isFreed(Handle h) {
  const HandleEntry* entry = globalEntry(h);
  return entry == nullptr || entry->state == kEntryFree;
}

TEST_F(DocumentSession, NewHeaderHasTheDefaults) {
  const auto* h = static_cast<const std::uint8_t*>(globalLock(getDocHeader()));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::memcmp(h + 2, "KARDO\0", 6), 0);
  struct Field {
    std::size_t offset;
    std::uint16_t value;
  };
  for (const Field f : {Field{0, 1024}, {8, 384}, {10, 3}, {18, 1}, {20, 1}, {22, 1}, {24, 1}, {70, 1}, {72, 1},
                        {74, 1}, {76, 1}, {78, 0x4080}, {84, 12240}, {86, 15840}, {88, 0}, {90, 720},
                        {216, 12}, {218, 0}}) {
    EXPECT_EQ(doc::u16At(h, f.offset), f.value) << "offset " << f.offset;
  }
  for (std::size_t at = 640; at < 1024; ++at) ASSERT_EQ(h[at], 0) << "offset " << at;
  globalUnlock(getDocHeader());
  EXPECT_EQ(documentState().currentPage, 1);
  EXPECT_EQ(countofKARDOObject(), 0);
  EXPECT_FALSE(isModified());
}

TEST_F(DocumentSession, PageNumberSizeBelowSixIsTwelve) {
  std::uint8_t header[kDocHeaderSize];
  initDocHeaderBytes(header);
  for (const auto& [stored, used] : {std::pair{3, 12}, {5, 12}, {0, 12}, {-5, 12}, {-32768, 12}, {6, 6}, {24, 24}}) {
    doc::putU16(header, kHdrPageNumberSize, static_cast<std::uint16_t>(stored));
    EXPECT_EQ(pageNumberPointSize(header), used) << stored;
  }
}

TEST_F(DocumentSession, ListHoldsFourHundredObjects) {
  Handle first = 0;
  for (int i = 0; i < kMaxPageObjects; ++i) {
    const Handle h = makeObject(2, 36, 0, 0, 10, 10);
    if (i == 0) first = h;
    ASSERT_EQ(addPageObject(h), 0) << i;
  }
  clearModified();
  const Handle extra = makeObject(2, 36, 0, 0, 10, 10);
  EXPECT_EQ(addPageObject(extra), -1);
  EXPECT_TRUE(isModified());  // marked even when refused
  EXPECT_EQ(countofKARDOObject(), 400);
  EXPECT_EQ(findPageObject(extra), -1);
  EXPECT_EQ(findPageObject(first), 0);
  EXPECT_EQ(getPageObject(400), 0);
  EXPECT_EQ(getPageObject(-1), 0);
  globalFree(extra);
  freePageObjects();
  EXPECT_EQ(countofKARDOObject(), 0);
  EXPECT_TRUE(isFreed(first));
}

TEST_F(DocumentSession, FreeingAPictureFreesItsData) {
  const Handle pic = makeObject(9, 46, 0, 0, 10, 10);
  const Handle data = globalAlloc(0, 100);
  const Handle screen = globalAlloc(0, 50);
  auto* p = static_cast<std::uint8_t*>(globalLock(pic));
  doc::putU16(p, kObjData, data);
  doc::putU16(p, kObjScreenCopy, screen);
  globalUnlock(pic);
  ASSERT_EQ(addPageObject(pic), 0);
  EXPECT_EQ(objectSize(pic), 46u + 100u + 50u);
  freePageObject(0);
  EXPECT_TRUE(isFreed(data));
  EXPECT_TRUE(isFreed(screen));
  EXPECT_EQ(getPageObject(0), pic);  // the entry is the caller's to remove
}

TEST_F(DocumentSession, DuplicatesHaveTheirOwnData) {
  const Handle frame = makeObject(3, 48, 1, 2, 3, 4);
  auto* p = static_cast<std::uint8_t*>(globalLock(frame));
  doc::putU16(p, kObjFrameId, 7);
  globalUnlock(frame);
  const Handle frameCopy = duplicateObject(frame);
  ASSERT_NE(frameCopy, 0);
  p = static_cast<std::uint8_t*>(globalLock(frameCopy));
  EXPECT_EQ(p[0], 3);
  EXPECT_EQ(doc::u16At(p, kObjFrameId), 0);
  EXPECT_EQ(doc::i16At(p, kObjBox + 6), 4);
  globalUnlock(frameCopy);

  const Handle pic = makeObject(11, 144, 0, 0, 5, 5);
  const Handle data = globalAlloc(0, 64);
  globalFill(data, 0x5A);
  p = static_cast<std::uint8_t*>(globalLock(pic));
  doc::putU16(p, kObjData, data);
  doc::putU16(p, kObjScreenCopy, globalAlloc(0, 8));
  doc::putU32(p, kObjKept40, 99);
  globalUnlock(pic);
  const Handle picCopy = duplicateObject(pic);
  ASSERT_NE(picCopy, 0);
  p = static_cast<std::uint8_t*>(globalLock(picCopy));
  const Handle copiedData = doc::u16At(p, kObjData);
  EXPECT_EQ(doc::u16At(p, kObjScreenCopy), 0);
  EXPECT_EQ(doc::u32At(p, kObjKept40), 0u);
  globalUnlock(picCopy);
  ASSERT_NE(copiedData, 0);
  EXPECT_NE(copiedData, data);
  EXPECT_EQ(globalSize(copiedData), globalSize(data));
  EXPECT_EQ(static_cast<std::uint8_t*>(globalLock(copiedData))[63], 0x5A);
  globalUnlock(copiedData);
}

TEST_F(DocumentSession, DuplicateRefusedWhenMemoryIsShort) {
  const Handle pic = makeObject(9, 46, 0, 0, 5, 5);
  exhaustMemory();
  EXPECT_EQ(duplicateObject(pic), 0);
}

// The three view scales: the display's own dot size, the zoomed-in half and the zoomed-out double.
struct ConversionCase {
  int scale;
  int twips;
  int view;
};

TEST_F(DocumentSession, TwipsToViewTruncatesTowardZero) {
  for (const ConversionCase c : {ConversionCase{2, -7, -3}, {18, 35, 1}, {18, -35, -1}, {18, 12240, 680},
                                 {9, -17, -1}, {9, 100, 11}, {36, 71, 1}, {36, -71, -1}, {36, -72, -2}}) {
    doctest::gVideo.dotSizeX = doctest::gVideo.dotSizeY = static_cast<std::uint16_t>(c.scale);
    loadViewScale();
    EXPECT_EQ(twipsToViewX(c.twips), c.view) << c.scale << " " << c.twips;
    EXPECT_EQ(twipsToViewY(c.twips), c.view) << c.scale << " " << c.twips;
    EXPECT_EQ(viewToTwipsX(c.view), c.view * c.scale);
  }
}

TEST_F(DocumentSession, BoxesConvertWithTheirOwnAxis) {
  doctest::gVideo.dotSizeX = 18;
  doctest::gVideo.dotSizeY = 24;
  loadViewScale();
  std::uint8_t record[48] = {3};
  const std::int16_t box[4] = {360, 480, -37, 1000};
  for (int i = 0; i < 4; ++i) doc::putU16(record, 2 + 2 * i, static_cast<std::uint16_t>(box[i]));
  objectToView(record);
  EXPECT_EQ(doc::i16At(record, 2), 20);
  EXPECT_EQ(doc::i16At(record, 4), 20);
  EXPECT_EQ(doc::i16At(record, 6), -2);
  EXPECT_EQ(doc::i16At(record, 8), 41);
  objectToTwips(record);
  EXPECT_EQ(doc::i16At(record, 2), 360);
  EXPECT_EQ(doc::i16At(record, 6), -36);
  EXPECT_EQ(doc::i16At(record, 8), 984);
}

TEST_F(DocumentSession, FoldersOfProgramAndDataFiles) {
  char out[kPathSize];
  resolveDirPath(out, "");
  EXPECT_STREQ(out, "P:\\");
  resolveDirPath(out, "\\FONTS\\");
  EXPECT_STREQ(out, "P:\\FONTS\\");
  resolveDirPath(out, "D:\\X\\");
  EXPECT_STREQ(out, "D:\\X\\");
  resolveDataPath(out, "C:\\A.TXT");
  EXPECT_STREQ(out, "C:\\A.TXT");
  resolveDataPath(out, "HQ.FNT");  // no settings loaded: the program folder
  EXPECT_STREQ(out, "P:\\HQ.FNT");
  makeProgramFilePath(out, "IF.LST");
  EXPECT_STREQ(out, "P:\\IF.LST");
  const std::string longName(90, 'A');
  resolveDirPath(out, longName.c_str());
  EXPECT_STREQ(out, "");  // never past the 80-byte buffer

  const char* hostArgv[] = {"/usr/lib/inkstead/IK.LYT", nullptr};
  initDocEngine(hostArgv);
  EXPECT_STREQ(programFolder(), "P:\\");
  const char* dosArgv[] = {"C:\\IK\\IK.LYT", nullptr};
  initDocEngine(dosArgv);
  EXPECT_STREQ(programFolder(), "C:\\IK\\");
}

TEST_F(DocumentSession, ClosingFreesEveryBlock) {
  const std::uint32_t before = globalAvailKB(kMemCon | kMemExp | kMemExt | kMemVir);
  closeDocument();
  EXPECT_EQ(getDocHeader(), 0);
  ASSERT_EQ(newDocument(), 0);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(addPageObject(makeObject(5, 46, 0, 0, 9, 9)), 0);
  closeDocument();
  ASSERT_EQ(newDocument(), 0);
  EXPECT_EQ(globalAvailKB(kMemCon | kMemExp | kMemExt | kMemVir), before);
}

TEST_F(DocumentSession, TextArtServicesTakeOverTheList) {
  static int freed = 0;
  static int marked = 0;
  ProgramServices s;
  s.freeObject = [](Handle) { ++freed; };
  s.markModified = [] { ++marked; };
  s.noDocument = true;
  s.pageObjectLimit = 200;
  setProgramServices(s);
  EXPECT_EQ(getDocHeader(), 0);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(addPageObject(static_cast<Handle>(900 + i)), 0);
  EXPECT_EQ(addPageObject(1), -1);
  EXPECT_EQ(marked, 201);
  EXPECT_FALSE(isModified());
  freePageObjects();
  EXPECT_EQ(freed, 200);
  setProgramServices({});
}

}  // namespace
