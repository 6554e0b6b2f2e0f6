// The back-end helpers: TIFF rows turned and mirrored (from a preloaded bitmap and from the file, against
// the picture turned by hand), glyph sizes against the scaler's cache, the space-only character set, and
// text drawn and measured through callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "document/fonts/scalable_fonts.h"
#include "document/pictures/bitmap.h"
#include "document/pictures/tiff_reader.h"
#include "print/helpers/helpers.h"
#include "tests/pictures/picture_fixture.h"
#include "tests/pictures/tiff_fixtures.h"

namespace {

using pictest::Picture;

Picture turnedClockwise(const Picture& p) {
  Picture out = pictest::blankPicture(p.height, p.width);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) out.pixels[x][p.height - 1 - y] = p.pixels[y][x];
  return out;
}
Picture flippedLeftRight(Picture p) {
  for (auto& row : p.pixels) std::reverse(row.begin(), row.end());
  return p;
}
Picture flippedTopBottom(Picture p) {
  std::reverse(p.pixels.begin(), p.pixels.end());
  return p;
}

// What the page should receive: 90 turns clockwise, 270 anticlockwise; mirror bit 1 flips the rows of
// the result (the source's columns when turned), bit 0 flips it left-right; 180 is both flips.
Picture expected(const Picture& p, int angle, int mirror) {
  if (angle == 180) return flippedLeftRight(flippedTopBottom(p));
  Picture out = p;
  if (angle == 90) out = turnedClockwise(p);
  if (angle == 270) out = turnedClockwise(turnedClockwise(turnedClockwise(p)));
  if (mirror & kTiffMirrorSource) out = flippedTopBottom(out);
  if (mirror & kTiffMirrorOutput) out = flippedLeftRight(out);
  return out;
}

Picture inverted(Picture p) {
  for (auto& row : p.pixels)
    for (std::size_t x = 0; x < row.size(); ++x) row[x] = !row[x];
  return p;
}

// Every output row of the producer as a picture; rows that fail are counted.
Picture produce(const Picture& source, int angle, int mirror, const TiffContext& context, int invertToggle,
                Handle preloaded, int* failures) {
  const bool turned = angle == 90 || angle == 270;
  const int width = turned ? source.height : source.width;
  const int rows = turned ? source.width : source.height;
  const int rowBytes = bitmapRowBytes(width);
  beginTiffRows(angle, mirror, context, rowBytes, rows, width, invertToggle, preloaded);
  Picture out = pictest::blankPicture(width, rows);
  std::vector<std::uint8_t> row(kBitmapHeaderSize + static_cast<std::size_t>(rowBytes));
  *failures = 0;
  for (int n = 0; n < rows; ++n) {
    const int failed = nextTiffRow(n, row.data());
    *failures += failed;
    if (failed == 0) out.pixels[n] = pictest::fromBitmap(row.data()).pixels[0];
  }
  endTiffRows();
  return out;
}

class TiffRows : public pictest::PictureTest {};

TEST_F(TiffRows, EveryAngleAndMirrorFromBitmapAndFile) {
  const Picture source = pictest::randomPicture(11, 5, 7);  // no symmetry, widths not multiples of 8
  const std::vector<std::uint8_t> block = pictest::toBitmap(source);
  const Handle preloaded = globalAlloc(0, static_cast<std::uint32_t>(block.size()));
  std::memcpy(globalLock(preloaded), block.data(), block.size());
  globalUnlock(preloaded);

  // The same picture stored black-is-zero (rows as the bitmap holds them) and white-is-zero.
  std::string blackIsZero, whiteIsZero;
  for (int y = 0; y < source.height; ++y)
    for (int i = 0; i < bitmapRowBytes(source.width); ++i) {
      const std::uint8_t b = bitmapRow(block.data(), y)[i];
      blackIsZero += static_cast<char>(b);
      whiteIsZero += static_cast<char>(~b);
    }
  pictest::writeFile(host("BZ.TIF"), pictest::tiffAround(source, kTiffNoCompression, 1, blackIsZero));
  pictest::writeFile(host("WZ.TIF"), pictest::tiffAround(source, kTiffNoCompression, 0, whiteIsZero));

  for (const int angle : {0, 90, 180, 270})
    for (int mirror = 0; mirror < 4; ++mirror) {
      SCOPED_TRACE("angle " + std::to_string(angle) + " mirror " + std::to_string(mirror));
      const Picture want = expected(source, angle, mirror);
      int failures = 0;
      TiffContext context;
      EXPECT_EQ(produce(source, angle, mirror, context, 0, preloaded, &failures), want);
      EXPECT_EQ(produce(source, angle, mirror, context, 1, preloaded, &failures), inverted(want));
      for (const char* name : {"C:\\BZ.TIF", "C:\\WZ.TIF"}) {
        ASSERT_EQ(tiffOpen(name, &context), 0);
        EXPECT_EQ(produce(source, angle, mirror, context, 0, 0, &failures), want) << name;
        EXPECT_EQ(failures, 0);
        tiffClose();
      }
    }
  globalFree(preloaded);
}

