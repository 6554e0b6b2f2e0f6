// The driver contract: write modes, image blocks and modes, the pattern rule, shapes, draw targets,
// scrolling, text and the test aids of the machine segment.
#include <array>
#include <functional>

#include "tests/video/video_fixture.h"

namespace video_test {
namespace {

constexpr std::uint8_t kChecker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
constexpr std::uint16_t kDotted = 0xAAAA;

using Driver = Machine;

TEST_F(Driver, EnterAndLeaveGraphicsModeFollowTheProfile) {
  host::detachMachine();
  start(host::kProfileEga16);
  pixel(3, 3) = 9;
  m->shadowText[2][2] = 'x';
  m->video.color = 5;
  const std::uint32_t frames = m->frameCount;
  call(0x00);
  const host::VideoState& v = m->video;
  EXPECT_EQ(pixel(3, 3), 0);
  EXPECT_EQ(m->shadowText[2][2], 0);
  EXPECT_EQ(v.graphicsOn, 1);
  EXPECT_EQ(v.displayMode, 0x10);
  EXPECT_EQ(m->bios.videoModeByte, 0x10);
  EXPECT_EQ(v.screenWidth, 640);
  EXPECT_EQ(v.screenHeight, 350);
  EXPECT_EQ(v.cellHeight, 14);
  EXPECT_EQ(v.textColumns, 80);
  EXPECT_EQ(v.textRows, 25);
  EXPECT_EQ(v.resolutionY, 60);
  EXPECT_EQ(v.nominalDotSizeY, 24);
  EXPECT_EQ(v.clipX2, 640);
  EXPECT_EQ(v.clipY2, 350);
  EXPECT_EQ(v.color, 0);
  EXPECT_EQ(v.lineStyle, nullptr);
  EXPECT_EQ(v.pattern, nullptr);
  EXPECT_NE(v.textBuffer, nullptr);
  EXPECT_GT(m->frameCount, frames);
  EXPECT_EQ(call(0x02), reinterpret_cast<std::uintptr_t>(&m->video));

  call(0x01);
  EXPECT_EQ(v.graphicsOn, 0);
  EXPECT_EQ(m->bios.videoModeByte, 3);
  EXPECT_EQ(m->driverCalls[0x00], 2u);
  EXPECT_EQ(m->driverCalls[0x01], 1u);
  EXPECT_EQ(m->driverCalls[0x02], 1u);
}

TEST_F(Driver, WithoutASegmentEveryCallDoesNothing) {
  host::detachMachine();
  EXPECT_EQ(call(0x02), 0u);
  EXPECT_EQ(call(0x12, {0, 0, 10, 10, 3}), 0u);
  EXPECT_EQ(call(0x19, {0, 0, 10, 10}), 0u);
}

TEST_F(Driver, PointersLeftByAnotherProgramAreReplaced) {
  // What a previous program of the chain leaves behind: addresses in its own memory.
  m->video.lineStyle = reinterpret_cast<const std::uint16_t*>(std::uintptr_t{0x10});
  m->video.pattern = reinterpret_cast<const std::uint8_t*>(std::uintptr_t{0x20});
  m->video.textBuffer = reinterpret_cast<std::uint8_t*>(std::uintptr_t{0x30});
  m->video.color = 4;
  call(0x16, {10, 10, 20, 20, 3});  // would follow the pattern pointer if it were kept
  EXPECT_EQ(m->video.lineStyle, nullptr);
  EXPECT_EQ(m->video.pattern, nullptr);
  EXPECT_NE(m->video.textBuffer, reinterpret_cast<std::uint8_t*>(std::uintptr_t{0x30}));
  EXPECT_EQ(pixel(10, 15), 4);  // a solid outline
  EXPECT_EQ(pixel(15, 15), 0);
}

TEST_F(Driver, WriteModesCombineColourIndexes) {
  struct Case {
    int target, colour, mode, expected;
  } cases[] = {
      {5, 2, 0, 7},         // OR
      {5, 6, 1, 4},         // AND
      {5, 9, 3, 9},         // replace
      {5, 3, 4, 6},         // exclusive-or
      {5, 0x2A, 3, 0x0A},   // colours are masked to 0..15
  };
  for (const Case& c : cases) {
    pixel(7, 7) = static_cast<std::uint8_t>(c.target);
    call(0x1F, {7, 7, c.mode, c.colour});
    EXPECT_EQ(pixel(7, 7), c.expected) << "mode " << c.mode;
  }
}

TEST_F(Driver, MonoScreenStoresEveryColourButZeroAsWhite) {
  host::detachMachine();
  start(host::kProfileMono);
  call(0x1F, {1, 1, 3, 5});
  call(0x1F, {2, 1, 3, 0});
  EXPECT_EQ(pixel(1, 1), 15);
  EXPECT_EQ(pixel(2, 1), 0);
  call(0x1F, {1, 1, 4, 1});  // exclusive-or in any colour turns white to black
  EXPECT_EQ(pixel(1, 1), 0);
}

// Every drawing primitive, drawn twice in exclusive-or mode, gives the screen back.
TEST_F(Driver, ExclusiveOrTwiceRestoresTheScreen) {
  static std::uint16_t dotted = kDotted;
  auto depth4 = imageBlock(9, 2, std::vector<std::uint8_t>(4 * 2 * 2, 0x5A));
  auto bits = imageBlock(12, 3, {0xF0, 0x30, 0x0F, 0xC0, 0xAA, 0x50});
  static char text[] = "Xor me";
  struct Case {
    const char* name;
    std::function<void()> draw;
  } cases[] = {
      {"line", [] { call(0x12, {3, 4, 200, 97, 4}); }},
      {"dotted line", [&] { m->video.lineStyle = &dotted; call(0x12, {3, 50, 300, 60, 4}); }},
      {"line-to", [] { call(0x13, {30, 40}); call(0x14, {10, 140, 4}); }},
      {"ellipse outline", [] { call(0x15, {20, 20, 120, 70, 4}); }},
      {"filled ellipse", [&] { m->video.pattern = kChecker; call(0x15, {20, 20, 121, 71, 4}); }},
      {"box outline", [] { call(0x16, {5, 5, 60, 30, 4}); }},
      {"filled box", [&] { m->video.pattern = kChecker; call(0x16, {5, 5, 60, 30, 4}); }},
      {"two arc quarters", [] { call(0x21, {40, 40, 80, 90, 4, 1 | 4}); }},
      {"filled arc quarter", [&] { m->video.pattern = kChecker; call(0x21, {40, 40, 80, 90, 4, 8}); }},
      {"pixel", [] { call(0x1F, {9, 9, 4, 5}); }},
      {"span", [&] { m->video.pattern = kChecker; call(0x20, {3, 77, 500, 77, 4}); }},
      {"image", [&] { call(0x17, {13, 17, 4}, depth4.data()); }},
      {"one-bit image", [&] { call(0x1D, {13, 17, 4}, bits.data()); }},
      {"inverse one-bit image", [&] { call(0x1D, {13, 17, 0x8004}, bits.data()); }},
      {"text", [] { call(0x1B, {5, 100, 4}, text); }},
  };
  for (const Case& c : cases) {
    call(0x00);
    noise(7);
    m->video.color = 5;
    const auto before = screen();
    c.draw();
    EXPECT_NE(screen(), before) << c.name << " drew nothing";
    c.draw();
    EXPECT_EQ(screen(), before) << c.name;
  }
}

TEST_F(Driver, ImageSizeCountsHeaderAndPlanes) {
  EXPECT_EQ(call(0x19, {0, 0, 8, 1}), 4u + 4 * 2 * 2);  // depth 4: 9 x 2 pixels
  m->video.colorDepth = 1;
  EXPECT_EQ(call(0x19, {8, 1, 0, 0}), 8u);              // corners in any order
  EXPECT_EQ(call(0x19, {5, 5, 5, 5}), 5u);
}

TEST_F(Driver, GetAndPutRoundTripAtEitherDepth) {
  for (int depth : {4, 1}) {
    call(0x00);
    noise(11);
    m->video.colorDepth = static_cast<std::uint16_t>(depth);
    const int size = static_cast<int>(call(0x19, {3, 5, 21, 13}));
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size) + 16, 0xEE);
    call(0x18, {21, 13, 3, 5}, image.data());
    EXPECT_EQ(image[0] | image[1] << 8, 19);
    EXPECT_EQ(image[2] | image[3] << 8, 9);
    for (int i = size; i < size + 16; ++i) ASSERT_EQ(image[i], 0xEE) << "wrote past the size it gave, depth " << depth;

