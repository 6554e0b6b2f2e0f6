// The PCX and DCX writer: its run-length form, files read back by netpbm's pcxtoppm (a DCX page cut
// out at its offset), ImageMagick's list of a DCX file's pages, write failures and the page table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "document/pictures/pcx_writer.h"
#include "platform/dos/critical.h"
#include "tests/pictures/picture_fixture.h"

namespace {

using pictest::Picture;
using PcxTest = pictest::PictureTest;

std::vector<std::uint8_t> encoded(std::vector<std::uint8_t> row) {
  std::vector<std::uint8_t> out;
  pcxEncodeRow(row, out);
  return out;
}

std::uint32_t le32(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint8_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24;
}

TEST_F(PcxTest, RowEncoding) {
  EXPECT_EQ(encoded(std::vector<std::uint8_t>(216, 0xFF)),
            (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xDB, 0xFF}));
  EXPECT_EQ(encoded({0x00, 0xC0, 0xC0, 0x12}),
            (std::vector<std::uint8_t>{0xC1, 0x00, 0xC1, 0xC0, 0xC1, 0xC0, 0xC1, 0x12}));
  EXPECT_EQ(encoded({0x55}), (std::vector<std::uint8_t>{0xC1, 0x55}));
  EXPECT_EQ(encoded(std::vector<std::uint8_t>(64, 0x3A)), (std::vector<std::uint8_t>{0xFF, 0x3A, 0xC1, 0x3A}));
  EXPECT_EQ(encoded({1, 2, 3}).size(), 6u);
}

// The run-length form a byte at a time: the longest run of equal bytes up to 63, a C0h byte alone.
std::vector<std::uint8_t> plainEncoded(const std::vector<std::uint8_t>& row) {
  std::vector<std::uint8_t> out;
  for (std::size_t at = 0; at < row.size();) {
    std::size_t length = 1;
    while (row[at] != 0xC0 && length < 63 && at + length < row.size() && row[at + length] == row[at]) ++length;
    out.push_back(static_cast<std::uint8_t>(0xC0 | length));
    out.push_back(row[at]);
    at += length;
  }
  return out;
}

// Rows of runs of every length from 1 to past 63 (C0h among the values), cut at every length; runs
// near 47, 55 and 63 bytes long often, where one pair per run stops being enough.
TEST_F(PcxTest, RowEncodingEqualsThePlainForm) {
  std::mt19937 random(3201);
  for (int repeat = 0; repeat < 2000; ++repeat) {
    std::vector<std::uint8_t> row;
    const std::size_t size = random() % 300;
    const std::uint8_t values[] = {0xFF, 0x00, 0xC0, 0xC1, 0x7F, 0x80};
    while (row.size() < size) {
      const std::uint8_t value = random() % 3 == 0 ? static_cast<std::uint8_t>(random()) : values[random() % 6];
      const std::size_t kind = random() % 8;
      const std::size_t run = kind < 2 ? random() % 140 : kind == 2 ? 40 + random() % 30 : 1 + random() % 3;
      row.insert(row.end(), std::min(run, size - row.size()), value);
    }
    ASSERT_EQ(encoded(row), plainEncoded(row)) << "row of " << size << " bytes, case " << repeat;
  }
}

TEST_F(PcxTest, PcxFileReadsBackInNetpbm) {
  IK_NEED_TOOL("pcxtoppm");
  for (const auto& size : {std::pair{37, 11}, std::pair{640, 3}, std::pair{8, 1}}) {
    const Picture picture = pictest::randomPicture(size.first, size.second, 9, 30);
    const auto block = pictest::toBitmap(picture);
    pictest::writeFile(host("SAVE.PCX"), "an older picture");
    ASSERT_EQ(pcxCreate("C:\\SAVE.PCX", size.first, size.second), 0);
    pcxWriteRow(block.data() + 4, bitmapRowBytes(size.first));  // not yet in place of the old file
    EXPECT_EQ(pictest::readFile(host("SAVE.PCX")), "an older picture");
    for (int y = 1; y < size.second; ++y) pcxWriteRow(bitmapRow(block.data(), y), bitmapRowBytes(size.first));
    ASSERT_EQ(pcxClose(), 0);
    ASSERT_EQ(pictest::runTool({"pcxtoppm", host("SAVE.PCX")}, "", host("out.ppm")), 0);
    EXPECT_EQ(pictest::fromNetpbm(pictest::readFile(host("out.ppm"))), picture);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);  // SAVE.PCX, out.ppm

  // Rows before any file and after the close write nothing.
  pcxWriteRow(std::vector<std::uint8_t>(4, 0).data(), 4);
  EXPECT_EQ(pictest::readFile(host("SAVE.PCX")).size(), 128u + 2);  // the last file: one row of one byte
}

