// The machine host's window under a virtual X server: the window shows what the probe drew, pixel for pixel
// at scale 2, the same picture a headless screenshot gives.
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "platform/bios/bios.h"
#include "platform/bios/keys.h"
#include "platform/host/exit_codes.h"
#include "platform/host/machine.h"
#include "platform/host/window.h"
#include "platform/mouse/mouse.h"
#include "tests/host/host_process.h"
#include "tests/support/virtual_display.h"

namespace {

using hosttest::Result;
using hosttest::TempFolder;
using hosttest::VirtualDisplay;
namespace fs = std::filesystem;

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// A binary PPM (P6, maxval 255) as ImageMagick writes it.
Picture readPpm(const std::string& data) {
  Picture p;
  int maxval = 0, consumed = 0;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxval, &consumed) != 3 || maxval != 255)
    return {};
  std::size_t size = static_cast<std::size_t>(p.width) * p.height * 3;
  std::size_t start = static_cast<std::size_t>(consumed) + 1;
  if (data.size() < start + size) return {};
  p.rgb.assign(data.begin() + static_cast<long>(start), data.begin() + static_cast<long>(start + size));
  return p;
}

Picture readPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return {};
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  return p;
}

// The share of screen pixels that the window shows, each as a 2 x 2 block at the window's origin.
double shownShare(const Picture& screen, const Picture& window) {
  if (window.width < screen.width * 2 || window.height < screen.height * 2) return 0;
  long same = 0;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      same += std::equal(screen.at(x, y), screen.at(x, y) + 3, window.at(2 * x, 2 * y));
  return double(same) / (double(screen.width) * screen.height);
}

class HostWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/import"))
      GTEST_SKIP() << "Xvfb or ImageMagick missing";
    fs::create_directory(work_.path / "x");
    ASSERT_TRUE(display_.start(work_.path / "x")) << "no free display for Xvfb";
  }
  TempFolder work_;
  VirtualDisplay display_;
};

TEST_F(HostWindow, WindowShowsTheProbesDrawing) {
  TempFolder& work = work_;
  VirtualDisplay& display = display_;

  // The picture the probe draws, from a headless run.
  hosttest::writeFile(work.path / "draw.txt", "shot draw.png\nkey Esc\nexpect-exit 0\n");
  Result headless =
      hosttest::host(work.path, {"--headless", "--script", "draw.txt", "--program", "ikprobe", "--", "draw"})();
  ASSERT_EQ(headless.code, 0) << headless.err;
  Picture screen = readPng(work.path / "draw.png");
  ASSERT_EQ(screen.width, 640);

  hosttest::Run host = hosttest::host(work.path, {"--program", "ikprobe", "--scale", "2", "--", "draw"});
  host.environment = {"DISPLAY=" + display.name, "SDL_VIDEODRIVER=x11"};
  pid_t hostPid = host.start();
  ASSERT_GT(hostPid, 0);

  double share = 0;
  fs::create_directory(work.path / "capture");
  for (int attempt = 0; attempt < 40 && share < 0.99; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    hosttest::Run capture;
    capture.program = "/usr/bin/import";
    fs::path captured = work.path / "capture" / "root.ppm";
    capture.arguments = {"-window", "root", "-depth", "8", "ppm:" + captured.string()};
    capture.folder = work.path / "capture";
    capture.environment = {"DISPLAY=" + display.name};
    if (capture().code != 0) continue;
    share = shownShare(screen, readPpm(hosttest::readFile(captured)));
  }
  EXPECT_GE(share, 0.99);

  // Ending the host ends its program too.
  kill(hostPid, SIGTERM);
  Result ended = host.wait(hostPid);
  EXPECT_TRUE(ended.exited) << ended.err;
  EXPECT_EQ(ended.code, host::kExitProgramKilled) << ended.err;
  EXPECT_LT(ended.seconds, 30);
}

