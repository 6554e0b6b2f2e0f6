// A machine created in the test process, in graphics mode, and short ways to call the driver by number.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "platform/host/machine.h"
#include "platform/video/driver.h"

namespace video_test {

inline std::uintptr_t call(int function, std::initializer_list<int> words = {}, void* pointer = nullptr) {
  video::VideoParamBlock block{};
  int i = 0;
  for (int w : words) block.word[i++] = static_cast<std::int16_t>(w);
  block.pointer = pointer;
  return video::driverCall(static_cast<std::uint16_t>(function), &block);
}

// An image block: width, height, then `bytes` of rows.
inline std::vector<std::uint8_t> imageBlock(int w, int h, const std::vector<std::uint8_t>& rows) {
  std::vector<std::uint8_t> block{static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                                  static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8)};
  block.insert(block.end(), rows.begin(), rows.end());
  return block;
}

class Machine : public ::testing::Test {
 protected:
  void SetUp() override { start(host::kProfileVga16); }
  void TearDown() override { host::detachMachine(); }

  void start(const host::DisplayProfile& profile) {
    host::MachineOptions options;
    options.profile = profile;
    std::string error;
    const int fd = host::createMachine(options, error);
    ASSERT_GE(fd, 0) << error;
    close(fd);
    m = host::machine();
    call(0x00);
  }

  std::uint8_t& pixel(int x, int y) { return m->framebuffer[y * m->profile.width + x]; }

  // Fills the screen with seeded noise in all 16 colours.
  void noise(unsigned seed) {
    std::mt19937 random(seed);
    for (auto& p : m->framebuffer) p = static_cast<std::uint8_t>(random() & 15);
  }

  std::vector<std::uint8_t> screen() const {
    return std::vector<std::uint8_t>(m->framebuffer, m->framebuffer + sizeof m->framebuffer);
  }

  void setClip(int x1, int y1, int x2, int y2) {
    m->video.clipX1 = static_cast<std::int16_t>(x1);
    m->video.clipY1 = static_cast<std::int16_t>(y1);
    m->video.clipX2 = static_cast<std::int16_t>(x2);
    m->video.clipY2 = static_cast<std::int16_t>(y2);
  }

  host::MachineSegment* m = nullptr;
};

}  // namespace video_test
