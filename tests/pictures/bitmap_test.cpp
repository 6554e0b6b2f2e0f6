// One-bit bitmaps: the pixel layout, the selection primitives, turns and mirrors judged by netpbm's
// pamflip, and shiftBitsLeft within its readable bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "document/pictures/bitmap.h"
#include "tests/pictures/picture_fixture.h"

namespace {

using pictest::Picture;
using BitmapTest = pictest::PictureTest;

TEST_F(BitmapTest, LayoutAndPixelPrimitives) {
  const Handle handle = createBitmap(9, 3);
  ASSERT_NE(handle, kNoHandle);
  EXPECT_EQ(globalSize(handle), bitmapBlockSize(9, 3));
  auto* bitmap = static_cast<std::uint8_t*>(globalLock(handle));
  EXPECT_EQ(bitmapWidth(bitmap), 9);
  EXPECT_EQ(bitmapHeight(bitmap), 3);
  for (std::uint32_t i = kBitmapHeaderSize; i < bitmapBlockSize(9, 3); ++i) EXPECT_EQ(bitmap[i], 0xFF);

  // Width 9: two bytes a row, pixel 8 is the high bit of the second byte.
  selectBitmaps(bitmap, bitmap, 0);
  setDestPixel(8, 1, 0);
  EXPECT_EQ(bitmap[kBitmapHeaderSize + 2 + 1], 0x7F);
  EXPECT_EQ(getSourcePixel(8, 1), 0);
  EXPECT_EQ(getSourcePixel(7, 1), 0x01);
  setDestPixel(8, 1, 5);
  EXPECT_EQ(bitmap[kBitmapHeaderSize + 3], 0xFF);

  // Ink-only writes never turn a black pixel white.
  std::vector<std::uint8_t> white = pictest::toBitmap(pictest::blankPicture(9, 3));
  selectBitmaps(white.data(), bitmap, 0);
  setDestPixel(0, 0, 0);
  copyInkPixel(0, 0, 0, 0);
  EXPECT_EQ(getSourcePixel(0, 0), 0x80);
  EXPECT_EQ(bitmap[kBitmapHeaderSize] & 0x80, 0);
  globalUnlock(handle);
  globalFree(handle);

  EXPECT_EQ(createBitmap(0, 5), kNoHandle);
  EXPECT_EQ(createBitmap(8, -1), kNoHandle);
  EXPECT_NE(createBitmap(32760, 16), kNoHandle);  // 4 + 4095 x 16 bytes: one segment
  EXPECT_EQ(createBitmap(32760, 17), kNoHandle);
}

TEST_F(BitmapTest, RowOperationsAndTheirPadding) {
  // Row ANDs run over whole bytes, the bits beyond the width included.
  std::vector<std::uint8_t> source = {12, 0, 2, 0, 0xF0, 0x0F, 0x3C, 0xA5};
  std::vector<std::uint8_t> dest = {12, 0, 1, 0, 0xFF, 0xFE};
  std::vector<std::uint8_t> target = {12, 0, 2, 0, 0xFF, 0xFF, 0x0F, 0xF0};
  selectBitmaps(source.data(), dest.data(), 0);
  selectTargetBitmap(target.data());
  andSourceRowIntoDest(1);
  EXPECT_EQ(dest[4], 0x3C);
  EXPECT_EQ(dest[5], 0xA4);
  andRowIntoTarget(1);
  EXPECT_EQ(target[6], 0x0C);
  EXPECT_EQ(target[7], 0xA0);
  EXPECT_EQ(target[4], 0xFF);

  // A header that claims more rows than its block holds is refused.
  EXPECT_TRUE(bitmapBlockValid(source));
  source[2] = 3;
  EXPECT_FALSE(bitmapBlockValid(source));
  EXPECT_FALSE(bitmapBlockValid(std::vector<std::uint8_t>{0, 0, 1, 0}));
}

// Turns and mirrors against pamflip, on widths and heights below, at and past multiples of 8, through
// both the pixel primitive and the row form; flipBitmapCopy against a top-bottom flip.
TEST_F(BitmapTest, TurnsAndMirrorsMatchPamflip) {
  IK_NEED_TOOL("pamflip");
  const struct {
    std::uint16_t code;
    const char* flip;
  } transforms[] = {{kTurnClockwise, "-r270"}, {kTurnHalf, "-r180"}, {kTurnAnticlockwise, "-r90"},
                    {kMirrorLeftRight, "-lr"}};
  const int sizes[][2] = {{1, 1}, {7, 3}, {8, 8}, {9, 5}, {13, 17}, {16, 9}, {33, 20}, {100, 40}, {3, 41}};
  std::uint32_t seed = 1;
  for (const auto& size : sizes) {
    const Picture picture = pictest::randomPicture(size[0], size[1], seed++);
    // Bits beyond the width are black in the source: they must not leak into the result.
    std::vector<std::uint8_t> source = pictest::toBitmap(picture, false);
    pictest::writeFile(host("in.pbm"), pictest::toPbm(picture));
    for (const auto& t : transforms) {
      SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]) + " " + t.flip);
      ASSERT_EQ(pictest::runTool({"pamflip", t.flip}, host("in.pbm"), host("out.pbm")), 0);
      const Picture expected = pictest::fromNetpbm(pictest::readFile(host("out.pbm")));
      ASSERT_GT(expected.width, 0);
      const bool turned = t.code == kTurnClockwise || t.code == kTurnAnticlockwise;
      const int w = turned ? size[1] : size[0];
      const int h = turned ? size[0] : size[1];

