#include <unistd.h>

#include <vector>

#include "platform/host/machine.h"
#include "platform/video/driver.h"
#include "tests/probe/probe.h"

namespace probe {
namespace {

using video::DriverFunction;

struct WriteMode {
  std::uint16_t mode;
  const char* name;
};

constexpr WriteMode kModes[] = {{0, "OR"}, {1, "AND"}, {3, "replace"}, {4, "XOR"}};
constexpr int kColumnWidth = 160;
constexpr int kRowHeight = 48;
constexpr int kTop = 32;

constexpr std::uint8_t kPattern[8] = {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11};

void call(DriverFunction function, std::initializer_list<int> words, void* pointer = nullptr) {
  video::VideoParamBlock b{};
  int i = 0;
  for (int w : words) b.word[i++] = static_cast<std::int16_t>(w);
  b.pointer = pointer;
  video::driverCall(function, &b);
}

// A 16 x 16 one-bit picture: a frame with a diagonal.
std::vector<std::uint8_t> bitImage() {
  std::vector<std::uint8_t> image = {16, 0, 16, 0};
  for (int row = 0; row < 16; ++row) {
    std::uint16_t bits = (row == 0 || row == 15) ? 0xFFFF : static_cast<std::uint16_t>(0x8001 | 0x8000 >> row);
    image.push_back(static_cast<std::uint8_t>(bits >> 8));
    image.push_back(static_cast<std::uint8_t>(bits & 0xFF));
  }
  return image;
}

// One cell of the grid: the primitive `row` drawn in write mode `mode` over a two-colour background, so
// that OR, AND, replace and exclusive-or each leave a different picture.
void drawCell(host::VideoState& v, int row, const WriteMode& mode, int x, int y,
              std::vector<std::uint8_t>& screenImage) {
  const int wm = mode.mode;
  v.color = 14;
  v.pattern = nullptr;
  switch (row) {
    case 0:
      call(DriverFunction::Line, {x + 4, y + 4, x + 140, y + 36, wm});
      call(DriverFunction::Line, {x + 4, y + 36, x + 140, y + 4, wm});
      break;
    case 1:
      call(DriverFunction::Box, {x + 4, y + 4, x + 64, y + 36, wm});
      v.pattern = kPattern;
      call(DriverFunction::Box, {x + 76, y + 4, x + 140, y + 36, wm});
      break;
    case 2:
      call(DriverFunction::Ellipse, {x + 4, y + 4, x + 64, y + 36, wm});
      v.pattern = kPattern;
      call(DriverFunction::Ellipse, {x + 76, y + 4, x + 140, y + 36, wm});
      break;
    case 3:
      call(DriverFunction::Arc, {x + 4, y + 4, x + 64, y + 36, wm, 0x5});
      call(DriverFunction::Arc, {x + 76, y + 4, x + 140, y + 36, wm, 0xA});
      break;
    case 4:  // bars take a colour and a pattern mask instead of a write mode
      call(DriverFunction::FillBar, {x + 4, y + 4, x + 64, y + 36, 12, 0xFFFF});
      call(DriverFunction::FillBar, {x + 76, y + 4, x + 140, y + 36, 10, 0xAAAA >> wm});
      break;
    case 5:
      for (int i = 0; i < 4; ++i) call(DriverFunction::FillSpan, {x + 4 + 8 * i, y + 4 + 8 * i, x + 140, y + 8 + 8 * i, wm});
      break;
    case 6: {
      std::vector<std::uint8_t> bits = bitImage();
      call(DriverFunction::PutBitImage, {x + 8, y + 12, wm}, bits.data());
      call(DriverFunction::PutBitImage, {x + 32, y + 12, wm | 0x8000}, bits.data());
      call(DriverFunction::PutImage, {x + 64, y + 4, wm}, screenImage.data());
      call(DriverFunction::PutImage, {x + 104, y + 4, wm | 0x8000}, screenImage.data());
      break;
    }
    default: {
      char text[] = "Text Aa";
      call(DriverFunction::DrawText, {x + 8, y + 6, wm}, text);
      call(DriverFunction::DrawText, {x + 8, y + 24, wm | 0x8000}, text);
      break;
    }
  }
}

}  // namespace

void runDraw() {
  startGraphics();
  host::VideoState& v = host::machine()->video;
  drawTextAt(1, 1, "ikprobe draw: lines boxes ellipses arcs bars spans images text; Esc ends", 15);

  // A picture to put back as a screen image: a small multicoloured block, taken with function 18h.
  for (int i = 0; i < 4; ++i) call(DriverFunction::FillBar, {600 + 8 * i, 0, 607 + 8 * i, 7, 9 + i, 0xFFFF});
  video::VideoParamBlock sizeBlock{{600, 0, 631, 31}, nullptr};
  std::vector<std::uint8_t> screenImage(video::driverCall(DriverFunction::ImageSize, &sizeBlock));
  call(DriverFunction::GetImage, {600, 0, 631, 31}, screenImage.data());
  call(DriverFunction::FillBar, {600, 0, 639, 15, 0, 0xFFFF});

  for (int col = 0; col < 4; ++col) drawTextAt(2, col * kColumnWidth / v.cellWidth + 2, kModes[col].name, 11);
  for (int row = 0; row < 8; ++row) {
    int y = kTop + row * kRowHeight;
    for (int col = 0; col < 4; ++col) {
      int x = col * kColumnWidth;
      call(DriverFunction::FillBar, {x + 2, y + 2, x + 72, y + 40, 1, 0xFFFF});
      call(DriverFunction::FillBar, {x + 72, y + 2, x + 150, y + 40, 7, 0xFFFF});
      drawCell(v, row, kModes[col], x, y, screenImage);
    }
  }
  while (readKeyCode() != 27)
    if (!host::machine()->script.headless) usleep(2000);
}

}  // namespace probe