TEST_F(TiffRows, UnreadableRowsFailExceptTheLast) {
  const Picture source = pictest::randomPicture(16, 4, 3);
  const std::vector<std::uint8_t> block = pictest::toBitmap(source);
  std::string data(reinterpret_cast<const char*>(block.data()) + kBitmapHeaderSize, block.size() - kBitmapHeaderSize);
  TiffContext context;
  int failures = 0;

  // The strip stops in the last row: every row still comes out, the last one white.
  pictest::writeFile(host("SHORT.TIF"), pictest::tiffAround(source, kTiffNoCompression, 1, data.substr(0, 7)));
  ASSERT_EQ(tiffOpen("C:\\SHORT.TIF", &context), 0);
  Picture out = produce(source, 0, 0, context, 0, 0, &failures);
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(out.pixels[2], source.pixels[2]);
  EXPECT_EQ(out.pixels[3], std::vector<bool>(16, false));
  tiffClose();

  // Rows missing before the last: straight rows that need them fail, and every turned row does.
  pictest::writeFile(host("HALF.TIF"), pictest::tiffAround(source, kTiffNoCompression, 1, data.substr(0, 4)));
  ASSERT_EQ(tiffOpen("C:\\HALF.TIF", &context), 0);
  produce(source, 0, 0, context, 0, 0, &failures);
  EXPECT_EQ(failures, 1);  // row 2
  produce(source, 90, 0, context, 0, 0, &failures);
  EXPECT_EQ(failures, 16);
  tiffClose();

  // Without a picture every row fails.
  const Handle notABitmap = globalAlloc(0, 2);
  produce(source, 0, 0, context, 0, notABitmap, &failures);
  EXPECT_EQ(failures, 4);
  globalFree(notABitmap);
}

TEST(PrintHelpers, GlyphTooBigAgainstTheCache) {
  const std::uint32_t cache = ifGetCacheSize();
  // 72 x 72 points at 300 dpi: 38 x 300 = 11400 bytes, three times that emboldened.
  const bool fits = 11400 <= static_cast<std::int64_t>(cache) - 2048;
  const bool boldFits = 34200 <= static_cast<std::int64_t>(cache) - 2048;
  EXPECT_EQ(glyphTooBig(300, 0, 72, 72), !fits);
  EXPECT_EQ(glyphTooBig(300, kStyleBoldFace, 72, 72), !boldFits);
  EXPECT_FALSE(glyphTooBig(300, kStyleBoldFace, 1, 1));
  EXPECT_TRUE(glyphTooBig(300, 0, 2000, 2000));
}

TEST(PrintHelpers, OnlyASpaceGainsTheFullStop) {
  std::array<std::uint8_t, 32> spaceOnly{};
  spaceOnly[4] = 0x80;
  completeSpaceOnlySet(spaceOnly);
  EXPECT_EQ(spaceOnly[5], 0x02);

  std::array<std::uint8_t, 32> withLetter{};
  withLetter[4] = 0x80;
  withLetter[8] = 0x40;  // 'A'
  const auto before = withLetter;
  completeSpaceOnlySet(withLetter);
  EXPECT_EQ(withLetter, before);

  std::array<std::uint8_t, 32> bang{};
  bang[4] = 0x40;  // '!' only
  completeSpaceOnlySet(bang);
  EXPECT_EQ(bang[5], 0);
}

TEST(PrintHelpers, TwipsAndDotsMultiplyFirst) {
  EXPECT_EQ(twipsToDots(1439, 300), 299);
  EXPECT_EQ(twipsToDots(-270, 300), -56);
  EXPECT_EQ(dotsToTwips(299, 300), 1435);
  EXPECT_EQ(twipsToDots(32767, 1200), 27305);
}

std::string drawn;
int selectResult = 0;
int drawStop = 0;
int selectFont(int, int size, std::uint16_t, FontMetrics* metrics) {
  drawn += "[select " + std::to_string(size) + "]";
  metrics->lineHeight = static_cast<std::int16_t>(size * 20);
  return selectResult;
}
int drawChar(int x, int y, int c) {
  drawn += std::string(1, static_cast<char>(c)) + "@" + std::to_string(x) + "," + std::to_string(y) + " ";
  return c == drawStop ? 9 : 0;
}
int charWidth(int c) { return c == 'W' ? 200 : 100; }

TEST(PrintHelpers, TextThroughCallbacks) {
  drawn.clear();
  EXPECT_EQ(ssTextDraw(256, 12, 0, "AWb", 10, 20, selectFont, drawChar, charWidth), 0);
  EXPECT_EQ(drawn, "[select 12]A@10,20 W@110,20 b@310,20 ");

  drawn.clear();
  EXPECT_EQ(ssTextDraw(256, 0, 0, "A", 0, 0, selectFont, drawChar, charWidth), 0);
  EXPECT_EQ(drawn, "A@0,0 ");  // size 0 keeps the font

  drawStop = 'W';
  drawn.clear();
  EXPECT_EQ(ssTextDraw(256, 12, 0, "AWb", 0, 0, selectFont, drawChar, charWidth), 9);
  EXPECT_EQ(drawn.find('b'), std::string::npos);
  drawStop = 0;

  selectResult = 5;
  EXPECT_EQ(ssTextDraw(256, 12, 0, "A", 0, 0, selectFont, drawChar, charWidth), 5);
  int width = -1, height = -1;
  EXPECT_EQ(ssTextMeasure(256, 10, 0, "AWA", selectFont, charWidth, &width, &height), 0);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 200);
  selectResult = 0;
}

}  // namespace
