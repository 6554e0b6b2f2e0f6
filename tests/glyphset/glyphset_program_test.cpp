// The glyphset program itself: under the machine host, headless, with text dumps of its screens; and on
// a terminal in a tmux session of 80 x 25, with the pane read back and the files it wrote.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "document/printer/printer_driver.h"
#include "tests/glyphset/soft_font_builder.h"
#include "tests/host/host_process.h"
#include "tests/support/tmux_session.h"
#include "tests/printer_driver/driver_fixture.h"

namespace {

namespace fs = std::filesystem;
using glyphtest::softFont;

constexpr const char* kDriver =
    "driver type=5 units=300 line-unit=0 scaled-widths=1 flags=0x0404\n"
    "mode \"Standard\" kind=either default-font=1\n"
    "resolution \"300 dpi\" x-divisor=1440 y-divisor=1440 x-multiplier=300 y-multiplier=300 x-spot=4 y-spot=4\n"
    "font 1 \"Mono\"\nsize 24 reported=12\nplain fixed=30 begin=\"\\x1b(s0p10h12v0s0b4099T\"\n";

void prepareFolder(const fs::path& folder) {
  const iktest::Bytes driver = iktest::compileDriver(kDriver);
  hosttest::writeFile(folder / "HPLAS1.PRD", std::string(driver.begin(), driver.end()));
  fs::create_directory(folder / "FONTS");
  hosttest::writeFile(folder / "FONTS" / "HELV.SFP", softFont({"Helv", 200}));
  hosttest::writeFile(folder / "FONTS" / "LAND.SFP", softFont({"Land", 200, 0, 0, 5, 1}));
}

void expectExtendedDriver(const fs::path& folder, const std::string& name) {
  const iktest::Bytes driver = iktest::readFileBytes((folder / (name + ".PRD")).string());
  ASSERT_EQ(checkDriverImage(driver), DriverError::None);
  const PrinterDriver view{driver};
  ASSERT_EQ(view.fontCount(), 2);
  EXPECT_EQ(view.fontRecord(1).name(), "Helv_12");
  const std::string batch = hosttest::readFile(folder / (name + ".BAT"));
  EXPECT_EQ(batch.rfind("REM 0511 next fontid = 512\r\n", 0), 0u) << batch;
  EXPECT_NE(batch.find("COPY /B C:\\FONTS\\HELV.SFP PRN\r\n"), std::string::npos) << batch;
}

TEST(GlyphsetHeadless, ScreensAndFilesUnderTheHost) {
  hosttest::TempFolder work;
  prepareFolder(work.path);
  hosttest::writeFile(work.path / "script.txt",
                      "textdump title.txt\n"
                      "ticks 70\n"
                      "textdump drivers.txt\n"
                      "key enter\n"
                      "textdump fonts.txt\n"
                      "key enter\n"
                      "textdump folder.txt\n"
                      "type \"C:\\\\FONTS\"\n"
                      "key enter\n"
                      "textdump list.txt\n"
                      "key enter\n"
                      "textdump name.txt\n"
                      "key enter\n"
                      "key esc\n"
                      "type \"HOST\"\n"
                      "key enter\n"
                      "textdump exit.txt\n"
                      "expect-exit 0\n");
  const hosttest::Result result =
      hosttest::host(work.path, {"--headless", "--script", "script.txt", "--program", "glyphset"})();
  ASSERT_TRUE(result.exited) << result.err;
  EXPECT_EQ(result.code, 0) << result.err;
  const std::pair<const char*, const char*> screens[] = {
      {"title.txt", "GLYPHSET  UTILITY"},          {"title.txt", "Version  1.00"},
      {"drivers.txt", "╔Select PRD File╗"},         {"drivers.txt", "HPLAS1"},
      {"fonts.txt", "╔HPLAS1"},                     {"fonts.txt", "Mono 12"},
      {"folder.txt", "╔Select Font Directory"},     {"folder.txt", "C:\\"},
      {"list.txt", "╔Select FONT File"},            {"list.txt", "Helv_12"},
      {"name.txt", "╔Enter PRD Font Name"},         {"name.txt", "will be known to IK."},
      {"exit.txt", "Exiting from GLYPHSET UTILITY"},
  };
  for (const auto& [file, text] : screens) {
    const std::string dump = hosttest::readFile(work.path / file);
    EXPECT_NE(dump.find(text), std::string::npos) << file << " lacks " << text << "\n" << dump;
  }
  EXPECT_EQ(hosttest::readFile(work.path / "list.txt").find("Land"), std::string::npos) << "a landscape font";
  expectExtendedDriver(work.path, "HPHOST");
}

class GlyphsetTerminal : public ::testing::Test, protected tmuxtest::Session {
 protected:
  void SetUp() override {
    socket_ = "glyphset-" + std::to_string(getpid());
    tmuxOutput_ = work_.path / "tmux-output.txt";
    waitTries_ = 300;
  }
  void TearDown() override { tmux({"kill-server"}); }

