#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/host/machine.h"
#include "platform/host/screen_image.h"
#include "platform/mouse/mouse.h"
#include "platform/video/driver.h"

namespace {

class ScreenImage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    fd_ = host::createMachine({}, error);
    ASSERT_GE(fd_, 0) << error;
    m_ = host::machine();
  }
  void TearDown() override {
    host::detachMachine();
    close(fd_);
  }
  void graphics() {
    m_->video.graphicsOn = 1;
    m_->video.screenWidth = 640;
    m_->video.screenHeight = 480;
    m_->video.cellHeight = 16;
  }
  std::array<std::uint8_t, 3> at(const host::RgbImage& image, int x, int y) {
    const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  std::array<std::uint8_t, 3> colour(int index) {
    return {m_->palette[index][0], m_->palette[index][1], m_->palette[index][2]};
  }
  int fd_ = -1;
  host::MachineSegment* m_ = nullptr;
};

TEST_F(ScreenImage, PointerIsCompositedWithItsMasksAndHotSpot) {
  graphics();
  std::memset(m_->framebuffer, 1, sizeof m_->framebuffer);
  mouse::resetDriver();
  std::uint16_t masks[32];
  for (int i = 0; i < 16; ++i) {
    masks[i] = 0x00FF;       // left half: screen dropped
    masks[16 + i] = 0x0F0F;  // then cursor bits flip
  }
  mouse::setPointerShape(masks, 2, 3);
  mouse::movePointer(100, 100);
  mouse::showPointer();

  host::RgbImage image = host::renderScreen(*m_);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  // The pointer's top left is at (98, 97). Column 0: (1 AND 0) XOR 0 = 0; column 4: (1 AND 0) XOR F = 15;
  // column 8: (1 AND F) XOR 0 = 1; column 12: (1 AND F) XOR F = 14.
  EXPECT_EQ(at(image, 98, 97), colour(0));
  EXPECT_EQ(at(image, 102, 97), colour(15));
  EXPECT_EQ(at(image, 106, 97), colour(1));
  EXPECT_EQ(at(image, 110, 112), colour(14));
  EXPECT_EQ(at(image, 97, 97), colour(1));   // outside the 16 x 16 pointer
  EXPECT_EQ(at(image, 98, 113), colour(1));
  EXPECT_EQ(m_->framebuffer[97 * 640 + 98], 1);  // the framebuffer is left alone

  mouse::hidePointer();
  EXPECT_EQ(at(host::renderScreen(*m_), 98, 97), colour(1));

  mouse::showPointer();
  mouse::movePointer(639, 479);  // clipped at the screen's edge
  EXPECT_EQ(at(host::renderScreen(*m_), 639, 479), colour(0));
}

TEST_F(ScreenImage, TextModeUsesTheCellFontAndTextColours) {
  m_->textScreen[2][3] = static_cast<std::uint16_t>(0x1E00 | 'A');  // yellow on blue
  host::RgbImage image = host::renderScreen(*m_);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  const std::uint8_t* glyph = video::cellGlyph(16, 'A');
  int ink = 0, paper = 0;
  for (int gy = 0; gy < 16; ++gy)
    for (int gx = 0; gx < 8; ++gx) {
      auto rgb = at(image, 3 * 8 + gx, 2 * 16 + gy);
      bool set = glyph[gy] & (0x80 >> gx);
      EXPECT_EQ(rgb, set ? (std::array<std::uint8_t, 3>{255, 255, 85}) : (std::array<std::uint8_t, 3>{0, 0, 170}));
      (set ? ink : paper)++;
    }
  EXPECT_GT(ink, 0);
  EXPECT_GT(paper, 0);
  EXPECT_EQ(at(image, 0, 0), (std::array<std::uint8_t, 3>{0, 0, 0}));  // blank 0720h: black paper
}

TEST_F(ScreenImage, TextDumpReadsTheShadowGridOrTheTextScreen) {
  m_->textScreen[0][0] = 0x0700 | 'O';
  m_->textScreen[0][1] = 0x0700 | 'K';
  m_->textScreen[1][0] = 0x07C9;  // a double box corner
  std::string dump = host::textDump(*m_);
  EXPECT_EQ(dump.substr(0, 7), "OK\n\xE2\x95\x94\n");
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);

  graphics();
  std::memcpy(&m_->shadowText[29][70], "last", 4);
  std::memcpy(&m_->shadowText[0][2], "top", 3);
  dump = host::textDump(*m_);
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 30);
  EXPECT_EQ(dump.substr(0, 6), "  top\n");
  EXPECT_EQ(dump.substr(dump.size() - 75), std::string(70, ' ') + "last\n");
}

TEST_F(ScreenImage, PngIsReadBackAndAFailedWriteLeavesNoFile) {
  graphics();
  m_->framebuffer[5 * 640 + 7] = 4;
  char folder[] = "/tmp/ik-png-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string path = std::string(folder) + "/s.png";
  std::string error;
  ASSERT_TRUE(host::writePng(path, host::renderScreen(*m_), error)) << error;

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str()));
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(png.width, 640u);
  EXPECT_EQ(png.height, 480u);
  EXPECT_EQ(pixels[(5 * 640 + 7) * 3], m_->palette[4][0]);

  EXPECT_FALSE(host::writePng(std::string(folder) + "/missing/s.png", host::renderScreen(*m_), error));
  EXPECT_NE(error.find("missing/s.png"), std::string::npos);
  std::filesystem::remove(path);
  EXPECT_TRUE(std::filesystem::is_empty(folder));  // no temporary left behind
  std::filesystem::remove_all(folder);
}

}  // namespace