      std::vector<std::uint8_t> byPixel = pictest::toBitmap(pictest::blankPicture(w, h));
      selectBitmaps(source.data(), byPixel.data(), t.code);
      for (int y = 0; y < size[1]; ++y)
        for (int x = 0; x < size[0]; ++x) transformPixel(x, y);
      EXPECT_EQ(pictest::fromBitmap(byPixel.data()), expected);

      // The row form in uneven bands, which gives the same bytes (padding included).
      std::vector<std::uint8_t> byRows = pictest::toBitmap(pictest::blankPicture(w, h));
      selectBitmaps(source.data(), byRows.data(), t.code);
      for (int y = 0; y < size[1]; y += 5) transformRows(y, std::min(5, size[1] - y));
      EXPECT_EQ(byRows, byPixel);
    }
    ASSERT_EQ(pictest::runTool({"pamflip", "-tb"}, host("in.pbm"), host("out.pbm")), 0);
    std::vector<std::uint8_t> flipped(source.size(), 0x55);
    flipBitmapCopy(source.data(), flipped.data());
    EXPECT_EQ(pictest::fromBitmap(flipped.data()), pictest::fromNetpbm(pictest::readFile(host("out.pbm"))));
  }
}

TEST_F(BitmapTest, ShiftBitsLeftReadsOnlyReadableBytes) {
  // The row is exactly the readable bytes long, so a read past them shows under the address checker.
  std::vector<std::uint8_t> row = {0x81, 0x42, 0xFF};
  shiftBitsLeft(3, 3, row.data(), static_cast<int>(row.size()));
  EXPECT_EQ(row, (std::vector<std::uint8_t>{0x0A, 0x17, 0xF8}));
  row = {0x81, 0x42};
  shiftBitsLeft(2, 0, row.data(), 2);
  EXPECT_EQ(row, (std::vector<std::uint8_t>{0x81, 0x42}));
  row = {0x81, 0x42, 0xFF};
  shiftBitsLeft(2, 7, row.data(), 3);  // takes the top bits of the third byte, leaves it
  EXPECT_EQ(row, (std::vector<std::uint8_t>{0xA1, 0x7F, 0xFF}));
}

}  // namespace
