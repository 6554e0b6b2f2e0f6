// mfshell on a terminal: a detached tmux session of 80 x 25 runs it from a kit folder (the program, its
// data and the stand-in converter); keys are sent by name and the pane is read back. Checks the
// monochrome attributes of "-b" against the background, and one conversion pass whose converter runs
// on the plain terminal and whose exit code is reported in the redrawn screen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/host_process.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

class FrontTerminal : public ::testing::Test, protected tmuxtest::Session {
 protected:
  void SetUp() override {
    socket_ = "mfshell-" + std::to_string(getpid());
    tmuxOutput_ = work_.path / "tmux-output.txt";
    kit_ = work_.path / "KIT";
    fs::create_directories(kit_);
    fs::create_directories(work_.path / "DRAW");
    for (const char* name : {"mfshell", "mfconv.msg", "FULLPAGE.CFG", "HALFPAGE.CFG", "QUARTER.CFG", "LANDSCAP.CFG",
                             "TRANSPAR.CFG", "LIGHTEN.CFG"})
      fs::copy_file(hosttest::programDir() + "/" + name, kit_ / name);
    fs::copy_file(std::string(IK_TEST_DIR) + "/fake_mfconv", kit_ / "mfconv");
    hosttest::writeFile(work_.path / "DRAW" / "A.CGM", "a");
  }
  void TearDown() override { tmux({"kill-server"}); }

  void keys(std::vector<std::string> names) {
    send(std::move(names));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  void text(const std::string& literal) { keys({"-l", literal}); }

  hosttest::TempFolder work_;
  fs::path kit_;
};

TEST_F(FrontTerminal, MonochromeWindowsAndAConversionPass) {
  const std::string command = "cd " + work_.path.string() + " && TERM=screen " + (kit_ / "mfshell").string() +
                              " -B; echo mfshell ended $?; sleep 60";
  startSession(command);
  ASSERT_TRUE(waitFor("CGM to TIFF Conversion Program")) << pane();
  // The background keeps its blue; the windows take no colour of the colour display (cyan title, red
  // notice).
  const std::string coloured = pane(true);
  EXPECT_NE(coloured.find("44m"), std::string::npos) << coloured;
  EXPECT_EQ(coloured.find("46m"), std::string::npos) << coloured;
  EXPECT_EQ(coloured.find("41m"), std::string::npos) << coloured;

  keys({"x"});
  ASSERT_TRUE(waitFor("Press any key to begin")) << pane();
  keys({"Enter"});
  ASSERT_TRUE(waitFor("Convert a CGM drawing")) << pane();
  keys({"Enter"});
  keys({"BSpace", "BSpace", "BSpace"});
  text("C:\\DRAW");
  keys({"Enter"});
  ASSERT_TRUE(waitFor("A.CGM")) << pane();
  keys({"Enter"});
  ASSERT_TRUE(waitFor("Full page")) << pane();
  keys({"Enter"});
  ASSERT_TRUE(waitFor("Use the preset as it is")) << pane();
  keys({"Enter"});
  ASSERT_TRUE(waitFor("Enter the folder for the TIFF picture")) << pane();
  keys({"BSpace", "BSpace", "BSpace"});
  text("C:\\OUT9");  // no such folder, but C:\ takes the name OUT9.TIF
  keys({"Enter"});
  ASSERT_TRUE(waitFor("Elements of the drawing came out of order.")) << pane();
  EXPECT_NE(pane().find("The conversion finished with a warning."), std::string::npos);
  EXPECT_NE(hosttest::readFile(work_.path / "CALL.TXT").find("C:\\DRAW\\A.CGM\nC:\\OUT9.TIF\n"), std::string::npos)
      << hosttest::readFile(work_.path / "CALL.TXT");
  keys({"Enter"});
  ASSERT_TRUE(waitFor("Convert a CGM drawing")) << pane();
  keys({"Escape"});
  ASSERT_TRUE(waitFor("mfshell ended 0")) << pane();
  EXPECT_EQ(pane().find("Convert a CGM drawing"), std::string::npos);
}

// A terminal smaller than the screens: the size needed is said at once, and nothing is drawn.
TEST_F(FrontTerminal, TooSmallATerminalIsNamedWithTheSizeNeeded) {
  const std::string command = "cd " + work_.path.string() + " && TERM=screen " + (kit_ / "mfshell").string() +
                              "; echo mfshell ended $?; sleep 60";
  tmux({"new-session", "-d", "-x", "60", "-y", "20", "-s", "t", command});
  ASSERT_TRUE(waitFor("mfshell ended 1")) << pane();
  EXPECT_NE(pane().find("mfshell: the terminal is 60 x 20, at least 80 x 25 is needed"), std::string::npos) << pane();
}

}  // namespace
