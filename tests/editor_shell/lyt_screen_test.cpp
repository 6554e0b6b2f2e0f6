// What IK.LYT shows while it is used: after page steps, zooms and typing the page view shows what a full
// redraw of the same page shows, and the text being typed stays in sight. Headless, through the machine
// host, judged on screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/editor_shell/lyt_session.h"

namespace {

using lyt::Screen;
using lyt::Session;

// The page view of the default screen: inside the rulers, the toolbox band and the scroll bars.
constexpr int kViewLeft = 17, kViewTop = 69, kViewRight = 623, kViewBottom = 447;

const std::string kTextTool = "click 82 35\nidle 2\n";

// Options, Rulers twice: the workspace drawn anew at the same scroll.
const std::string kRulersOffAndOn = "alt\nkey N\nidle 5\nkey Enter\nidle 10\nalt\nkey N\nidle 5\nkey Enter\nidle 10\n";

// The pixels that differ between two screens in the box from (x1, y1) to (x2, y2).
int differing(const Screen& a, const Screen& b, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// The pixels that differ between two screenshots of the session in that box; -1 when either is missing.
int differing(const Session& s, const char* a, const char* b, int x1, int y1, int x2, int y2) {
  const Screen first = lyt::readScreen(s.work.path / a);
  const Screen second = lyt::readScreen(s.work.path / b);
  if (first.width != 640 || second.width != 640) return -1;
  return differing(first, second, x1, y1, x2, y2);
}

int blackInView(const Screen& s) { return s.countIn(0x000000, kViewLeft, kViewTop, kViewRight, kViewBottom); }

// DOC.IKD opened, the steps run, the page view shot, the workspace drawn anew at the same scroll and shot
// again, then `after` and Save and Exit: the view's pixels that differ between the two shots (-1 when a
// shot is missing).
int differsFromFullRedraw(Session& s, const std::string& steps, const std::string& after = "") {
  const auto r = s.run(steps + "move 600 440\nidle 2\nshot now.png\n" + kRulersOffAndOn +
                           "move 600 440\nidle 2\nshot redrawn.png\n" + after + lyt::kSaveAndExit,
                       {"DOC.IKD"});
  EXPECT_EQ(r.code, 0) << r.err;
  return differing(s, "now.png", "redrawn.png", kViewLeft, kViewTop, kViewRight, kViewBottom);
}

// A document opened on a letter page wider than the view shows it from a little right of its left edge;
// the next page and the way back show the page where it was, as a full redraw of the same scroll would.
TEST(LytScreen, APageStepKeepsThePageWhereItWas) {
  Session s;
  ASSERT_EQ(s.ikdoc({"build", std::string(IK_SOURCE_DIR) + "/tests/fixtures/documents/newsletter.txt",
                     "NEWS.IKD"}),
            0);
  const auto r = s.run("idle 5\nmove 630 460\nidle 2\nshot before.png\nkey F4\nidle 5\nkey F3\nidle 5\nshot after.png\n" +
                           lyt::kSaveAndExit,
                       {"NEWS.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(differing(s, "before.png", "after.png", 0, kViewTop - 16, kViewRight, kViewBottom), 0);
}

// A frame far down the page at its right, out of sight of the page's top left.
const std::string kFarFrame =
    "page\n  frame 1 box=5760,8640,10799,12959\nstory 1 frames=1\n  run at=0 size=10\n"
    "  paragraph \"A frame far down the page, at its right, out of sight of the page's top left.\"\n";

// Zooming while typing in it keeps its text in the view.
TEST(LytScreen, ZoomWhileTypingKeepsTheTextInSight) {
  Session s;
  ASSERT_EQ(s.build(kFarFrame), 0);
  const auto r = s.run("idle 5\nkey PgDn\nidle 5\n" + kTextTool + "click 400 227\nidle 3\ntype \"x\"\nidle 3\n" +
                           "key Shift+F2\nidle 5\nmove 630 460\nidle 2\nshot in.png\nkey F2\nidle 5\nshot actual.png\n" +
                           "key F2\nidle 5\nshot out.png\n" + lyt::kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* shot : {"in.png", "actual.png", "out.png"}) {
    const Screen screen = lyt::readScreen(s.work.path / shot);
    ASSERT_EQ(screen.width, 640) << shot;
    EXPECT_GT(blackInView(screen), 150) << shot;
  }
}

// The mouse wheel scrolls the page view down to it, and back.
TEST(LytScreen, TheWheelScrollsTheView) {
  Session s;
  ASSERT_EQ(s.build(kFarFrame), 0);
  const auto r = s.run("idle 5\nmove 300 300\nidle 2\nshot top.png\nwheel 4\nidle 5\nshot down.png\nwheel -4\nidle 5\n"
                       "shot back.png\n" + lyt::kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const Screen top = lyt::readScreen(s.work.path / "top.png");
  const Screen down = lyt::readScreen(s.work.path / "down.png");
  const Screen back = lyt::readScreen(s.work.path / "back.png");
  ASSERT_EQ(down.width, 640);
  ASSERT_EQ(back.width, 640);
  EXPECT_LT(blackInView(top), 50);
  EXPECT_GT(blackInView(down), 150);
  EXPECT_EQ(differing(top, back, kViewLeft, kViewTop, kViewRight, kViewBottom), 0);
}

// Clicking with the text tool from one frame into another moves the selection marks with it: the screen
// is then what a full redraw (the rulers hidden and shown again) shows.
TEST(LytScreen, ClickingIntoAnotherFrameLeavesNoMarksBehind) {
  Session s;
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,5759,7199\n  frame 2 box=6480,1440,10799,7199\n"
                    "story 1 frames=1\n  paragraph \"The left frame's own story.\"\n"
                    "story 2 frames=2\n  paragraph \"The right frame's own story.\"\n"),
            0);
  const std::string zoomInAndBack = "key Shift+F2\nidle 5\nkey F2\nidle 5\nmove 600 440\nidle 2\n";
  EXPECT_EQ(differsFromFullRedraw(s, kTextTool + "click 150 160\nidle 3\n" + zoomInAndBack + kTextTool +
                                         "click 450 160\nidle 3\n"),
            0);
}

// An imported picture comes in selected, outlined as a full redraw outlines it, and can be scaled at once.
TEST(LytScreen, AnImportedPictureIsSelectedAndScales) {
  Session s;
  std::string pbm = "P1\n80 60\n";
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) pbm += (x / 10 + y / 10) % 2 ? "1\n" : "0\n";
  hosttest::writeFile(s.work.path / "pic.pbm", pbm);
  ASSERT_EQ(std::system(("cd '" + s.work.path.string() + "' && pnmtotiff pic.pbm > T.TIF 2>/dev/null").c_str()), 0);
  ASSERT_EQ(s.build("page\n  rectangle box=1440,1440,2879,2879\n"), 0);
  EXPECT_EQ(differsFromFullRedraw(s, "click 100 157\nidle 3\nalt\nkey F\nidle 5\nkey i\nidle 5\ntype \"T\"\nkey Enter\nidle 5\n",
                                  "key F9\nidle 5\ntype \"500\"\nkey Enter\nidle 5\ntextdump after.txt\n"),
            0);
  EXPECT_EQ(s.text("after.txt").find("cannot be scaled"), std::string::npos) << s.text("after.txt");
  // 80 x 60 dots at 300 dots per inch: 384 x 288 twips, 1920 x 1440 at 500 percent (within five view units).
  const std::string dump = s.dump();
  const std::size_t at = dump.find("  picture box=");
  ASSERT_NE(at, std::string::npos) << dump;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(std::sscanf(dump.c_str() + at, "  picture box=%d,%d,%d,%d", &x1, &y1, &x2, &y2), 4);
  EXPECT_NEAR(x2 - x1 + 1, 1920, 100);
  EXPECT_NEAR(y2 - y1 + 1, 1440, 100);
}

// A picture of fine stripes (2 dots black, 2 white, at 160 dots per inch) placed while the view is
// condensed, then seen at the actual size: every cell of a 4 x 4 grid over it has about the share of ink
// the file has (a half), as the print, which reads the file itself, has it; not a picture made solid by a
// bitmap kept at the condensed view's few dots.
TEST(LytScreen, APicturePlacedZoomedOutKeepsTheInkOfItsFile) {
  Session s;
  std::string pbm = "P1\n160 120\n";
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 160; ++x) pbm += (x / 2) % 2 == 0 ? '1' : '0';
    pbm += '\n';
  }
  hosttest::writeFile(s.work.path / "stripes.pbm", pbm);
  ASSERT_EQ(std::system(("cd '" + s.work.path.string() +
                         "' && pnmtotiff -xresolution 160 -yresolution 160 stripes.pbm > S.TIF 2>/dev/null")
                            .c_str()),
            0);
  ASSERT_EQ(s.build("page\n"), 0);
  const auto r = s.run("idle 3\nkey F2\nidle 5\nalt\nkey F\nidle 5\nkey i\nidle 5\ntype \"S\"\nkey Enter\nidle 5\n"
                       "key Shift+F2\nidle 5\nmove 630 460\nidle 2\nshot actual.png\n" + lyt::kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const Screen screen = lyt::readScreen(s.work.path / "actual.png");
  ASSERT_EQ(screen.width, 640);
  // The picture is the only black on the page: its box, less the outline the selection draws over it.
  int x1 = kViewRight, y1 = kViewBottom, x2 = kViewLeft, y2 = kViewTop;
  for (int y = kViewTop; y <= kViewBottom; ++y)
    for (int x = kViewLeft; x <= kViewRight; ++x)
      if (screen.pixel(x, y) == 0x000000) {
        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
      }
  x1 += 2, y1 += 2, x2 -= 2, y2 -= 2;
  ASSERT_GT(x2 - x1, 40);  // 1 x 0.75 inch: 80 x 60 pixels
  ASSERT_GT(y2 - y1, 30);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      const int cx1 = x1 + (x2 - x1 + 1) * column / 4, cx2 = x1 + (x2 - x1 + 1) * (column + 1) / 4 - 1;
      const int cy1 = y1 + (y2 - y1 + 1) * row / 4, cy2 = y1 + (y2 - y1 + 1) * (row + 1) / 4 - 1;
      const double ink =
          double(screen.countIn(0x000000, cx1, cy1, cx2, cy2)) / ((cx2 - cx1 + 1) * (cy2 - cy1 + 1));
      EXPECT_NEAR(ink, 0.5, 0.15) << "cell " << row << ", " << column;
    }
}