    call(0x17, {300, 200, 3}, image.data());
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 19; ++x) {
        const int source = pixel(3 + x, 5 + y);
        const int expected = depth == 4 ? source : (source ? 15 : 0);
        ASSERT_EQ(pixel(300 + x, 200 + y), expected) << "depth " << depth << " at " << x << "," << y;
      }
  }
}

TEST_F(Driver, OnePlaneImagesExpandToWhiteOrPaperAndInvert) {
  const auto bits = imageBlock(8, 1, {0xF0});
  struct Case {
    int mode, left, right;  // colours of the 1 bits (left) and the 0 bits (right)
  } cases[] = {{3, 15, 0}, {0x4003, 7, 0}, {0x8003, 0, 15}};
  for (const Case& c : cases) {
    call(0x1D, {0, 0, c.mode}, const_cast<std::uint8_t*>(bits.data()));
    EXPECT_EQ(pixel(0, 0), c.left) << std::hex << c.mode;
    EXPECT_EQ(pixel(7, 0), c.right) << std::hex << c.mode;
  }
  // Transparent pictures: AND keeps the screen under 1 bits and blackens it under 0 bits.
  for (int x = 0; x < 8; ++x) pixel(x, 1) = 7;
  call(0x1D, {0, 1, 1}, const_cast<std::uint8_t*>(bits.data()));
  EXPECT_EQ(pixel(0, 1), 7);
  EXPECT_EQ(pixel(7, 1), 0);
}

