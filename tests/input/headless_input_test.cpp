// The input layer end to end: a script drives ikinput through the machine host; its printed events show
// what pollInput and getEvent delivered, and its screenshots show the pointer shapes of IK.CUR.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/host_process.h"

namespace {

namespace fs = std::filesystem;

struct Screenshot {
  std::vector<std::uint8_t> pixels;
  int width = 0, height = 0;
  bool black(int x, int y) const {
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
  }
};

Screenshot readPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Screenshot shot;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return shot;
  image.format = PNG_FORMAT_RGB;
  shot.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, shot.pixels.data(), 0, nullptr)) return {};
  shot.width = static_cast<int>(image.width);
  shot.height = static_cast<int>(image.height);
  return shot;
}

constexpr const char* kScript =
    "idle 2\n"
    "move 300 200\n"
    "shot arrow.png\n"
    "key Tab\n"          // tool mode 1: the creation cursor inside the page view
    "move 310 210\n"
    "shot create.png\n"
    "key Tab\n"
    "key Tab\n"          // tool mode 3: link frames
    "move 320 220\n"
    "shot link.png\n"
    "move 30 300\n"      // outside the page view: the arrow
    "shot outside.png\n"
    "type \"aB\"\n"
    "key F1\n"
    "key Shift+F5\n"
    "key Alt+X\n"
    "key Enter\n"
    "click 400 300\n"
    "key Esc\n"
    "expect-exit 0\n";

class HeadlessInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work = new hosttest::TempFolder;
    hosttest::writeFile(work->path / "script.txt", kScript);
    result = new hosttest::Result(hosttest::host(work->path, {"--headless", "--script", "script.txt",
                                                               "--program", "ikinput"})());
    const std::string file = hosttest::readFile(hosttest::programDir() + "/IK.CUR");
    cursorFile.assign(file.begin(), file.end());
  }
  static void TearDownTestSuite() {
    delete result;
    delete work;
  }

  // The black pixels of the screenshot around the pointer are exactly the black pixels of the shape
  // (screen mask 0, cursor mask 0) with its top-left corner at the pointer less the hot spot.
  static void expectPointer(const char* shotName, int shape, int pointerX, int pointerY, int hotX, int hotY) {
    SCOPED_TRACE(shotName);
    const Screenshot shot = readPng(work->path / shotName);
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(cursorFile.size(), 1088u);
    const int left = pointerX - hotX, top = pointerY - hotY;
    for (int y = top - 4; y < top + 20; ++y) {
      for (int x = left - 4; x < left + 20; ++x) {
        bool expected = false;
        if (x >= left && x < left + 16 && y >= top && y < top + 16) {
          const int row = y - top, bit = 0x8000 >> (x - left);
          const int screenMask = cursorFile[shape * 64 + 2 * row] | cursorFile[shape * 64 + 2 * row + 1] << 8;
          const int cursorMask = cursorFile[shape * 64 + 32 + 2 * row] | cursorFile[shape * 64 + 33 + 2 * row] << 8;
          expected = !(screenMask & bit) && !(cursorMask & bit);
        }
        ASSERT_EQ(shot.black(x, y), expected) << "pixel " << x << ", " << y;
      }
    }
  }

  static hosttest::TempFolder* work;
  static hosttest::Result* result;
  static std::vector<std::uint8_t> cursorFile;
};

hosttest::TempFolder* HeadlessInput::work = nullptr;
hosttest::Result* HeadlessInput::result = nullptr;
std::vector<std::uint8_t> HeadlessInput::cursorFile;

TEST_F(HeadlessInput, RunEndsAsTheScriptExpects) {
  EXPECT_TRUE(result->exited);
  EXPECT_EQ(result->code, 0) << result->err;
}

TEST_F(HeadlessInput, KeysArriveAsEventCodesWithTheShiftState) {
  std::istringstream lines(result->out);
  std::vector<std::string> keys;
  std::string kind, code, shift, time;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    words >> kind >> code >> shift;
    if (kind == "key") keys.push_back(code + " " + shift);
  }
  const std::vector<std::string> expected = {"0009 0", "0009 0", "0009 0", "0061 0", "0042 2", "3B00 0",
                                             "5800 2", "2D00 8", "000D 0", "001B 0"};
  EXPECT_EQ(keys, expected) << result->out;
}

TEST_F(HeadlessInput, ClickQueuesOnePressAndOneReleaseWithTheirTicks) {
  std::istringstream lines(result->out);
  std::vector<std::string> buttons;
  std::vector<unsigned long> times;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind;
    int x = 0, y = 0;
    unsigned long time = 0;
    words >> kind >> x >> y >> time;
    if (kind != "down" && kind != "up") continue;
    buttons.push_back(kind + " " + std::to_string(x) + " " + std::to_string(y));
    times.push_back(time);
  }
  ASSERT_FALSE(buttons.empty()) << result->out;
  EXPECT_EQ(buttons.front(), "down 400 300");
  EXPECT_EQ(buttons.back(), "up 400 300");
  EXPECT_EQ(std::count(buttons.begin(), buttons.end(), "up 400 300"), 1);
  EXPECT_GT(times.front(), 0u);
  EXPECT_GT(times.back(), times.front());  // time passes while the button is held
}

TEST_F(HeadlessInput, PointerShapesOfTheCursorFileSitAtTheHotSpot) {
  expectPointer("arrow.png", 0, 300, 200, -1, -1);
  expectPointer("create.png", 1, 310, 210, 0, 15);
  expectPointer("link.png", 3, 320, 220, 8, 8);
  expectPointer("outside.png", 0, 30, 300, -1, -1);
}

}  // namespace