TEST_F(PcxTest, WriteFailuresAreReportedAndLoseNothing) {
  pictest::writeFile(host("KEEP.PCX"), "keep me");
  ASSERT_EQ(pcxCreate("C:\\KEEP.PCX", 16, 2), 0);
  dos::injectHostError(ENOSPC, 1);
  pcxWriteRow(std::vector<std::uint8_t>{1, 2}.data(), 2);
  pcxWriteRow(std::vector<std::uint8_t>{1, 2}.data(), 2);
  EXPECT_NE(pcxClose(), 0);
  EXPECT_EQ(pictest::readFile(host("KEEP.PCX")), "keep me");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

  // A DCX page whose row failed is not counted.
  dcxSetFolder("C:\\");
  ASSERT_EQ(dcxCreate(), 0);
  dcxBeginPage();
  dos::injectHostError(ENOSPC, 1);
  pcxWriteRow(std::vector<std::uint8_t>(216, 0xFF).data(), 216);
  EXPECT_NE(dcxEndPage(), 0);
  const char* name = dcxFinish();
  ASSERT_NE(name, nullptr);
  const std::string bytes = pictest::readFile(dos::hostPathOf(name));
  EXPECT_EQ(le32(bytes, 4), 0u);
}

TEST_F(PcxTest, DcxPagesReadBackAndTheTableKeepsItsEnd) {
  const int heights[] = {5, 1, 12};
  std::vector<Picture> pages;
  dcxSetFolder("C:\\");
  ASSERT_EQ(dcxCreate(), 0);
  for (int page = 0; page < 3; ++page) {
    pages.push_back(pictest::randomPicture(kDcxPageDots, heights[page], 40 + page, 5));
    const auto block = pictest::toBitmap(pages.back());
    dcxBeginPage();
    for (int y = 0; y < heights[page]; ++y) pcxWriteRow(bitmapRow(block.data(), y), kDcxPageRowBytes);
    ASSERT_EQ(dcxEndPage(), 0);
  }
  const char* finished = dcxFinish();
  ASSERT_NE(finished, nullptr);
  const std::string name = finished;
  EXPECT_EQ(name.substr(name.size() - 4), ".CTP");
  EXPECT_STREQ(dcxFinish(), name.c_str());  // without an open file: the last name, nothing written
  const std::string path = dos::hostPathOf(name);
  const std::string bytes = pictest::readFile(path);
  ASSERT_GE(bytes.size(), 256u);
  EXPECT_EQ(le32(bytes, 0), kDcxMagic);
  EXPECT_EQ(le32(bytes, 4), 256u);
  EXPECT_EQ(le32(bytes, 16), 0u);

  if (pictest::haveTool("pcxtoppm")) {
    for (int page = 0; page < 3; ++page) {
      const std::uint32_t start = le32(bytes, 4 + 4 * page);
      const std::uint32_t end = page < 2 ? le32(bytes, 8 + 4 * page) : static_cast<std::uint32_t>(bytes.size());
      pictest::writeFile(host("page.pcx"), bytes.substr(start, end - start));
      ASSERT_EQ(pictest::runTool({"pcxtoppm", host("page.pcx")}, "", host("page.ppm")), 0);
      EXPECT_EQ(pictest::fromNetpbm(pictest::readFile(host("page.ppm"))), pages[page]) << page;
    }
  }
  if (pictest::haveTool("identify")) {
    ASSERT_EQ(pictest::runTool({"identify", "-format", "%wx%h\n", "dcx:" + path}, "", host("list.txt")), 0);
    EXPECT_EQ(pictest::readFile(host("list.txt")), "1728x5\n1728x1\n1728x12\n");
  }

  // A second file starts with an empty table; the page that would take the table's last slot is
  // refused, so the table always ends in 0.
  ASSERT_EQ(dcxCreate(), 0);
  const std::vector<std::uint8_t> white(kDcxPageRowBytes, 0xFF);
  for (int page = 0; page < kDcxPageSlots; ++page) {
    dcxBeginPage();
    pcxWriteRow(white.data(), kDcxPageRowBytes);
    EXPECT_EQ(dcxEndPage(), page < kDcxMaxPages ? 0 : kDcxPageTableFull) << page;
  }
  const char* second = dcxFinish();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(std::string(second), name);
  const std::string table = pictest::readFile(dos::hostPathOf(second));
  EXPECT_NE(le32(table, 4 + 4 * (kDcxMaxPages - 1)), 0u);
  EXPECT_EQ(le32(table, 4 + 4 * kDcxMaxPages), 0u);
  EXPECT_EQ(table.size(), 256u + kDcxMaxPages * (128u + 8));
}

}  // namespace
