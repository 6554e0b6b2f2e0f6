// Nothing is ever written outside the clip rectangle or the drawing surface, whatever the coordinates.
#include <algorithm>

#include "tests/video/video_fixture.h"

namespace video_test {
namespace {

constexpr std::uint8_t kPattern[8] = {0xF0, 0x0F, 0xCC, 0x33, 0xAA, 0x55, 0xFF, 0x81};

// A primitive with four coordinates (and whatever else its block needs).
struct Primitive {
  const char* name;
  int function;
  bool pattern;  // draw with a fill pattern
};

constexpr Primitive kPrimitives[] = {
    {"line", 0x12, false},        {"line-to", 0x14, false},   {"ellipse", 0x15, false},
    {"filled ellipse", 0x15, true}, {"box", 0x16, false},     {"filled box", 0x16, true},
    {"image", 0x17, false},       {"scroll", 0x1A, false},    {"text", 0x1B, false},
    {"bar", 0x1C, false},         {"one-bit image", 0x1D, false}, {"pixel", 0x1F, false},
    {"span", 0x20, true},         {"arc", 0x21, false},       {"filled arc", 0x21, true},
};

// Test images large enough for any depth: 64 x 40 pixels of noise.
struct Images {
  std::vector<std::uint8_t> planes, bits;
  Images() {
    std::mt19937 random(99);
    std::vector<std::uint8_t> rows(4 * 8 * 40);
    for (auto& b : rows) b = static_cast<std::uint8_t>(random());
    planes = imageBlock(64, 40, rows);
    bits = imageBlock(64, 40, std::vector<std::uint8_t>(rows.begin(), rows.begin() + 8 * 40));
  }
};

void draw(const Primitive& p, int x1, int y1, int x2, int y2, int mode, Images& images) {
  static char text[] = "Clipped text, clipped text, clipped text";
  switch (p.function) {
    case 0x14:
      call(0x13, {x1, y1});
      call(0x14, {x2, y2, mode});
      return;
    case 0x17: call(0x17, {x1, y1, mode}, images.planes.data()); return;
    case 0x1A: call(0x1A, {x1, y1, x2, y2, 7, 1 + (x2 & 1) + 3 * (y2 & 1), 9}); return;
    case 0x1B: call(0x1B, {x1, y1, mode}, text); return;
    case 0x1C: call(0x1C, {x1, y1, x2, y2, 11, 0xF0F0}); return;
    case 0x1D: call(0x1D, {x1, y1, mode}, images.bits.data()); return;
    case 0x1F: call(0x1F, {x1, y1, mode, 13}); return;
    case 0x21: call(0x21, {x1, y1, x2, y2, mode, 15}); return;
    default: call(p.function, {x1, y1, x2, y2, mode}); return;
  }
}

class Clip : public Machine {
 protected:
  // True when every pixel outside the clip rectangle equals `before`.
  ::testing::AssertionResult outsideUnchanged(const std::vector<std::uint8_t>& before, int cx1, int cy1, int cx2,
                                              int cy2) {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        if (x >= cx1 && x <= cx2 && y >= cy1 && y <= cy2) continue;
        if (m->framebuffer[y * 640 + x] != before[y * 640 + x])
          return ::testing::AssertionFailure() << "pixel " << x << "," << y << " changed";
      }
    return ::testing::AssertionSuccess();
  }
  Images images;
};

TEST_F(Clip, EveryPrimitiveStaysInsideTheClipRectangle) {
  struct Coordinates {
    const char* name;
    int x1, y1, x2, y2;
  } coordinates[] = {
      {"across the clip", 50, 50, 300, 250},
      {"around the clip", -32768, -32768, 32767, 32767},
      {"left of it", -500, 100, 99, 180},
      {"below it", 120, 201, 260, 9000},
      {"far off screen", 30000, 30000, 32000, 31000},
      {"negative", -32768, -30000, -20000, -5},
      {"reversed corners", 250, 190, 90, 60},
  };
  for (const Primitive& p : kPrimitives)
    for (const Coordinates& c : coordinates) {
      call(0x00);
      noise(1);
      setClip(100, 60, 249, 199);
      m->video.color = 6;
      m->video.pattern = p.pattern ? kPattern : nullptr;
      const auto before = screen();
      draw(p, c.x1, c.y1, c.x2, c.y2, 3, images);
      EXPECT_TRUE(outsideUnchanged(before, 100, 60, 249, 199)) << p.name << ", " << c.name;
    }
}

TEST_F(Clip, AClipBeyondTheScreenStopsAtItsEdge) {
  // The clip may name x2 = screen width; a caller's clip may even lie past the screen.
  setClip(-100, -100, 5000, 5000);
  for (const Primitive& p : kPrimitives) {
    m->video.pattern = p.pattern ? kPattern : nullptr;
    m->video.color = 5;
    draw(p, -40, -40, 700, 520, 3, images);
  }
  // Under AddressSanitizer a write past the framebuffer would have stopped the test; the text screen
  // that follows it in the segment must also be untouched.
  for (const auto& row : m->textScreen)
    for (std::uint16_t cell : row) ASSERT_EQ(cell, 0x0720);
}

TEST_F(Clip, RandomDrawingNeverWritesOutsideTheClip) {
  std::mt19937 random(20240517);
  auto coordinate = [&](int limit) {
    switch (random() % 8) {
      case 0: return static_cast<int>(random() % 65536) - 32768;
      case 1: return static_cast<int>(random() % 40) - 20;
      default: return static_cast<int>(random() % (limit + 200)) - 100;
    }
  };
  static const std::uint16_t styles[] = {0xFFFF, 0xAAAA, 0xF0F0};
  noise(2);
  for (int round = 0; round < 3000; ++round) {
    int cx1 = coordinate(640), cy1 = coordinate(480), cx2 = coordinate(640), cy2 = coordinate(480);
    if (random() % 4 == 0) std::swap(cx1, cx2);  // sometimes an empty clip
    setClip(cx1, cy1, cx2, cy2);
    const Primitive& p = kPrimitives[random() % std::size(kPrimitives)];
    m->video.pattern = p.pattern ? kPattern : nullptr;
    m->video.color = static_cast<std::uint16_t>(random());
    m->video.lineStyle = &styles[random() % 3];
    m->video.colorDepth = random() % 2 ? 4 : 1;
    const int modes[] = {0, 1, 3, 4, 0x8003, 0x4003, 0x8001};
    const auto before = screen();
    draw(p, coordinate(640), coordinate(480), coordinate(640), coordinate(480), modes[random() % 7], images);
    ASSERT_TRUE(outsideUnchanged(before, cx1, cy1, cx2, cy2)) << p.name << " in round " << round;
  }
}

TEST_F(Clip, RandomDrawingIntoATargetKeepsToItsBitmap) {
  // 37 x 23 pixels in rows of 6 bytes: 11 padding bits per row, and guard bytes before and after.
  constexpr int kRow = 6, kRows = 23, kGuard = 16;
  std::vector<std::uint8_t> memory(kGuard + kRow * kRows + kGuard, 0x5A);
  std::uint8_t* bits = memory.data() + kGuard;
  for (int y = 0; y < kRows; ++y) bits[y * kRow + 4] &= 0xF8, bits[y * kRow + 5] = 0x3C;  // known padding
  auto padding = [&](int y) { return (bits[y * kRow + 4] & 0x07) << 8 | bits[y * kRow + 5]; };
  std::vector<int> paddingBefore;
  for (int y = 0; y < kRows; ++y) paddingBefore.push_back(padding(y));

  video::DrawTarget target{1, bits, 37, kRows, kRow};
  video::driverCall(video::DriverFunction::SetTarget, &target);
  const auto screenBefore = screen();
  std::mt19937 random(77);
  auto coordinate = [&](int limit) {
    return random() % 6 == 0 ? static_cast<int>(random() % 65536) - 32768
                             : static_cast<int>(random() % (limit + 80)) - 40;
  };
  for (int round = 0; round < 3000; ++round) {
    const Primitive& p = kPrimitives[random() % std::size(kPrimitives)];
    setClip(coordinate(37), coordinate(23), coordinate(37), coordinate(23));
    if (random() % 3 == 0) setClip(0, 0, 640, 480);
    m->video.pattern = p.pattern ? kPattern : nullptr;
    m->video.color = static_cast<std::uint16_t>(random() % 16);
    m->video.colorDepth = random() % 2 ? 4 : 1;
    draw(p, coordinate(37), coordinate(23), coordinate(37), coordinate(23), random() % 2 ? 3 : 4, images);
  }
  for (int i = 0; i < kGuard; ++i) {
    ASSERT_EQ(memory[i], 0x5A) << "guard byte before the bitmap, " << i;
    ASSERT_EQ(memory[kGuard + kRow * kRows + i], 0x5A) << "guard byte after the bitmap, " << i;
  }
  for (int y = 0; y < kRows; ++y) ASSERT_EQ(padding(y), paddingBefore[y]) << "padding bits of row " << y;
  EXPECT_EQ(screen(), screenBefore);
  target.enable = 0;
  video::driverCall(video::DriverFunction::SetTarget, &target);
}

TEST_F(Clip, GetImageReadsOffScreenPixelsAsZeroAndWritesOnlyItsSize) {
  noise(4);
  const auto before = screen();
  const int size = static_cast<int>(call(0x19, {-20, -10, 9, 5}));
  std::vector<std::uint8_t> image(static_cast<std::size_t>(size) + 8, 0xCD);
  call(0x18, {-20, -10, 9, 5}, image.data());
  EXPECT_EQ(image[size], 0xCD);
  EXPECT_EQ(image[4], 0);  // the first row lies above the screen
  call(0x00);
  call(0x17, {-20, -10, 3}, image.data());  // put back, only the visible corner lands
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(pixel(x, y), x <= 9 && y <= 5 ? before[y * 640 + x] : 0) << x << "," << y;
}

}  // namespace
}  // namespace video_test