  hosttest::TempFolder work_;
};

TEST_F(GlyphsetTerminal, AddsAFontInMonochrome) {
  prepareFolder(work_.path);
  const std::string program = "cd " + work_.path.string() + " && TERM=screen " + hosttest::programDir() +
                              "/glyphset -b; echo exit=$? > " + (work_.path / "exit.txt").string() + "; sleep 60";
  startSession(program);
  ASSERT_TRUE(waitFor("GLYPHSET  UTILITY")) << pane();
  send({"x"});
  ASSERT_TRUE(waitFor("Select PRD File")) << pane();
  // Monochrome: the highlight bar is 07h (light grey on black), the list window 07h, the title 70h.
  EXPECT_NE(pane(true).find("\x1b[30m\x1b[47mSelect PRD File"), std::string::npos) << pane(true);
  send({"Enter"});
  ASSERT_TRUE(waitFor("Mono 12")) << pane();
  send({"Enter"});
  ASSERT_TRUE(waitFor("Select Font Directory")) << pane();
  send({"C:\\FONTS", "Enter"});
  ASSERT_TRUE(waitFor("Helv_12")) << pane();
  EXPECT_EQ(pane().find("Land"), std::string::npos);
  send({"Enter"});
  ASSERT_TRUE(waitFor("Enter PRD Font Name")) << pane();
  send({"Enter"});
  ASSERT_TRUE(waitFor("Done inserting font into PRD file")) << pane();
  send({"Escape"});
  ASSERT_TRUE(waitFor("Enter New PRD Filename")) << pane();
  send({"TERM", "Enter"});
  ASSERT_TRUE(waitFor("Exiting from GLYPHSET UTILITY")) << pane();
  for (int i = 0; i < 300 && !fs::exists(work_.path / "exit.txt"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(hosttest::readFile(work_.path / "exit.txt"), "exit=0\n");
  expectExtendedDriver(work_.path, "HPTERM");
}

// Started from a shell whose folder no drive holds (C: mapped elsewhere): the drivers of the shell's
// folder are listed, through a drive of their own.
TEST_F(GlyphsetTerminal, ListsTheDriversOfAShellFolderOutsideTheDrives) {
  const fs::path shellFolder = work_.path / "shell";
  fs::create_directories(shellFolder);
  fs::create_directories(work_.path / "c");
  prepareFolder(shellFolder);
  const std::string program = "cd " + shellFolder.string() + " && IK_DRIVE_C=" + (work_.path / "c").string() +
                              " TERM=screen " + hosttest::programDir() + "/glyphset; echo exit=$? > " +
                              (work_.path / "exit.txt").string() + "; sleep 60";
  startSession(program);
  ASSERT_TRUE(waitFor("GLYPHSET  UTILITY")) << pane();
  send({"x"});
  ASSERT_TRUE(waitFor("HPLAS1")) << pane();
  send({"Escape"});
  ASSERT_TRUE(waitFor("Are You Sure You Want To Abort?")) << pane();
  send({"y"});
  for (int i = 0; i < 300 && !fs::exists(work_.path / "exit.txt"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(hosttest::readFile(work_.path / "exit.txt"), "exit=1\n");
}

}  // namespace