// Text selected by a drag stays highlighted where it lies when the view is drawn anew, as by the rulers
// hidden and shown again (the commands that move the text, as Justify Text does, redraw the view so).
TEST(LytScreen, AFullRedrawDrawsTheTextHighlightAgain) {
  Session s;
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,10799,7199\nstory 1 frames=1\n  run at=0 size=10\n"
                    "  paragraph \"Ten point text in a frame, a long line that wraps onto the next line of the frame.\"\n"),
            0);
  EXPECT_EQ(differsFromFullRedraw(s, kTextTool + "click 150 160\nidle 3\ndrag 100 160 220 160\nidle 5\n"), 0);
}

// A dialog opened over the selection marks of a page object and closed again leaves them as a full redraw
// draws them.
TEST(LytScreen, ADialogClosedOverTheMarksLeavesThemWhole) {
  Session s;
  ASSERT_EQ(s.build("page\n  rectangle box=1440,1440,8640,2880 fill=3 pattern=AA55AA55AA55AA55\n"), 0);
  EXPECT_EQ(differsFromFullRedraw(s, "idle 3\nclick 200 190\nidle 3\nkey F9\nidle 5\nkey Esc\nidle 5\n"), 0);
}

// A box the text of a frame flows around (the Run-around tool, toolbox cell 14: the frame, then the box),
// moved away and put back by Undo: the text flows around it again, as before the move.
TEST(LytScreen, UndoOfAMovedObstacleFlowsTheTextAroundItAgain) {
  Session s;
  std::string words;
  for (int i = 0; i < 120; ++i) words += "word" + std::to_string(i) + " ";
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,10799,7199\n"
                    "  rectangle box=4320,2160,7199,3599 fill=3 pattern=AA55AA55AA55AA55\n"
                    "story 1 frames=1\n  run at=0 size=10\n  paragraph \"" + words + "\"\n"),
            0);
  const auto r = s.run("idle 3\nclick 490 35\nidle 2\nclick 100 160\nidle 3\nclick 300 230\nidle 5\n"
                       "move 600 440\nidle 2\nshot around.png\nclick 48 35\nidle 2\ndrag 300 230 300 400\nidle 5\n"
                       "alt\nkey E\nidle 5\nkey u\nidle 5\nclick 600 100\nidle 3\nmove 600 440\nidle 2\n"
                       "shot undone.png\n" + lyt::kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The inside of the frame (its edges carry the selection marks in the first shot only).
  EXPECT_EQ(differing(s, "around.png", "undone.png", 75, 155, 574, 434), 0);
}

