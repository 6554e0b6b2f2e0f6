// Loading a stored page from the working file: boxes to view units, attached data in handles of their
// own, and damaged pages that leave nothing behind to be written back.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "document/model/doc_header.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "tests/document_model/document_session.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void appendU32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Bytes record(std::uint8_t type, std::size_t size, std::int16_t left, std::int16_t right) {
  Bytes r(size, 0);
  r[0] = type;
  doc::putU16(r.data(), 2, static_cast<std::uint16_t>(left));
  doc::putU16(r.data(), 4, 180);
  doc::putU16(r.data(), 6, static_cast<std::uint16_t>(right));
  doc::putU16(r.data(), 8, 360);
  return r;
}

void appendBlock(Bytes& out, const Bytes& block) {
  appendU32(out, static_cast<std::uint32_t>(block.size()));
  out.insert(out.end(), block.begin(), block.end());
}

class PageReadTest : public doctest::DocumentSession {
 protected:
  // Writes the working file with `page` at position 2000 as page n (0-based).
  void storePage(int n, const Bytes& page) {
    Bytes file(2000, 0);
    file.insert(file.end(), page.begin(), page.end());
    std::ofstream(folder + "/WORK.$$$", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    std::strcpy(documentState().workingPath, "C:\\WORK.$$$");
    auto* h = static_cast<std::uint8_t*>(globalLock(getDocHeader()));
    doc::putU32(h, kHdrPagePositions + 4 * static_cast<std::size_t>(n), 2000);
    globalUnlock(getDocHeader());
  }

  int headerCurrentPage() {
    const int page = doc::u16At(static_cast<const std::uint8_t*>(globalLock(getDocHeader())), kHdrCurrentPage);
    globalUnlock(getDocHeader());
    return page;
  }
};

TEST_F(PageReadTest, PageNeverStoredIsEmpty) {
  ASSERT_EQ(addPageObject(makeObject(2, 36, 0, 0, 1, 1)), 0);
  EXPECT_EQ(readKARDOPage(4, 1), 0);
  EXPECT_EQ(countofKARDOObject(), 0);
  EXPECT_EQ(documentState().currentPage, 1);
  EXPECT_EQ(readKARDOPage(32, 1), 1);  // beyond the 32 stored positions
}

TEST_F(PageReadTest, StoredPageIsLoaded) {
  Bytes page;
  appendBlock(page, record(5, 46, 360, 720));
  Bytes picture = record(9, 46, 18, 36);
  doc::putU16(picture.data(), kObjData, 1);          // data follow
  doc::putU16(picture.data(), kObjScreenCopy, 321);  // a handle of another run
  doc::putU32(picture.data(), kObjKept40, 77);
  for (int i = 0; i < 10; ++i) picture.push_back(static_cast<std::uint8_t>(i));
  appendBlock(page, picture);
  appendU32(page, 0);
  storePage(2, page);

  ASSERT_EQ(readKARDOPage(2, 1), 0);
  ASSERT_EQ(countofKARDOObject(), 2);
  EXPECT_EQ(documentState().currentPage, 3);
  EXPECT_EQ(headerCurrentPage(), 3);
  EXPECT_FALSE(isPageModified());
  EXPECT_TRUE(isDocModified());

  const auto* ellipse = static_cast<const std::uint8_t*>(globalLock(getPageObject(0)));
  EXPECT_EQ(doc::i16At(ellipse, 2), 20);  // 360 twips at 18 twips per unit
  EXPECT_EQ(doc::i16At(ellipse, 6), 40);
  globalUnlock(getPageObject(0));

  const auto* bitmap = static_cast<const std::uint8_t*>(globalLock(getPageObject(1)));
  const Handle data = doc::u16At(bitmap, kObjData);
  EXPECT_EQ(doc::u16At(bitmap, kObjScreenCopy), 0);
  EXPECT_EQ(doc::u32At(bitmap, kObjKept40), 0u);
  EXPECT_EQ(doc::u32At(bitmap, kObjDataLength), 10u);
  globalUnlock(getPageObject(1));
  ASSERT_NE(data, 0);
  EXPECT_EQ(globalSize(data), 10u);
  EXPECT_EQ(static_cast<const std::uint8_t*>(globalLock(data))[9], 9);
  globalUnlock(data);

  ASSERT_EQ(readKARDOPage(2, 2), 0);  // twips kept
  const auto* kept = static_cast<const std::uint8_t*>(globalLock(getPageObject(0)));
  EXPECT_EQ(doc::i16At(kept, 2), 360);
  globalUnlock(getPageObject(0));
}

TEST_F(PageReadTest, DamagedPagesLeaveAnEmptyCleanList) {
  struct Case {
    const char* name;
    Bytes page;
  };
  Bytes good;
  appendBlock(good, record(4, 46, 0, 18));
  Bytes truncated = good;
  appendU32(truncated, 46);
  truncated.resize(truncated.size() + 20);  // the block ends early
  Bytes tooShort = good;
  appendBlock(tooShort, record(3, 20, 0, 18));  // a text frame record needs 48 bytes
  Bytes noEnd = good;                           // the file ends without the closing zero
  Bytes huge = good;
  appendU32(huge, 0x7FFFFFFF);
  for (const Case& c : {Case{"truncated", truncated}, {"short record", tooShort}, {"no end", noEnd},
                        {"huge block", huge}}) {
    storePage(0, c.page);
    EXPECT_EQ(readKARDOPage(0, 1), 1) << c.name;
    EXPECT_EQ(countofKARDOObject(), 0) << c.name;
    EXPECT_FALSE(isPageModified()) << c.name;
    EXPECT_EQ(documentState().currentPage, 1) << c.name;
  }
}

TEST_F(PageReadTest, MoreThanAPageHoldsIsRefused) {
  Bytes page;
  for (int i = 0; i < kMaxPageObjects + 1; ++i) appendBlock(page, record(2, 36, 0, 18));
  appendU32(page, 0);
  storePage(0, page);
  EXPECT_EQ(readKARDOPage(0, 1), 1);
  EXPECT_EQ(countofKARDOObject(), 0);
}

}  // namespace
