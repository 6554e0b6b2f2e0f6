// The terminal path end to end: iktext in a detached tmux session of 80 x 25, keys sent by name, the pane
// read back. Checks the box and texts, the colours, the key words of function keys, Ctrl-C as the break
// flag, and that the terminal is put back after a normal end and after SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>


#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/host_process.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

class TerminalSession : public ::testing::Test, protected tmuxtest::Session {
 protected:
  void SetUp() override {
    socket_ = "iktext-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    tmuxOutput_ = work_.path / "tmux-output.txt";
  }
  void TearDown() override { tmux({"kill-server"}); }

  // Starts iktext in the session; when it ends, the shell writes the terminal modes to a file.
  void start(const std::string& argument = "") {
    const std::string command = "TERM=screen " + hosttest::programDir() + "/iktext " + argument + "; stty -a > " +
                                (work_.path / "stty.txt").string() + "; sleep 60";
    startSession(command);
    ASSERT_TRUE(waitFor("Text screen test")) << pane();
  }

  std::string line(int row) {
    const std::string text = pane();
    std::size_t begin = 0;
    for (int i = 0; i < row && begin != std::string::npos; ++i) begin = text.find('\n', begin) + 1;
    return text.substr(begin, text.find('\n', begin) - begin);
  }

  bool waitForFile(const fs::path& path) {
    for (int i = 0; i < 250; ++i) {
      if (fs::exists(path) && fs::file_size(path) > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The terminal modes after iktext ended: canonical input and echo are back.
  void expectTerminalPutBack() {
    const fs::path modes = work_.path / "stty.txt";
    ASSERT_TRUE(waitForFile(modes));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string text = hosttest::readFile(modes);
    EXPECT_NE(text.find(" icanon"), std::string::npos) << text;
    EXPECT_NE(text.find(" echo "), std::string::npos) << text;
    EXPECT_EQ(text.find("-isig"), std::string::npos) << text;
    EXPECT_EQ(text.find("-icanon"), std::string::npos) << text;
    EXPECT_EQ(pane().find("Text screen test"), std::string::npos);  // back on the normal screen
  }

  hosttest::TempFolder work_;
};

TEST_F(TerminalSession, DrawsTheBoxAndDecodesFunctionKeys) {
  start();
  EXPECT_EQ(line(3).rfind("█    ╔══", 0), 0u);
  EXPECT_NE(line(3).find("╗    █"), std::string::npos);
  EXPECT_NE(line(14).find("╚════"), std::string::npos);
  EXPECT_NE(line(24).find("▄▄▄▄"), std::string::npos);
  EXPECT_NE(line(9).find("F2 pop-up   F3 edit   F4 list   Esc end"), std::string::npos);
  const std::pair<const char*, const char*> keys[] = {
      {"F1", "key 003B"},   {"F10", "key 0044"}, {"Up", "key 0048"}, {"Left", "key 004B"},
      {"Home", "key 0047"}, {"End", "key 004F"}, {"PPage", "key 0049"}, {"NPage", "key 0051"},
      {"IC", "key 0052"},   {"DC", "key 0053"}, {"BTab", "key 000F"}, {"a", "key 6100"},
      {"Enter", "key 0D00"}, {"Tab", "key 0900"}, {"BSpace", "key 0800"},
  };
  for (const auto& [name, shown] : keys) {
    send({name});
    EXPECT_TRUE(waitFor(shown)) << name << "\n" << pane();
  }
  send({"Escape"});
  expectTerminalPutBack();
}

TEST_F(TerminalSession, KeyWordsOfTheBios) {
  start("words");
  const std::pair<const char*, const char*> keys[] = {
      {"F1", "word 3B00"}, {"F5", "word 3F00"}, {"S-F1", "word 5400"}, {"Down", "word 5000"},
      {"Enter", "word 1C0D"}, {"M-x", "word 2D00"}, {"é", "word 0082"},
  };
  for (const auto& [name, shown] : keys) {
    send({name});
    EXPECT_TRUE(waitFor(shown)) << name << "\n" << pane();
  }
  send({"Escape"});
  expectTerminalPutBack();
}

TEST_F(TerminalSession, ColoursShadowAndPopUp) {
  start();
  const std::string coloured = pane(true);
  EXPECT_NE(coloured.find("\x1b[30m\x1b[46m╔"), std::string::npos);  // 30h: black on cyan
  EXPECT_NE(coloured.find("\x1b[90m\x1b[40m  "), std::string::npos);  // the shadow: 08h, dark grey on black
  EXPECT_NE(coloured.find("\x1b[37m\x1b[44m"), std::string::npos);    // the background: 17h
  send({"F2"});
  ASSERT_TRUE(waitFor("Pop-up window"));
  EXPECT_NE(line(8).find("┌──"), std::string::npos);
  send({"x"});
  ASSERT_TRUE(waitFor("key 003C"));
  EXPECT_EQ(pane().find("Pop-up window"), std::string::npos);
  EXPECT_NE(line(9).find("F2 pop-up   F3 edit"), std::string::npos);  // what the pop-up covered is back
  send({"Escape"});
  expectTerminalPutBack();
}

TEST_F(TerminalSession, CtrlCOnlySetsTheBreakFlag) {
  start();
  send({"C-c"});
  send({"z"});
  ASSERT_TRUE(waitFor("key 7A00"));
  EXPECT_TRUE(waitFor("break flag FFFF"));
  send({"Escape"});
  expectTerminalPutBack();
}

TEST_F(TerminalSession, EditAndPickList) {
  start();
  send({"F3"});
  for (const char* key : {"BSpace", "BSpace", "BSpace", "Home", "IC", "X", "Enter"}) send({key});
  EXPECT_TRUE(waitFor("Text: [Xedit   ] ended by 0D")) << pane();
  send({"F4"});
  ASSERT_TRUE(waitFor("Apple"));
  send({"Down"});
  send({"Down"});
  send({"Enter"});
  EXPECT_TRUE(waitFor("Picked 3")) << pane();
  send({"Escape"});
  expectTerminalPutBack();
}

TEST_F(TerminalSession, SigtermPutsTheTerminalBack) {
  start();
  const std::string shell = tmux({"display", "-p", "-t", "t", "#{pane_pid}"});
  const std::string children = hosttest::readFile("/proc/" + std::to_string(std::stoi(shell)) + "/task/" +
                                                  std::to_string(std::stoi(shell)) + "/children");
  ASSERT_FALSE(children.empty());
  ASSERT_EQ(kill(std::stoi(children), SIGTERM), 0);
  expectTerminalPutBack();
}

}  // namespace
