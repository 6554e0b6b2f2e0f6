// The layout editor keeps the user's work when a step fails: a page that cannot be written stays on the
// screen, and a name that does not fit DOS is refused rather than cut into another file's name.
#include <gtest/gtest.h>

#include <string>

#include "tests/editor_shell/lyt_session.h"

namespace {

namespace fs = std::filesystem;
using lyt::kExit;
using lyt::menu;
using lyt::saveAs;
using lyt::Session;

constexpr unsigned kInk = 0x000000;

// The toolbox's rectangle tool (cell 4).
const std::string kRectangleTool = "click " + std::to_string(32 + 34 * 3 + 16) + " 35\n";

// Two pages, the first with a frame of text, so that the first page is stored in the working file.
void buildTwoPages(Session& s) {
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,10799,4319\npage\nstory 1 frames=1\n  paragraph \"Text.\"\n"), 0);
}

// A rectangle drawn on page 1, then every way to another page while no page can be written: each
// reports message 674 and the editor stays on page 1 with the rectangle still drawn.
TEST(KeptWork, APageThatCannotBeWrittenStaysAsItIs) {
  Session s;
  buildTwoPages(s);
  // The untitled start document and the working copy take the three writes allowed; the page written
  // for the step finds none.
  s.environment = {"IK_FAIL_WRITES_AFTER=3"};
  const std::string failed = "idle 5\ntextdump failed.txt\nkey Enter\nidle 3\n";
  const auto r = s.run(kRectangleTool + "drag 300 300 380 360\nidle 2\n" + "key F4\n" + failed + "key Ctrl+End\n" +
                           failed + "key F5\nidle 5\nkey Enter\n" + failed + "shot stayed.png\ntextdump stayed.txt\n" +
                           kExit + "key Tab\nkey Enter\nexpect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("failed.txt").find("The page cannot be written to the working file."), std::string::npos)
      << s.text("failed.txt");
  EXPECT_NE(s.text("stayed.txt").find("Page  1"), std::string::npos) << s.text("stayed.txt");
  const lyt::Screen shot = lyt::readScreen(s.work.path / "stayed.png");
  EXPECT_GT(shot.countIn(kInk, 300, 330, 300, 340), 0) << "the rectangle's left edge is gone";
}

// File New with the head band and two columns (one page, then two), its layout sample shown and
// taken away, text typed into a column: the sample leaves nothing behind in the page's list, so the page
// is written whole for F4 and for Save, with its three frames and nothing else.
TEST(KeptWork, TheLayoutSampleLeavesNothingBehindOnThePage) {
  for (const char* pages : {"1", "2"}) {
    Session s;
    const bool twoPages = std::string(pages) == "2";
    const auto r = s.run(menu('F', 'n') + "key Right\nkey Shift+Tab\nkey Shift+Tab\nidle 1\nkey Backspace\ntype \"" + pages +
                             "\"\nkey Enter\nidle 3\nkey Esc\nidle 3\n" +
                             "click 82 35\nidle 2\nclick 150 300\nidle 3\ntype \"Hello club\"\nidle 3\nclick 48 35\nidle 2\n" +
                             (twoPages ? "key F4\nidle 5\ntextdump stepped.txt\nkey F3\nidle 5\n" : "") + saveAs("CLUB") +
                             "textdump saved.txt\n" + kExit + "expect-exit 0\n");
    ASSERT_EQ(r.code, 0) << pages << ": " << r.err;
    if (twoPages) {
      EXPECT_NE(s.text("stepped.txt").find("Page  2"), std::string::npos) << s.text("stepped.txt");
    }
    EXPECT_NE(s.text("saved.txt").find("CLUB.IKD"), std::string::npos) << s.text("saved.txt");
    const std::string page = lyt::pageLines(s.dump("CLUB.IKD"));
    EXPECT_EQ(lyt::count(page, "\n"), 3) << page;
    EXPECT_EQ(lyt::count(page, "name=\"TEMPLATE RECTANGLE\""), 3) << page;
    EXPECT_NE(s.dump("CLUB.IKD").find("paragraph \"Hello club\""), std::string::npos) << s.dump("CLUB.IKD");
  }
}

// Save As refuses a name that does not fit DOS with a message that names it, and saves nothing under a
// name cut from it; the name typed next is taken.
TEST(KeptWork, SaveAsRefusesANameThatDoesNotFitDos) {
  Session s;
  std::string clear;
  for (int i = 0; i < 20; ++i) clear += "key Del\n";
  const auto r = s.run("idle 3\ntype \"Newsletter\"\n" + menu('F', 'a') + clear + "type \"newsletter-final.ikd\"\nkey Enter\n" +
                           "idle 5\ntextdump refused.txt\nkey Enter\nidle 3\n" + clear + "type \"NEWS\"\nkey Enter\nidle 5\n" +
                           kExit + "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("refused.txt").find("newsletter-final.ikd: not a DOS name"), std::string::npos)
      << s.text("refused.txt");
  EXPECT_FALSE(fs::exists(s.work.path / "NEWSLETT.IKD"));
  EXPECT_NE(s.dump("NEWS.IKD").find("paragraph \"Newsletter\""), std::string::npos) << s.dump("NEWS.IKD");
}

}  // namespace