SDL_Event keyEvent(SDL_Scancode scancode, SDL_Keycode sym, std::uint16_t mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event textEvent(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  return e;
}

// The window's keys and mouse, as the programs find them in the machine: BIOS key words in the ring, the
// shift flags, and the pointer in screen pixels.
TEST_F(HostWindow, WindowInputReachesTheMachine) {
  setenv("DISPLAY", display_.name.c_str(), 1);
  std::string error;
  int fd = host::createMachine({}, error);
  ASSERT_GE(fd, 0) << error;
  std::unique_ptr<host::Window> window = host::Window::open(host::kProfileVga16, 2, error);
  ASSERT_TRUE(window) << error;
  mouse::resetDriver();
  host::machine()->video.graphicsOn = 1;  // the 640 x 480 framebuffer fills the window
  window->service(true);                  // the first frame places the screen in the window

  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<std::uint16_t> words;
    std::uint8_t shift;
  };
  const Case cases[] = {
      {"F1", {keyEvent(SDL_SCANCODE_F1, SDLK_F1, 0)}, {0x3B00}, 0},
      {"a typed: the key gives no word, the text does",
       {keyEvent(SDL_SCANCODE_A, SDLK_a, 0), textEvent("a")}, {0x1E61}, 0},
      {"Shift+A", {keyEvent(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), textEvent("A")}, {0x1E41}, bios::kLeftShift},
      {"Alt+F", {keyEvent(SDL_SCANCODE_F, SDLK_f, KMOD_LALT)}, {0x2100}, bios::kAlt},
      {"Ctrl+Left", {keyEvent(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_RCTRL)}, {0x7300}, bios::kCtrl},
      {"Shift+Tab", {keyEvent(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_RSHIFT)}, {0x0F00}, bios::kRightShift},
      {"Enter, Esc, Backspace",
       {keyEvent(SDL_SCANCODE_RETURN, SDLK_RETURN, 0), keyEvent(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0),
        keyEvent(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0)},
       {0x1C0D, 0x011B, 0x0E08}, 0},
      {"a letter where the layout puts it", {keyEvent(SDL_SCANCODE_Y, SDLK_z, KMOD_LALT)}, {0x2C00}, bios::kAlt},
      {"keypad digit with Num Lock", {keyEvent(SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM), textEvent("1")}, {0x0231},
       0},
      {"keypad End without Num Lock", {keyEvent(SDL_SCANCODE_KP_1, SDLK_KP_1, 0)}, {0x4F00}, 0},
      {"a CP437 letter", {textEvent("\u00e9")}, {0x0082}, 0},
      {"a character CP437 lacks", {textEvent("\u20ac")}, {}, 0},
  };
  for (const Case& c : cases) {
    bios::flushKeyboard();
    for (SDL_Event e : c.events) SDL_PushEvent(&e);
    window->service(true);
    std::vector<std::uint16_t> words;
    std::uint16_t word = 0;
    while (bios::keyWaiting(&word)) words.push_back(bios::waitKey());
    EXPECT_EQ(words, c.words) << c.name;
    EXPECT_EQ(bios::shiftFlags() & 0x0F, c.shift) << c.name;
  }

  // Window pixels at scale 2 are halved into screen pixels, and clamped to the screen.
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 301;
  e.button.y = 201;
  SDL_PushEvent(&e);
  window->service(true);
  mouse::ButtonRecord press = mouse::pressInfo(0);
  EXPECT_EQ(press.count, 1);
  EXPECT_EQ(press.x, 150);
  EXPECT_EQ(press.y, 100);
  EXPECT_EQ(mouse::pointerState().buttons, mouse::kLeftButton);  // the press, reported once
  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 5000;
  e.motion.y = -20;
  SDL_PushEvent(&e);
  window->service(true);
  mouse::PointerState pointer = mouse::pointerState();
  EXPECT_EQ(pointer.x, 639);
  EXPECT_EQ(pointer.y, 0);
  EXPECT_EQ(pointer.buttons, mouse::kLeftButton);

  // A move and a whole click between two queries: the program still sees the button go down and up, there.
  e = {};
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  SDL_PushEvent(&e);
  window->service(true);
  EXPECT_EQ(mouse::pointerState().buttons, 0);
  SDL_Event click[3]{};
  click[0].type = SDL_MOUSEMOTION;
  click[0].motion.x = 41;
  click[0].motion.y = 17;
  for (int i : {1, 2}) {
    click[i].type = i == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    click[i].button.button = SDL_BUTTON_LEFT;
    click[i].button.x = 41;
    click[i].button.y = 17;
  }
  for (SDL_Event& c : click) SDL_PushEvent(&c);
  window->service(true);
  for (std::uint16_t buttons : {mouse::kLeftButton, std::uint16_t{0}}) {
    pointer = mouse::pointerState();
    EXPECT_EQ(pointer.buttons, buttons);
    EXPECT_EQ(pointer.x, 20);
    EXPECT_EQ(pointer.y, 8);
  }

  // Input is not taken while a script drives the machine.
  bios::flushKeyboard();
  SDL_Event f1 = keyEvent(SDL_SCANCODE_F1, SDLK_F1, 0);
  SDL_PushEvent(&f1);
  window->service(false);
  EXPECT_FALSE(bios::keyWaiting());

  window.reset();
  host::detachMachine();
  close(fd);
}

}  // namespace
