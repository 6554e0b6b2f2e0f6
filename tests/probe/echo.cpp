#include <unistd.h>

#include <cstdio>

#include "platform/bios/bios.h"
#include "platform/host/machine.h"
#include "platform/mouse/mouse.h"
#include "platform/video/driver.h"
#include "tests/probe/probe.h"

namespace probe {
namespace {

constexpr int kFirstEchoRow = 3;
constexpr int kEchoColumns = 36;
constexpr std::uint16_t kReplace = 3;

video::VideoParamBlock block(std::initializer_list<int> words, void* pointer = nullptr) {
  video::VideoParamBlock b{};
  int i = 0;
  for (int w : words) b.word[i++] = static_cast<std::int16_t>(w);
  b.pointer = pointer;
  return b;
}

void fillBar(int x1, int y1, int x2, int y2, int colour) {
  auto b = block({x1, y1, x2, y2, colour, 0xFFFF});
  video::driverCall(video::DriverFunction::FillBar, &b);
}

// A small box around the point where the button went down.
void drawMarker(int x, int y) {
  host::VideoState& v = host::machine()->video;
  v.color = 14;
  v.pattern = nullptr;
  auto b = block({x - 3, y - 3, x + 3, y + 3, kReplace});
  video::driverCall(video::DriverFunction::Box, &b);
}

}  // namespace

void startGraphics() {
  host::VideoState& v = host::machine()->video;
  if (!v.graphicsOn) {
    video::driverCall(video::DriverFunction::Init, nullptr);
    video::driverCall(video::DriverFunction::Begin, nullptr);
  }
  fillBar(0, 0, v.screenWidth - 1, v.screenHeight - 1, 0);
}

void drawTextAt(int row, int column, const std::string& text, std::uint16_t colour, int clearColumns) {
  host::VideoState& v = host::machine()->video;
  int x = (column - 1) * v.cellWidth;
  int y = (row - 1) * v.cellHeight;
  if (clearColumns > 0) fillBar(x, y, x + clearColumns * v.cellWidth - 1, y + v.cellHeight - 1, 0);
  v.color = colour;
  auto b = block({x, y, kReplace}, const_cast<char*>(text.c_str()));
  video::driverCall(video::DriverFunction::DrawText, &b);
}

std::uint16_t readKeyCode() {
  if (!bios::keyWaiting()) return 0;
  std::uint8_t ascii = bios::dosReadKey();
  if (ascii) return ascii;
  return static_cast<std::uint16_t>(bios::dosReadKey() << 8);
}

std::vector<std::string> runEcho() {
  host::MachineSegment& m = *host::machine();
  startGraphics();
  mouse::resetDriver();
  mouse::showPointer();
  drawTextAt(1, 1, "ikprobe echo: keys and clicks, Esc ends", 15);

  std::vector<std::string> lines;
  auto echo = [&](const std::string& line) {
    int rows = m.video.textRows - kFirstEchoRow + 1;
    drawTextAt(kFirstEchoRow + static_cast<int>(lines.size()) % rows, 1, line, 15, kEchoColumns);
    lines.push_back(line);
  };
  char text[64];
  bool held = false;
  for (;;) {
    mouse::PointerState pointer = mouse::pointerState();
    bool down = pointer.buttons & mouse::kLeftButton;
    if (down != held) {
      held = down;
      std::snprintf(text, sizeof text, "%s %d %d tick %u", down ? "down" : "up", pointer.x, pointer.y,
                    bios::readTicks());
      echo(text);
      if (down) drawMarker(pointer.x, pointer.y);
    }
    std::uint16_t key = readKeyCode();
    if (!key) {
      if (!m.script.headless) usleep(2000);
      continue;
    }
    std::snprintf(text, sizeof text, "key %04X shift %X tick %u", key, bios::shiftFlags() & 0x0F, bios::readTicks());
    echo(text);
    if (key == 27) return lines;
  }
}

}  // namespace probe