// Every width of a narrow one-plane row (a glyph's), clipped on the left so that it starts inside a
// source byte, lands bit for bit, replacing or ANDed into the screen, and nothing beside it changes.
TEST_F(Driver, OnePlaneRowsOfAnyWidthAndStartBitLandExactly) {
  const std::vector<std::uint8_t> row = {0xB5, 0x6C, 0xD3};
  for (int mode : {3, 1})
    for (int width = 1; width <= 20; ++width)
      for (int x : {-5, 0, 3}) {
        noise(static_cast<unsigned>(width));
        const auto before = screen();
        const auto bits = imageBlock(width, 1, row);
        call(0x1D, {x, 4, mode}, const_cast<std::uint8_t*>(bits.data()));
        for (int sx = 0; sx < 40; ++sx) {
          const int b = sx - x;
          const int old = before[4 * 640 + sx];
          int expected = old;
          if (b >= 0 && b < width) {
            const bool one = (row[b >> 3] >> (7 - (b & 7))) & 1;
            expected = mode == 3 ? (one ? 15 : 0) : (one ? old : 0);
          }
          ASSERT_EQ(pixel(sx, 4), expected) << "mode " << mode << " width " << width << " x " << x << " at " << sx;
        }
        ASSERT_EQ(pixel(0, 3), before[3 * 640]);
      }
}

TEST_F(Driver, InversePutTwiceRestores) {
  noise(3);
  const auto before = screen();
  std::vector<std::uint8_t> image(call(0x19, {10, 10, 41, 25}));
  call(0x18, {10, 10, 41, 25}, image.data());
  call(0x17, {10, 10, 0x8003}, image.data());
  EXPECT_EQ(pixel(12, 12), before[12 * 640 + 12] ^ 15);
  call(0x18, {10, 10, 41, 25}, image.data());
  call(0x17, {10, 10, 0x8003}, image.data());
  EXPECT_EQ(screen(), before);
}

