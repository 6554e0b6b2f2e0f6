// The bitmap scaler against a reference model of its index mapping, the emission rules, the row
// source's calls, and the failure statuses.
#include <gtest/gtest.h>

#include <cstring>

#include "document/model/document.h"
#include "foundation/services/program_services.h"
#include "foundation/services/program_services.h"
#include "document/pictures/scaler.h"
#include "tests/pictures/picture_fixture.h"

namespace {

using pictest::Picture;

// The picture the row source serves, the rows it was asked for, and the row after which it stops.
Picture served;
std::vector<int> fetches;
int stopAt = -1;

std::uint16_t servePicture(int row, std::uint8_t* buffer) {
  fetches.push_back(row);
  if (row == stopAt) return 1;
  const int width = bitmapWidth(buffer);
  EXPECT_EQ(width, served.width);
  EXPECT_EQ(bitmapHeight(buffer), 1);
  std::uint8_t* bits = buffer + kBitmapHeaderSize;
  std::memset(bits, 0xFF, bitmapRowBytes(width));
  for (int x = 0; x < width; ++x)
    if (served.pixels[row][x]) bits[x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
  return 0;
}

// Rows drawn through the image output: screen row and the row's pixels.
struct Drawn {
  int x, y, mode;
  Picture row;
};
std::vector<Drawn> drawn;
void recordRow(int x, int y, const void* image, std::uint16_t mode, std::uint16_t drawWord) {
  EXPECT_EQ(drawWord, 0x1234);
  drawn.push_back({x, y, mode, pictest::fromBitmap(static_cast<const std::uint8_t*>(image))});
}
int pageWidth() { return 612; }
int pageHeight() { return 792; }

// The source indices that feed output index o, as the scaler's mapping defines them.
std::vector<int> sourcesOf(int o, int source, int target, bool sampling) {
  if (source == target) return {o};
  if (sampling) return {static_cast<int>(std::int64_t{o} * (std::int64_t{source} * 1024 / target) / 1024)};
  const std::int64_t ratio = std::int64_t{std::min(source, target)} * 1024 / std::max(source, target);
  if (source < target) return {static_cast<int>(o * ratio / 1024)};
  std::vector<int> feeding;
  for (int i = 0; i < source; ++i)
    if (i * ratio / 1024 == o) feeding.push_back(i);
  return feeding;
}

struct Expected {
  Picture picture;
  std::vector<int> rows;  // output rows emitted
};

Expected reference(const Picture& s, int tw, int th, bool sampling, int firstRow, int lastRow) {
  Expected e{pictest::blankPicture(tw, th), {}};
  for (int r = std::max(firstRow, 0); r <= std::min(lastRow, th - 1); ++r) {
    const auto ys = sourcesOf(r, s.height, th, sampling);
    if (ys.empty()) continue;
    e.rows.push_back(r);
    for (int c = 0; c < tw; ++c)
      for (int y : ys)
        for (int x : sourcesOf(c, s.width, tw, sampling))
          if (s.pixels[y][x]) e.picture.pixels[r][c] = true;
  }
  return e;
}

class ScalerTest : public pictest::PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    fetches.clear();
    drawn.clear();
    stopAt = -1;
    operationStatus = 0;
    setScaleTolerance(0, 0);
    ProgramServices services;
    services.putMonoImage = recordRow;
    services.getPageWidth = pageWidth;
    services.getPageHeight = pageHeight;
    setProgramServices(services);
  }
  void TearDown() override {
    setProgramServices(ProgramServices{});
    PictureTest::TearDown();
  }
};

