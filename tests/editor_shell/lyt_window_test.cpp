// The layout editor in a real window: the machine host on a virtual X server, keys sent by xdotool as a
// user types them. Alt, F, x (File Exit) ends the editor with 0.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/host/host_process.h"
#include "tests/support/virtual_display.h"

namespace {

namespace fs = std::filesystem;

int xdotool(const std::string& display, const fs::path& folder, std::vector<std::string> arguments) {
  hosttest::Run run;
  run.program = "/usr/bin/xdotool";
  run.arguments = std::move(arguments);
  run.folder = folder;
  run.environment = {"DISPLAY=" + display};
  run.limitSeconds = 20;
  return run().code;
}

TEST(LytWindow, StartsInAWindowAndAltFxEndsItWithZero) {
  if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
  hosttest::TempFolder work;
  fs::create_directory(work.path / "x");
  hosttest::VirtualDisplay display;
  if (!display.start(work.path / "x")) GTEST_SKIP() << "no X server could be started";

  hosttest::Run host = hosttest::host(work.path, {"--scale", "1"});
  host.environment = {"DISPLAY=" + display.name, "SDL_VIDEODRIVER=x11"};
  host.limitSeconds = 40;
  const pid_t pid = host.start();
  ASSERT_GT(pid, 0);
  // The window appears and takes the keyboard focus.
  ASSERT_EQ(xdotool(display.name, work.path, {"search", "--sync", "--name", "Inkstead", "windowfocus", "--sync"}), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (const char* key : {"alt", "f", "x"}) {
    EXPECT_EQ(xdotool(display.name, work.path, {"key", "--delay", "100", key}), 0) << key;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  const hosttest::Result ended = host.wait(pid);
  EXPECT_TRUE(ended.exited) << ended.err;
  EXPECT_EQ(ended.code, 0) << ended.err;
}

}  // namespace
