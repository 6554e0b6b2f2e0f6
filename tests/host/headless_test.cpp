// Headless runs of the machine host end to end: a script drives ikprobe, and the screenshots, text dumps
// and exit codes show what the programs saw.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/exit_codes.h"
#include "platform/host/machine.h"
#include "tests/host/host_process.h"

namespace {

using hosttest::Result;
using hosttest::TempFolder;
namespace fs = std::filesystem;

struct Rgb {
  std::vector<std::uint8_t> pixels;
  int width = 0, height = 0;
  std::array<int, 3> at(int x, int y) const {
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

Rgb readPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Rgb rgb;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return rgb;
  image.format = PNG_FORMAT_RGB;
  rgb.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.pixels.data(), 0, nullptr)) return {};
  rgb.width = static_cast<int>(image.width);
  rgb.height = static_cast<int>(image.height);
  return rgb;
}

Result runScript(const fs::path& folder, const std::string& script, std::vector<std::string> probeArguments,
                 std::vector<std::string> options = {}) {
  hosttest::writeFile(folder / "script.txt", script);
  std::vector<std::string> args{"--headless", "--script", "script.txt", "--program", "ikprobe"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("--");
  args.insert(args.end(), probeArguments.begin(), probeArguments.end());
  return hosttest::host(folder, args)();
}

constexpr const char* kEchoScript =
    "# click, drag and type into the echo probe\n"
    "click 400 300\n"
    "drag 450 350 550 400\n"
    "type \"Hi\"\n"
    "key F1\n"
    "shot echo.png\n"
    "textdump echo.txt\n"
    "key Esc\n"
    "expect-exit 0\n";

TEST(Headless, ScriptDrivesTheEchoProbe) {
  TempFolder work;
  fs::create_directory(work.path / "out");
  Result r = runScript(work.path, kEchoScript, {"echo"}, {"--output", "out"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string dump = hosttest::readFile(work.path / "out" / "echo.txt");
  for (const char* line : {"\ndown 400 300 tick", "\nup 400 300 tick", "\ndown 450 350 tick", "\nup 550 400 tick",
                           "\nkey 0048 shift 2 tick", "\nkey 0069 shift 0 tick", "\nkey 3B00 shift 0 tick"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << " in\n" << dump;
  EXPECT_LT(dump.find("down 400 300"), dump.find("down 450 350"));
  EXPECT_LT(dump.find("up 550 400"), dump.find("key 0048"));

  Rgb shot = readPng(work.path / "out" / "echo.png");
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  // The markers where the button went down (a yellow box around each press), on black.
  std::array<int, 3> yellow{255, 255, 85}, black{0, 0, 0};
  EXPECT_EQ(shot.at(397, 300), yellow);
  EXPECT_EQ(shot.at(453, 350), yellow);
  EXPECT_EQ(shot.at(400, 300), black);
  EXPECT_EQ(shot.at(500, 300), black);
}

TEST(Headless, SameScriptGivesTheSameScreenshotEveryRun) {
  TempFolder first, second;
  ASSERT_EQ(runScript(first.path, kEchoScript, {"echo"}).code, 0);
  ASSERT_EQ(runScript(second.path, kEchoScript, {"echo"}).code, 0);
  std::string a = hosttest::readFile(first.path / "echo.png");
  EXPECT_FALSE(a.empty());
  EXPECT_TRUE(a == hosttest::readFile(second.path / "echo.png"));
  EXPECT_EQ(hosttest::readFile(first.path / "echo.txt"), hosttest::readFile(second.path / "echo.txt"));
}

TEST(Headless, ScriptWaitingForInputThatNeverComesEndsWithTheWatchdog) {
  TempFolder work;
  Result r = runScript(work.path, "click 10 10\nexpect-exit 0\n", {"echo"});
  EXPECT_EQ(r.code, host::kExitWatchdog) << r.err;
  EXPECT_LT(r.seconds, 30);
  EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
}

TEST(Headless, ExpectationsAreChecked) {
  TempFolder work;
  struct Case { const char* name; const char* script; std::vector<std::string> probe; int code; const char* text; };
  const Case cases[] = {
      {"wrong exit code", "expect-exit 3\n", {"launch", "--exit", "4"}, host::kExitExpectFailed, "line 1"},
      {"right exit code", "expect-exit 4\n", {"launch", "--exit", "4"}, 4, ""},
      {"exit codes along the chain", "expect-exit 128\nexpect-exit 0\nexpect-exit 0\n",
       {"launch", "--program", "P:\\IKPROBE", "--tail", "args", "--restart", "@R"}, 0, ""},
      {"steps left unrun", "expect-exit 4\nshot never.png\n", {"launch", "--exit", "4"}, host::kExitExpectFailed,
       "line 2"},
  };
  for (const Case& c : cases) {
    Result r = runScript(work.path, c.script, c.probe);
    EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.text), std::string::npos) << c.name << ": " << r.err;
  }
}

TEST(Headless, BadScriptIsReportedWithItsLineBeforeAnythingRuns) {
  TempFolder work;
  struct Case { const char* name; const char* script; const char* line; };
  const Case cases[] = {
      {"unknown verb", "click 1 1\n\njump 3 4\n", "line 3"},
      {"malformed line", "# comment\nclick 1\n", "line 2"},
      {"unclosed text", "type \"abc\n", "line 1"},
  };
  for (const Case& c : cases) {
    Result r = runScript(work.path, c.script, {"args", "ran"});
    EXPECT_EQ(r.code, host::kExitScriptError) << c.name;
    EXPECT_NE(r.err.find(c.line), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(r.out.find("ran"), std::string::npos) << c.name;
  }
  hosttest::Run missing = hosttest::host(work.path, {"--headless", "--script", "no-such-script.txt"});
  EXPECT_EQ(missing().code, host::kExitScriptError);
}

TEST(Headless, CommandLineErrorsExitWithUsage) {
  TempFolder work;
  struct Case { const char* name; std::vector<std::string> args; const char* text; };
  const Case cases[] = {
      {"unknown option", {"--frobnicate"}, "usage:"},
      {"headless without script", {"--headless"}, "--script"},
      {"no display and no script", {}, "display"},
  };
  for (const Case& c : cases) {
    hosttest::Run run = hosttest::host(work.path, c.args);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    Result r = run();
    EXPECT_EQ(r.code, 2) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.text), std::string::npos) << c.name << ": " << r.err;
  }
}

TEST(Headless, ProgramRefusesSegmentOfAnotherVersion) {
  std::string error;
  int fd = host::createMachine({}, error);
  ASSERT_GE(fd, 0) << error;
  host::machine()->version = host::kMachineVersion + 1;
  TempFolder work;
  hosttest::Run run;
  run.program = hosttest::programDir() + "/ikprobe";
  run.arguments = {"args"};
  run.folder = work.path;
  run.environment = {std::string(host::kMachineFdVariable) + "=" + std::to_string(fd)};
  Result r = run();
  host::detachMachine();
  close(fd);
  EXPECT_EQ(r.code, host::kExitMachineError);
  EXPECT_NE(r.err.find("another version"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

}  // namespace