TEST_F(Driver, PatternOnesTakeTheColourAndZerosAreBlackOrPaper) {
  m->video.pattern = kChecker;
  m->video.color = 4;
  call(0x16, {0, 0, 15, 7, 3});
  EXPECT_EQ(pixel(0, 0), 4);  // bit 1
  EXPECT_EQ(pixel(1, 0), 0);  // bit 0, colour not 0: black
  EXPECT_EQ(pixel(0, 1), 0);
  m->video.color = 0;
  call(0x16, {0, 0, 15, 7, 3});
  EXPECT_EQ(pixel(0, 0), 0);  // bit 1 in colour 0
  EXPECT_EQ(pixel(1, 0), 7);  // bit 0, colour 0: paper

  // So a pattern in paper colour and the inverted pattern in colour 0 give the same picture.
  const std::uint8_t object[8] = {0x81, 0x42, 0x24, 0x18, 0x0F, 0xF0, 0x33, 0xCC};
  std::uint8_t inverted[8];
  for (int i = 0; i < 8; ++i) inverted[i] = static_cast<std::uint8_t>(~object[i]);
  call(0x00);
  m->video.pattern = object;
  m->video.color = 7;
  call(0x16, {100, 100, 140, 130, 3});
  const auto paperFill = screen();
  call(0x00);
  m->video.pattern = inverted;
  m->video.color = 0;
  call(0x16, {100, 100, 140, 130, 3});
  EXPECT_EQ(screen(), paperFill);
}

TEST_F(Driver, BoxOutlineAndFill) {
  noise(5);
  m->video.color = 14;
  const auto before = screen();
  call(0x16, {50, 40, 10, 20, 3});  // corners in any order
  for (int x = 10; x <= 50; ++x) {
    EXPECT_EQ(pixel(x, 20), 14);
    EXPECT_EQ(pixel(x, 40), 14);
  }
  for (int y = 20; y <= 40; ++y) {
    EXPECT_EQ(pixel(10, y), 14);
    EXPECT_EQ(pixel(50, y), 14);
  }
  EXPECT_EQ(pixel(30, 30), before[30 * 640 + 30]);  // outline only: the inside is left alone

  const std::uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  m->video.pattern = solid;
  call(0x16, {10, 20, 50, 40, 3});
  for (int y = 20; y <= 40; ++y)
    for (int x = 10; x <= 50; ++x) ASSERT_EQ(pixel(x, y), 14);
  EXPECT_EQ(pixel(9, 30), before[30 * 640 + 9]);
  EXPECT_EQ(pixel(51, 30), before[30 * 640 + 51]);
}

TEST_F(Driver, EllipseTouchesItsBoxAndFillCoversItsOutline) {
  m->video.color = 3;
  call(0x15, {100, 50, 160, 80, 3});
  auto rowHas = [&](int y) {
    for (int x = 100; x <= 160; ++x)
      if (pixel(x, y)) return true;
    return false;
  };
  auto columnHas = [&](int x) {
    for (int y = 50; y <= 80; ++y)
      if (pixel(x, y)) return true;
    return false;
  };
  EXPECT_TRUE(rowHas(50));
  EXPECT_TRUE(rowHas(80));
  EXPECT_TRUE(columnHas(100));
  EXPECT_TRUE(columnHas(160));
  EXPECT_FALSE(rowHas(49) || rowHas(81) || columnHas(99) || columnHas(161));
  EXPECT_EQ(pixel(130, 65), 0);  // the centre stays empty
  for (int y = 50; y <= 80; ++y)
    for (int x = 100; x <= 160; ++x) ASSERT_EQ(pixel(x, y), pixel(260 - x, y)) << "not symmetric";
  const auto outline = screen();

  const std::uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  m->video.pattern = solid;
  m->video.color = 9;
  call(0x15, {100, 50, 160, 80, 3});
  EXPECT_EQ(pixel(130, 65), 9);
  for (int i = 0; i < static_cast<int>(outline.size()); ++i)
    if (outline[i]) {
      ASSERT_EQ(m->framebuffer[i], 9) << "outline pixel left out of the fill";
    }
}

