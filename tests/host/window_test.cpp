// The machine host's window under a virtual X server: the window shows what the probe drew, pixel for pixel
// at scale 2, the same picture a headless screenshot gives.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/exit_codes.h"
#include "tests/host/host_process.h"

namespace {

using hosttest::Result;
using hosttest::TempFolder;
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

// A virtual X server on a free display, ended with the test.
struct VirtualDisplay {
  hosttest::Run server;
  pid_t pid = -1;
  std::string name;
  bool start(const fs::path& folder) {
    for (int number = 71; number < 100 && pid < 0; ++number) {
      if (fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
      server.program = "/usr/bin/Xvfb";
      server.arguments = {":" + std::to_string(number), "-screen", "0", "1280x960x24", "-nolisten", "tcp"};
      server.folder = folder;
      pid = server.start();
      std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      for (int wait = 0; wait < 100 && !fs::exists(socket); ++wait) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) break;  // the display was taken after all
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (fs::exists(socket) && kill(pid, 0) == 0) name = ":" + std::to_string(number);
      else pid = -1;
    }
    return pid > 0;
  }
  ~VirtualDisplay() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
};

TEST(HostWindow, WindowShowsTheProbesDrawing) {
  if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/import")) GTEST_SKIP() << "Xvfb or ImageMagick missing";
  TempFolder work;

  // The picture the probe draws, from a headless run.
  hosttest::writeFile(work.path / "draw.txt", "shot draw.png\nkey Esc\nexpect-exit 0\n");
  Result headless =
      hosttest::host(work.path, {"--headless", "--script", "draw.txt", "--program", "ikprobe", "--", "draw"})();
  ASSERT_EQ(headless.code, 0) << headless.err;
  Picture screen = readPng(work.path / "draw.png");
  ASSERT_EQ(screen.width, 640);

  fs::create_directory(work.path / "x");
  VirtualDisplay display;
  ASSERT_TRUE(display.start(work.path / "x")) << "no free display for Xvfb";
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

}  // namespace