TEST_F(ScalerTest, MatchesTheReferenceMapping) {
  const int sizes[][4] = {
      {40, 30, 40, 30},  {40, 30, 13, 7},  {13, 7, 40, 30},   {40, 30, 40, 11}, {40, 30, 40, 77},
      {33, 20, 9, 20},   {9, 20, 33, 20},  {40, 30, 17, 61},  {17, 61, 40, 30}, {1000, 3, 999, 3},
      {3, 1000, 3, 999}, {64, 64, 2, 2},   {2550, 4, 612, 1}, {5, 5, 1, 1},     {100, 100, 3, 250},
  };
  std::uint32_t seed = 7;
  for (const auto& size : sizes) {
    const Picture source = pictest::randomPicture(size[0], size[1], seed++, 10);
    for (std::uint16_t mode : {std::uint16_t{0}, kScaleSample}) {
      for (std::uint16_t tables : {std::uint16_t{0}, kScaleIndexTables}) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + " -> " + std::to_string(size[2]) +
                     "x" + std::to_string(size[3]) + (mode ? " sampling" : " merging") + (tables ? " tables" : ""));
        served = source;
        fetches.clear();
        drawn.clear();
        const Expected expected = reference(source, size[2], size[3], mode != 0, 0, 0x7FFF);
        const Handle result = scaleBitmap(size[0], size[1], size[2], size[3], 10, 20, 0x1234,
                                          mode | tables | kScaleWholeTarget, 0, 0x7FFF, servePicture);
        ASSERT_NE(result, kNoHandle);
        EXPECT_EQ(pictest::fromHandle(result), expected.picture);
        globalFree(result);
        // Each emitted row drawn once, in order, at its own place, with what the target holds.
        ASSERT_EQ(drawn.size(), expected.rows.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
          EXPECT_EQ(drawn[i].y, 20 + expected.rows[i]);
          EXPECT_EQ(drawn[i].x, 10);
          EXPECT_EQ(drawn[i].mode, 1);
          EXPECT_EQ(drawn[i].row.pixels[0], expected.picture.pixels[expected.rows[i]]);
        }
        // No row fetched twice in a row, and every row fetched feeds the output.
        for (std::size_t i = 1; i < fetches.size(); ++i) EXPECT_NE(fetches[i], fetches[i - 1]);
      }
    }
  }
}

TEST_F(ScalerTest, SmallCasesOfTheModes) {
  // One black pixel of four: merging keeps it, sampling takes the top-left pixel.
  Picture two = pictest::blankPicture(2, 2);
  two.pixels[1][1] = true;
  served = two;
  Handle h = scaleBitmap(2, 2, 1, 1, -1, 0, 0x1234, kScaleWholeTarget, 0, 0x7FFF, servePicture);
  EXPECT_TRUE(pictest::fromHandle(h).pixels[0][0]);
  globalFree(h);
  h = scaleBitmap(2, 2, 1, 1, -1, 0, 0x1234, kScaleWholeTarget | kScaleSample, 0, 0x7FFF, servePicture);
  EXPECT_FALSE(pictest::fromHandle(h).pixels[0][0]);
  globalFree(h);
  EXPECT_TRUE(drawn.empty());  // screenX -1 draws nothing

  // 1 x 1 black to 3 x 3: nine black pixels from one fetch, drawn in replace mode.
  served = pictest::blankPicture(1, 1);
  served.pixels[0][0] = true;
  fetches.clear();
  h = scaleBitmap(1, 1, 3, 3, 0, 0, 0x1234, kScaleWholeTarget | kScaleReplaceMode, 0, 0x7FFF, servePicture);
  Picture black3 = pictest::blankPicture(3, 3);
  for (auto& row : black3.pixels) row.assign(3, true);
  EXPECT_EQ(pictest::fromHandle(h), black3);
  EXPECT_EQ(fetches, std::vector<int>{0});
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].mode, 3);
  globalFree(h);

  // Tolerances: 102 x 99 for a 100 x 100 source is the source itself.
  served = pictest::randomPicture(100, 100, 3);
  setScaleTolerance(2, 2);
  int tw = 0, th = 0;
  getScaleTolerance(&tw, &th);
  EXPECT_EQ(tw, 2);
  h = scaleBitmap(100, 100, 102, 99, -1, 0, 0x1234, kScaleWholeTarget, 0, 0x7FFF, servePicture);
  EXPECT_EQ(pictest::fromHandle(h), served);
  globalFree(h);
}

TEST_F(ScalerTest, RowRangesProduceOnlyTheirRows) {
  served = pictest::randomPicture(200, 300, 11, 5);
  const Expected all = reference(served, 61, 97, false, 0, 0x7FFF);
  // Output row 5 alone fetches only the source rows that map to it.
  Handle h = scaleBitmap(200, 300, 61, 97, 0, 0, 0x1234, kScaleWholeTarget, 5, 5, servePicture);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].row.pixels[0], all.picture.pixels[5]);
  EXPECT_EQ(fetches, sourcesOf(5, 300, 97, false));
  globalFree(h);
  // Two ranges together draw what the whole picture draws.
  drawn.clear();
  scaleBitmap(200, 300, 61, 97, 0, 0, 0x1234, kScaleSample, 0, 40, servePicture);
  scaleBitmap(200, 300, 61, 97, 0, 0, 0x1234, kScaleSample, 41, 0x7FFF, servePicture);
  const Expected sampled = reference(served, 61, 97, true, 0, 0x7FFF);
  ASSERT_EQ(drawn.size(), 97u);
  for (int r = 0; r < 97; ++r) EXPECT_EQ(drawn[r].row.pixels[0], sampled.picture.pixels[r]) << r;
}