TEST_F(Driver, ArcQuarterBitsPickTheQuartersOfTheBox) {
  // Box 200..240 x 100..140, centre (220, 120).
  struct Case {
    int bit;
    bool right, lower;
  } cases[] = {{1, true, false}, {2, false, false}, {4, false, true}, {8, true, true}};
  for (const Case& c : cases) {
    call(0x00);
    m->video.color = 2;
    call(0x21, {200, 100, 240, 140, 3, c.bit});
    int drawn = 0;
    for (int y = 95; y <= 145; ++y)
      for (int x = 195; x <= 245; ++x) {
        if (!pixel(x, y)) continue;
        ++drawn;
        // The centre row and column belong to both of their quarters.
        ASSERT_TRUE(c.right ? x >= 220 : x <= 220) << "bit " << c.bit << " at " << x << "," << y;
        ASSERT_TRUE(c.lower ? y >= 120 : y <= 120) << "bit " << c.bit << " at " << x << "," << y;
      }
    EXPECT_GT(drawn, 20) << "bit " << c.bit;
  }
}

TEST_F(Driver, LineStyleGatesPixelsFromTheFirst) {
  static const std::uint16_t style = kDotted;
  m->video.lineStyle = &style;
  m->video.lineStyleLength = 16;
  m->video.color = 1;
  call(0x12, {10, 10, 30, 10, 3});
  for (int x = 10; x <= 30; ++x) EXPECT_EQ(pixel(x, 10), (x - 10) % 2 == 0 ? 1 : 0) << x;
}

TEST_F(Driver, BarUsesItsOwnColourAndLeavesMaskZerosAlone) {
  noise(9);
  const auto before = screen();
  call(0x1C, {0, 3, 31, 3, 12, 0xF00F});
  for (int x = 0; x < 32; ++x) {
    const bool set = (x % 16) < 4 || (x % 16) >= 12;
    EXPECT_EQ(pixel(x, 3), set ? 12 : before[3 * 640 + x]) << x;
  }
}

TEST_F(Driver, ScrollMovesTheRectangleAndFillsTheStrip) {
  // Rectangle 100..119 x 50..59 scrolled by 3; its pixel (x, y) holds colour (x + 2y) % 14 + 1.
  struct Case {
    int direction, dx, dy;  // where a pixel moves
  } cases[] = {{1, 0, 3}, {2, 0, -3}, {4, -3, 0}, {5, 3, 0}};
  auto original = [](int x, int y) { return static_cast<std::uint8_t>((x + 2 * y) % 14 + 1); };
  for (const Case& c : cases) {
    call(0x00);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) pixel(x, y) = original(x, y);
    call(0x1A, {100, 50, 119, 59, 3, c.direction, 0xFFFF});
    for (int y = 45; y < 65; ++y)
      for (int x = 95; x < 125; ++x) {
        const bool inside = x >= 100 && x <= 119 && y >= 50 && y <= 59;
        const int fromX = x - c.dx, fromY = y - c.dy;
        const bool fromInside = fromX >= 100 && fromX <= 119 && fromY >= 50 && fromY <= 59;
        const int expected = !inside ? original(x, y) : fromInside ? original(fromX, fromY) : 15;
        ASSERT_EQ(pixel(x, y), expected) << "direction " << c.direction << " at " << x << "," << y;
      }
  }
}

TEST_F(Driver, TextFromTheFirstCellIsDrawnAtTheOrigin) {
  static char text[] = "A";
  call(0x1B, {0, 0, 3}, text);  // cell (1, 1) as the binding sends it
  const std::uint8_t* glyph = video::cellGlyph(16, 'A');
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(pixel(x, y), (glyph[y] >> (7 - x)) & 1 ? 15 : 0) << x << "," << y;
  EXPECT_EQ(m->shadowText[0][0], 'A');

  call(0x1B, {8, 16, 0x8003}, text);  // inverse: black glyph on white
  EXPECT_EQ(pixel(8 + 2, 16 + 5), (glyph[5] >> 5) & 1 ? 0 : 15);
  EXPECT_EQ(m->shadowText[1][1], 'A');
}

