// The status screen and the stop question, end to end: IK.PRT under the machine host answering a
// scripted Esc, Y and N; IK.PRT on a terminal in a tmux session, its box, texts and questions read back
// from the pane; and the graphic status box when the video driver is in graphics mode.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/host/host_process.h"
#include "tests/print/prt_fixture.h"
#include "tests/support/tmux_session.h"

namespace {

// Two objects on each page, so that the loop looks at the keyboard between them.
constexpr const char* kTwoPages =
    "document\n"
    "page\n  rectangle box=1440,1440,2880,2880 name=\"A\"\n  rectangle box=3000,3000,4000,4000 name=\"B\"\n"
    "page\n  rectangle box=1440,1440,2880,2880 name=\"C\"\n  rectangle box=3000,3000,4000,4000 name=\"D\"\n";

class StatusScreen : public PrintFolder {
 protected:
  // A job of one record, deleted when done, that the user is going to stop.
  void writeJob(bool manualFeed) {
    makeDocument("DOC.IKD", kTwoPages);
    job::JobSpec spec;
    spec.deleteWhenDone = true;
    job::RecordSpec r = record("DOC.IKD", manualFeed ? 0 : job::kPortFile);
    r.pages = {1, 2};
    r.manualFeed = manualFeed;
    spec.records = {r};
    writeFile("JOB.T$$", job::buildJobImage(spec));
  }

  // The user stopped and kept the job: it stays, queued, with its record kept for a later run.
  void expectJobKept() {
    ASSERT_TRUE(exists("JOB.T$$"));
    EXPECT_EQ(jobStatus("JOB.T$$"), static_cast<std::uint16_t>(job::JobStatus::Queued));
    EXPECT_EQ(recordStatus("JOB.T$$", 1), 1);
    EXPECT_TRUE(exists("DOC.IKD"));
  }

  hosttest::Result runHost(const std::string& script, std::vector<std::string> arguments) {
    hosttest::writeFile(path("script.txt"), script);
    std::vector<std::string> args{"--headless", "--script", "script.txt"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    hosttest::Run run = hosttest::host(dir_, args);
    run.environment = {"IK_DRIVE_C=" + dir_};
    return run();
  }
};

TEST_F(StatusScreen, ScriptedStopKeepsTheJobOnTheHostTextScreen) {
  writeJob(false);
  const hosttest::Result r = runHost(
      "key Esc\n"
      "textdump stop.txt\n"
      "key y\n"
      "textdump cancel.txt\n"
      "key n\n"
      "textdump station.txt\n"
      "key n\n"
      "expect-exit 1\n",
      {"--program", "IK.PRT", "--", "JOB.T$$"});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.code, 1) << r.err;
  const std::string stop = readText("stop.txt");
  EXPECT_NE(stop.find("Press ESCAPE to stop printing"), std::string::npos) << stop;
  EXPECT_NE(stop.find("Do you wish to stop printing ?"), std::string::npos) << stop;
  EXPECT_NE(stop.find("Type 'Y' for Yes, 'N' for No..."), std::string::npos) << stop;
  const std::string cancel = readText("cancel.txt");
  EXPECT_NE(cancel.find("Cancel the current job PERMANENTLY ?"), std::string::npos) << cancel;
  EXPECT_EQ(cancel.find("Do you wish to stop printing ?"), std::string::npos) << cancel;
  EXPECT_NE(readText("station.txt").find("Shut down the network print station ?"), std::string::npos);
  expectJobKept();
}

TEST_F(StatusScreen, ScriptedNoToTheStopQuestionPrintsOn) {
  writeJob(false);
  const hosttest::Result r = runHost("key Esc\nkey n\nexpect-exit 0\n", {"--program", "IK.PRT", "--", "JOB.T$$"});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(exists("JOB.T$$"));  // printed, and deleted as the header asks
  EXPECT_TRUE(exists("OUT.PRN"));
}

// ikprobe leaves the video driver in graphics mode and hands over to IK.PRT: the status box is drawn
// through the driver, and Esc asks in a dialog, whose Yes (Enter) stops the job for good.
TEST_F(StatusScreen, GraphicBoxAndStopQuestionAfterAHandOff) {
  writeJob(false);
  const hosttest::Result r = runHost(
      "key Esc\n"
      "textdump question.txt\n"
      "shot question.png\n"
      "key Enter\n",
      {"--program", "ikprobe", "--", "launch", "--program", "P:\\IK.PRT", "--tail", "JOB.T$$"});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_NE(r.out.find("restart text"), std::string::npos) << r.out;
  EXPECT_TRUE(exists("question.png")) << r.out << r.err;
  // Stopped in graphic mode: the record and the job failed, and the job file went as its header asks.
  EXPECT_FALSE(exists("JOB.T$$"));
  EXPECT_TRUE(exists("DOC.IKD"));
}

class TerminalStatusScreen : public StatusScreen, protected tmuxtest::Session {
 protected:
  void SetUp() override {
    StatusScreen::SetUp();
    socket_ = "ikprt-" + std::to_string(getpid());
    tmuxOutput_ = path("tmux-output.txt");
  }
  void TearDown() override {
    tmux({"kill-server"});
    StatusScreen::TearDown();
  }
};

TEST_F(TerminalStatusScreen, BoxTextsAndTheEscQuestion) {
  // Manual feed holds the first page at a key prompt, so that Esc can be typed while the page prints.
  writeJob(true);
  writeFile("LPT.OUT", {});
  const std::string start = "cd " + dir_ + " && IK_DRIVE_C=" + dir_ + " IK_LPT1=" + path("LPT.OUT") +
                            " TERM=screen " + std::string(IK_PROGRAM_DIR) + "/IK.PRT 'JOB.T$$'; echo ended $?; sleep 60";
  startSession(start);
  ASSERT_TRUE(waitFor("Insert the next sheet into the printer.")) << pane();
  const std::string box = pane();
  EXPECT_NE(box.find("Type any key to continue..."), std::string::npos) << box;
  EXPECT_NE(box.find("Press ESCAPE to stop printing"), std::string::npos) << box;
  EXPECT_NE(box.find("[*•••••]"), std::string::npos) << box;  // the busy frame after one step

  tmux({"send-keys", "-t", "t", "x", "Escape"});
  ASSERT_TRUE(waitFor("Do you wish to stop printing ?")) << pane();
  EXPECT_NE(pane().find("Type 'Y' for Yes, 'N' for No..."), std::string::npos) << pane();
  EXPECT_NE(pane().find("Processing page #1"), std::string::npos) << pane();
  tmux({"send-keys", "-t", "t", "y"});
  ASSERT_TRUE(waitFor("Cancel the current job PERMANENTLY ?")) << pane();
  tmux({"send-keys", "-t", "t", "n"});
  ASSERT_TRUE(waitFor("Shut down the network print station ?")) << pane();
  tmux({"send-keys", "-t", "t", "n"});
  ASSERT_TRUE(waitFor("ended 1")) << pane();
  expectJobKept();
}

}  // namespace
