// The layout editor in a real window: the machine host on a virtual X server, keys sent by xdotool as a
// user types them. Alt, F, x (File Exit) ends the editor with 0.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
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

// A pointer moved onto a menu title and clicked at once, as a quick hand does it, opens the pull-down every
// time: the press and the release are both seen, where they were made, even when they come between two of
// the editor's polls. Each round is judged by ImageMagick: the File pull-down covers the page below it.
TEST(LytWindow, EveryQuickClickOnAMenuTitleOpensIt) {
  if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xdotool") || !fs::exists("/usr/bin/compare"))
    GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing";
  hosttest::TempFolder work;
  fs::create_directory(work.path / "x");
  hosttest::VirtualDisplay display;
  if (!display.start(work.path / "x")) GTEST_SKIP() << "no X server could be started";

  hosttest::Run host = hosttest::host(work.path, {"--scale", "1"});
  host.environment = {"DISPLAY=" + display.name, "SDL_VIDEODRIVER=x11"};
  host.limitSeconds = 60;
  const pid_t pid = host.start();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(xdotool(display.name, work.path, {"search", "--sync", "--name", "Inkstead", "windowfocus", "--sync"}), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const auto capture = [&](const std::string& name) {
    hosttest::Run run;
    run.program = "/usr/bin/import";
    run.arguments = {"-window", "root", (work.path / name).string()};
    run.folder = work.path;
    run.environment = {"DISPLAY=" + display.name};
    return run().code;
  };
  // The pixels that differ below the File title (the window is centred on the 1280 x 960 screen).
  const auto changed = [&](const std::string& a, const std::string& b) {
    hosttest::Run run;
    run.program = "/usr/bin/compare";
    run.arguments = {"-metric", "AE", "-extract", "120x80+350+265", (work.path / a).string(),
                     (work.path / b).string(), "null:"};
    run.folder = work.path;
    return std::atol(run().err.c_str());
  };
  ASSERT_EQ(capture("closed.png"), 0);
  int opened = 0;
  for (int round = 0; round < 8; ++round) {
    EXPECT_EQ(xdotool(display.name, work.path, {"search", "--name", "Inkstead", "mousemove", "--window", "%1", "300", "300"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(xdotool(display.name, work.path,
                      {"search", "--name", "Inkstead", "mousemove", "--window", "%1", "45", "7", "click", "1"}),
              0);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ASSERT_EQ(capture("round.png"), 0);
    if (changed("closed.png", "round.png") > 500) ++opened;
    EXPECT_EQ(xdotool(display.name, work.path, {"key", "Escape"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  EXPECT_EQ(opened, 8);
  kill(pid, SIGTERM);
  host.wait(pid);
}

}  // namespace