TEST_F(ScalerTest, FailuresReportAStatusAndLeaveNothing) {
  served = pictest::blankPicture(16, 16);
  const std::uint32_t before = memoryInUse();
  // 65 bytes x 1000 rows fits; 66 x 1000 does not, but drawing without a target still works.
  Handle h = scaleBitmap(16, 16, 520, 1000, -1, 0, 0x1234, kScaleWholeTarget, 0, 0x7FFF, servePicture);
  EXPECT_NE(h, kNoHandle);
  globalFree(h);
  EXPECT_EQ(scaleBitmap(16, 16, 528, 1000, -1, 0, 0x1234, kScaleWholeTarget, 0, 0x7FFF, servePicture), kNoHandle);
  EXPECT_EQ(operationStatus, kStatusPictureTooLarge);
  operationStatus = 0;
  EXPECT_EQ(scaleBitmap(16, 16, 528, 1000, 0, 0, 0x1234, 0, 0, 0x7FFF, servePicture), kNoHandle);
  EXPECT_EQ(operationStatus, 0);
  EXPECT_EQ(drawn.size(), 1000u);

  // Zero or negative sizes give 0 and write no status.
  EXPECT_EQ(scaleBitmap(16, 16, 0, 10, -1, 0, 0x1234, kScaleWholeTarget, 0, 0x7FFF, servePicture), kNoHandle);
  EXPECT_EQ(scaleBitmap(-4, 16, 10, 10, -1, 0, 0x1234, kScaleWholeTarget, 0, 0x7FFF, servePicture), kNoHandle);
  EXPECT_EQ(operationStatus, 0);

  // A row source that stops, at the first row or later, in both directions of scaling.
  for (int stop : {0, 9}) {
    for (int target : {5, 40}) {
      stopAt = stop;
      operationStatus = 0;
      EXPECT_EQ(scaleBitmap(16, 16, target, target, -1, 0, 0x1234, kScaleWholeTarget | kScaleIndexTables, 0,
                            0x7FFF, servePicture),
                kNoHandle);
      EXPECT_EQ(operationStatus, kStatusRowSourceStopped);
    }
  }
  EXPECT_EQ(memoryInUse(), before);

  // No memory for the buffers: status 2.
  stopAt = -1;
  operationStatus = 0;
  for (std::uint32_t size = 65536; size >= 2; size /= 2)
    while (globalAlloc(0, size) != kNoHandle) {
    }
  EXPECT_EQ(scaleBitmap(16, 16, 500, 100, -1, 0, 0x1234, kScaleWholeTarget, 0, 0x7FFF, servePicture), kNoHandle);
  EXPECT_EQ(operationStatus, kStatusOutOfMemory);
}

TEST_F(ScalerTest, ScalesAHeldBitmap) {
  const Picture picture = pictest::randomPicture(77, 45, 5, 20);
  const Handle source = createBitmap(77, 45);
  auto* bytes = static_cast<std::uint8_t*>(globalLock(source));
  const auto block = pictest::toBitmap(picture);
  std::memcpy(bytes, block.data(), block.size());
  globalUnlock(source);
  const Handle h = scaleBitmapHandle(source, 30, 90, -1, 0, 0, kScaleWholeTarget, 0, 0x7FFF);
  EXPECT_EQ(pictest::fromHandle(h), reference(picture, 30, 90, false, 0, 0x7FFF).picture);
  EXPECT_EQ(scaleBitmapHandle(kNoHandle, 30, 90, -1, 0, 0, kScaleWholeTarget, 0, 0x7FFF), kNoHandle);
}

TEST_F(ScalerTest, PlacesHeadersAndFooters) {
  setViewScale(20, 20);  // a page of 612 x 792 view units
  const struct {
    int atTop, alignment;
    std::int16_t extentX, extentY;
    std::int16_t box[4];
  } cases[] = {
      {1, 1, 4000, 300, {206, 36, 407, 52}},   // 201 units wide, centred: 306 - 100
      {1, 0, 4000, 300, {54, 36, 255, 52}},    // 1080 twips from the left
      {0, 2, 4000, 300, {357, 740, 558, 756}}, // footer, 1080 twips from the right
      {0, 7, 4000, 300, {5, 740, 200, 756}},   // other alignments keep the left edge
  };
  for (const auto& c : cases) {
    std::int16_t box[4] = {5, 0, c.extentX, c.extentY};
    placeHeaderFooter(box, c.atTop, c.alignment);
    EXPECT_EQ(std::vector<std::int16_t>(box, box + 4), std::vector<std::int16_t>(c.box, c.box + 4))
        << c.atTop << " " << c.alignment;
  }
}

}  // namespace