TEST_F(Driver, TextBufferRendersAndIsPlacedByTheOneBitPut) {
  static char title[] = "Title";
  const auto before = screen();
  call(0x1B, {0, 0, 0}, title);
  EXPECT_EQ(screen(), before);  // mode 0 draws nothing on screen
  std::uint8_t* buffer = m->video.textBuffer;
  EXPECT_EQ(buffer[0] | buffer[1] << 8, 5 * 8);
  EXPECT_EQ(buffer[2] | buffer[3] << 8, 16);

  call(0x1C, {16, 32, 80, 47, 1, 0xFFFF});  // a band in colour 1
  call(0x1D, {16, 32, 0x8001}, buffer);     // black text over it
  const std::uint8_t* t = video::cellGlyph(16, 'T');
  for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(16 + x, 32 + 4), (t[4] >> (7 - x)) & 1 ? 0 : 1) << x;
  EXPECT_EQ(std::string(&m->shadowText[2][2], 5), "Title");

  // An opaque fill over the cells hides the text.
  call(0x1C, {16, 32, 39, 47, 7, 0xFFFF});
  EXPECT_EQ(m->shadowText[2][2], 0);
  EXPECT_EQ(m->shadowText[2][4], 0);
  EXPECT_EQ(m->shadowText[2][5], 'l');
}

TEST_F(Driver, TextBufferCutsLongTextsAtEightyCells) {
  std::string longText(120, 'x');
  call(0x1B, {0, 0, 0}, longText.data());
  const std::uint8_t* buffer = m->video.textBuffer;
  EXPECT_EQ(buffer[0] | buffer[1] << 8, 80 * 8);
}

TEST_F(Driver, DrawTargetGetsAllDrawingAsOneBitPixels) {
  // 20 x 6 pixels in rows of 4 bytes, with guard bytes around.
  std::array<std::uint8_t, 4 + 6 * 4 + 4> memory{};
  memory.fill(0xA5);
  std::uint8_t* bits = memory.data() + 4;
  std::fill(bits, bits + 24, 0);
  video::DrawTarget target{1, bits, 20, 6, 4};
  ASSERT_EQ(video::driverCall(video::DriverFunction::SetTarget, &target), 0u);
  const auto screenBefore = screen();
  const std::uint32_t frames = m->frameCount;
  auto bit = [&](int x, int y) { return (bits[y * 4 + x / 8] >> (7 - x % 8)) & 1; };

  m->video.color = 9;
  call(0x12, {0, 0, 19, 0, 3});
  call(0x1F, {3, 2, 3, 5});
  call(0x1F, {3, 2, 3, 0});  // colour 0 draws black
  m->video.color = 0;
  m->video.pattern = kChecker;
  call(0x16, {0, 4, 19, 5, 3});  // colour 0: pattern 1 bits black, 0 bits paper (white)
  for (int x = 0; x < 20; ++x) EXPECT_EQ(bit(x, 0), 1);
  EXPECT_EQ(bit(3, 2), 0);
  EXPECT_EQ(bit(0, 4), 0);
  EXPECT_EQ(bit(1, 4), 1);
  EXPECT_EQ(screen(), screenBefore);
  EXPECT_EQ(m->frameCount, frames);
  for (int i : {0, 1, 2, 3, 28, 29, 30, 31}) EXPECT_EQ(memory[i], 0xA5) << "guard byte " << i;
  for (int y = 0; y < 6; ++y) EXPECT_EQ(bits[y * 4 + 3] & 0x0F, 0) << "padding of row " << y;

  target.enable = 0;
  video::driverCall(video::DriverFunction::SetTarget, &target);
  m->video.color = 9;
  call(0x1F, {3, 2, 3, 9});
  EXPECT_EQ(pixel(3, 2), 9);
}

TEST_F(Driver, CellFontHasTheCodePageGlyphs) {
  for (int height : {16, 14}) {
    for (int row = 0; row < height; ++row) {
      EXPECT_EQ(video::cellGlyph(height, 0xDB)[row], 0xFF) << "full block, row " << row;
      EXPECT_EQ(video::cellGlyph(height, 0xB3)[row], 0x18) << "vertical line joins, row " << row;
      EXPECT_EQ(video::cellGlyph(height, ' ')[row], 0);
    }
    int lines = 0, ink = 0;
    for (int row = 0; row < height; ++row) {
      lines += video::cellGlyph(height, 0xC4)[row] == 0xFF;
      ink += video::cellGlyph(height, 'A')[row] != 0;
    }
    EXPECT_EQ(lines, 1) << height;
    EXPECT_GE(ink, 8) << height;
  }
}

}  // namespace
}  // namespace video_test