// Typing fast at the start of a justified paragraph re-wraps the lines below; a key that comes while they
// are drawn cuts the drawing short, and they are finished as soon as no key waits: the lines below the
// typed one then look as a full redraw of the page draws them.
TEST(LytScreen, LinesCutShortByTypingAreFinishedOnceNoKeyWaits) {
  Session s;
  std::string words;
  for (int i = 0; i < 30; ++i) words += "word" + std::to_string(i) + " ";
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,10799,7199\npage\n  rectangle box=1440,1440,4319,2159\n"
                    "story 1 frames=1\n  run at=0 size=10\n  paragraph \"" + words + "\"\n  frame 1 align='F'\n"),
            0);
  const auto r = s.run(kTextTool + "click 72 157\nidle 3\nmove 630 460\ntype \"typed fast\"\nidle 3\nshot typed.png\n" +
                           "key F4\nidle 5\nkey F3\nidle 5\nshot redrawn.png\n" + lyt::kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Below the typed line (the cursor stands in it): the rest of the paragraph.
  EXPECT_GT(lyt::readScreen(s.work.path / "redrawn.png").countIn(0x000000, 70, 164, 580, 200), 200);
  EXPECT_EQ(differing(s, "typed.png", "redrawn.png", 70, 164, 580, 200), 0);
}

// Typing that pushes the lines of a frame down moves them on screen where only they are drawn, and
// typing below the view scrolls it: the handles of the selected frame, which reach into it, stay where
// a full redraw draws them.
TEST(LytScreen, LinesPushedDownAndScrolledLeaveTheFramesHandlesWhole) {
  Session s;
  std::string story;
  for (int i = 0; i < 6; ++i) story += "  paragraph \"Paragraph " + std::to_string(i) + " has words enough for two lines.\"\n";
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,5759,12959\nstory 1 frames=1\n" + story), 0);
  std::string keys;
  for (const char c : std::string("more words typed at the start ")) keys += std::string("type \"") + c + "\"\nidle 40\n";
  for (int n = 0; n < 30; ++n) keys += "key Enter\nidle 40\n";
  EXPECT_EQ(differsFromFullRedraw(s, kTextTool + "click 80 157\nidle 3\n" + keys), 0);
}

}  // namespace
