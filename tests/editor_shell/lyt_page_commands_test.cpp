// The layout editor's page commands, preferences and help, run as a user runs them: headers and footers
// with their page-number fields, Show Page, Delete Page, Go to Page, the units, grids, colours and
// display settings, and the help viewer on F1. Each case pins the screen (text dumps and pixel probes)
// and the documents left, read back with `ikdoc dump`; the headers are also printed through IK.PRT and
// read back by Ghostscript.
#include <gtest/gtest.h>

#include <string>

#include "tests/editor_shell/lyt_session.h"

namespace {

using lyt::count;
using lyt::kExit;
using lyt::menu;
using lyt::Session;

constexpr unsigned kPaper = 0xFFFFFF, kInk = 0x000000;

void buildThreePages(Session& s, const std::string& extra = "") {
  std::string description = extra;
  for (int p = 1; p <= 3; ++p) description += "page\n  frame " + std::to_string(p) + " box=1440,1440,10799,14399\n";
  description += "story 1 frames=1,2,3\n  paragraph \"Text.\"\n";
  ASSERT_EQ(s.build(description), 0);
}

int inkIn(const lyt::Screen& shot, int x1, int y1, int x2, int y2) { return shot.countIn(kInk, x1, y1, x2, y2); }

// Insert Header or Footer with both boxes checked: Shift+Tab to Footers, Up checks it.
const std::string kInsertBoth = menu('P', 'e') + "key Shift+Tab\nkey Up\nkey Enter\nidle 3\n";

TEST(LytPageCommands, HeadersAndFootersWithPageFieldsAreSavedDrawnAndPrinted) {
  Session s;
  buildThreePages(s);
  // Left header "Report #", centre footer "Page # of &N" (Tab 4 times from the left header), OK;
  // placed on each of the three pages, saved.
  std::string script = "idle 3\n" + menu('P', 'h') + "type \"Report #\"\nkey Tab\nkey Tab\nkey Tab\nkey Tab\n" +
                       "type \"Page # of &N\"\nkey Enter\nidle 3\n";
  for (int p = 1; p <= 3; ++p) {
    script += kInsertBoth + "shot page" + std::to_string(p) + ".png\n";
    if (p < 3) script += "key F4\nidle 3\n";
  }
  const auto r = s.run(script + lyt::kSaveAndExit, {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string d = s.dump();
  EXPECT_NE(d.find("header-field left font=2500 size=12 text=\"Report #\""), std::string::npos) << d;
  EXPECT_NE(d.find("footer-field centre font=2500 size=12 text=\"Page # of &N\""), std::string::npos) << d;
  EXPECT_EQ(count(d, "  header box="), 3) << d;
  EXPECT_EQ(count(d, "  footer box="), 3) << d;

  // The header drawn on each page, its number differing from page to page.
  std::vector<lyt::Screen> shots;
  for (int p = 1; p <= 3; ++p) shots.push_back(lyt::readScreen(s.work.path / ("page" + std::to_string(p) + ".png")));
  for (const lyt::Screen& shot : shots) EXPECT_GT(inkIn(shot, 40, 100, 110, 125), 40);
  int differing = 0;
  for (int y = 100; y <= 125; ++y)
    for (int x = 40; x <= 110; ++x) differing += shots[0].pixel(x, y) != shots[1].pixel(x, y);
  EXPECT_GT(differing, 5) << "pages 1 and 2 show the same header";

  // Printed through IK.PRT to PostScript: every page carries its own number and the page count.
  ASSERT_EQ(s.print("POSTSCRP.PRD", "OUT.PS"), 0);
  const std::string text = s.ghostscriptText("OUT.PS").out;
  for (const char* expected : {"Report 1", "Report 2", "Report 3", "Page 1 of 3", "Page 2 of 3", "Page 3 of 3"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
}

// A page of 399 objects takes the left header; the centre one is refused with 1363 and no footer follows.
TEST(LytPageCommands, InsertingOnAFullPageStopsAtTheFourHundredthObject) {
  Session s;
  std::string description =
      "header-field left text=\"L\"\nheader-field centre text=\"C\"\nfooter-field left text=\"F\"\npage\n"
      "  frame 1 box=1440,1440,10799,14399\n";
  for (int n = 0; n < 398; ++n) description += "  line box=1440,720,2880,720\n";
  description += "story 1 frames=1\n  paragraph \"Text.\"\n";
  ASSERT_EQ(s.build(description), 0);
  const auto r = s.run("idle 3\n" + menu('P', 'e') + "key Shift+Tab\nkey Up\nkey Enter\nidle 3\ntextdump full.txt\n" +
                           "idle 1\nkey Enter\nidle 3\nkey F10\nidle 5\n" + kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("full.txt").find("The page is full"), std::string::npos) << s.text("full.txt");
  const std::string d = s.dump();
  EXPECT_EQ(count(d, "  header box="), 1) << d;
  EXPECT_EQ(count(d, "  footer box="), 0);
  EXPECT_EQ(count(d, "  line box="), 398);
}

TEST(LytPageCommands, AFirstPageNumberOfAThousandIsProposedAsOneAndStylesChangeTheNumbers) {
  Session s;
  buildThreePages(s, "document first-page-number=1000\n");
  // A click on the second style button chooses upper-case roman; the number field proposes 1.
  const auto r = s.run("idle 3\n" + menu('P', 'h') + "type \"#\"\nclick 340 312\nidle 2\ntextdump hf.txt\nkey Enter\nidle 3\n" +
                           lyt::kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("hf.txt").find("First page number: [  1]"), std::string::npos) << s.text("hf.txt");
  const std::string d = s.dump();
  EXPECT_EQ(d.find("first-page-number"), std::string::npos) << "1 is the default: " << d;
  EXPECT_NE(d.find("number-style=2"), std::string::npos) << d;
}

TEST(LytPageCommands, ShowPageDrawsTwoReducedPagesAndEscRestoresAnUnmodifiedDocument) {
  Session s;
  buildThreePages(s);
  // One page, then the two-page button (Shift+Tab from Done), then Next at pages 2-3 beeps and stays;
  // Esc leaves. Exit then ends without the save question.
  const auto r = s.run("idle 3\nshot before.png\n" + menu('P', 's') + "idle 3\nshot one.png\ntextdump one.txt\n" +
                           "key Shift+Tab\nkey Enter\nidle 3\nshot two.png\ntextdump two.txt\n" +
                           "key Esc\nidle 3\nshot after.png\n" + kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("one.txt").find("Page 1"), std::string::npos) << s.text("one.txt");
  EXPECT_NE(s.text("one.txt").find("< Two Pages >"), std::string::npos) << s.text("one.txt");
  EXPECT_NE(s.text("two.txt").find("Pages 1 and 2."), std::string::npos) << s.text("two.txt");

  const lyt::Screen one = lyt::readScreen(s.work.path / "one.png");
  const lyt::Screen two = lyt::readScreen(s.work.path / "two.png");
  // One portrait page in the middle: its outline at x = 157; no page at the left.
  EXPECT_EQ(one.pixel(157, 200), kInk);
  EXPECT_EQ(one.pixel(5, 200), kPaper);
  // Two pages side by side: outlines at 5 and 315, each with its frame's reduced dotted edge inside.
  EXPECT_EQ(two.pixel(5, 200), kInk);
  EXPECT_EQ(two.pixel(315, 200), kInk);
  EXPECT_GT(inkIn(two, 36, 60, 44, 300), 20);
  EXPECT_GT(inkIn(two, 346, 60, 354, 300), 20);
  // Leaving puts the normal view back as it was: bands, rulers, page.
  const lyt::Screen before = lyt::readScreen(s.work.path / "before.png");
  const lyt::Screen after = lyt::readScreen(s.work.path / "after.png");
  int differing = 0;
  for (int y = 17; y < 440; ++y)
    for (int x = 0; x < 620; ++x) differing += before.pixel(x, y) != after.pixel(x, y);
  EXPECT_EQ(differing, 0);
}

// The strip's steps: Shift+Tab from Done reaches the view button, twice more Next.
TEST(LytPageCommands, ShowPageStepsPairsRefusesAtTheEndsAndNeverEnlarges) {
  const std::string twoPages = "key Shift+Tab\nkey Enter\nidle 3\n";
  const std::string next = "key Shift+Tab\nkey Shift+Tab\nkey Enter\nidle 3\n";
  struct Case {
    const char* name;
    const char* header;
    std::string keys;
    const char* shown;  // in the text dump before Esc
    const char* button;
  } cases[] = {
      {"pairs 1-2, then 2-3; Next at 2-3 stays", "", twoPages + next + next, "Pages 2 and 3.", "< One Page >"},
      {"Previous on the first page stays", "", "key Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Enter\nidle 3\n",
       "Page 1", "< Two Pages >"},
      {"one page again shows the right page of the pair", "", twoPages + twoPages, "Page 2", "< Two Pages >"},
      {"a landscape page is shown alone", "document page-width=15840 page-height=12240 orientation=1\n", twoPages,
       "Page 1", "< Two Pages >"},
  };
  for (const Case& c : cases) {
    Session s;
    buildThreePages(s, c.header);
    const auto r = s.run("idle 3\n" + menu('P', 's') + "idle 3\n" + c.keys + "textdump out.txt\nkey Esc\nidle 3\n" + kExit +
                             "expect-exit 0\n",
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
    const std::string out = s.text("out.txt");
    EXPECT_NE(out.find(c.shown), std::string::npos) << c.name << ":\n" << out;
    EXPECT_NE(out.find(c.button), std::string::npos) << c.name << ":\n" << out;
  }

  // A page of 2 x 2 inches is 160 pixels square in the normal view, and so in the overview.
  Session s;
  buildThreePages(s, "document page-width=2880 page-height=2880\n");
  const auto r = s.run("idle 3\n" + menu('P', 's') + "idle 3\nshot small.png\nkey Esc\nidle 3\n" + kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const lyt::Screen small = lyt::readScreen(s.work.path / "small.png");
  EXPECT_EQ(small.pixel(85, 100), kInk);
  EXPECT_EQ(small.pixel(244, 100), kInk);
  EXPECT_EQ(small.pixel(150, 181), kInk);
  EXPECT_EQ(small.pixel(250, 100), kPaper);
  EXPECT_EQ(small.pixel(150, 190), kPaper);
}

TEST(LytPageCommands, DeletePageTwoLeavesTwoPagesAndAChainWithoutItsFrame) {
  Session s;
  buildThreePages(s);
  // Delete Page: the field proposes 1; Del and 2, Enter, OK in the question; F10.
  const auto r = s.run("idle 3\n" + menu('P', 'd') + "key Shift+Tab\nkey Del\ntype \"2\"\nkey Enter\nidle 3\n" +
                           "textdump ask.txt\nidle 1\nkey Shift+Tab\nkey Enter\nidle 3\ntextdump after.txt\n" +
                           lyt::kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("ask.txt").find("Delete page 2 and everything on it?"), std::string::npos) << s.text("ask.txt");
  EXPECT_NE(s.text("after.txt").find("Page  1"), std::string::npos);
  const std::string d = s.dump();
  EXPECT_EQ(count(d, "\npage\n"), 2) << d;
  EXPECT_NE(d.find("story 1 frames=1,3\n"), std::string::npos) << d;
  EXPECT_EQ(d.find("frame 2"), std::string::npos) << d;
}

// The question of Delete Page fills only the number its text asks for: an IK.RES whose 1362 asks for a
// string as well shows that conversion as it stands, and nothing is read for it.
TEST(LytPageCommands, TheDeleteQuestionFillsOnlyItsNumber) {
  Session s;
  std::string source = hosttest::readFile(std::string(IK_SOURCE_DIR) + "/data/resources/IK.RES.txt");
  const std::string question = "string 1362 \"Delete page %d and everything on it?\"";
  const std::size_t at = source.find(question);
  ASSERT_NE(at, std::string::npos);
  source.replace(at, question.size(), "string 1362 \"Delete %s%s page %d (%x)?\"");
  hosttest::writeFile(s.work.path / "IK.RES.txt", source);
  std::filesystem::remove(s.program / "IK.RES");
  hosttest::Run compile;
  compile.program = std::string(IK_PROGRAM_DIR) + "/../tools/bin/rescomp";
  compile.arguments = {"IK.RES.txt", (s.program / "IK.RES").string()};
  compile.folder = s.work.path;
  ASSERT_EQ(compile().code, 0);
  buildThreePages(s);
  const auto r = s.run("idle 3\n" + menu('P', 'd') + "key Shift+Tab\nkey Del\ntype \"2\"\nkey Enter\nidle 3\n" +
                           "textdump ask.txt\nidle 1\nkey Enter\nidle 3\n" + kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("ask.txt").find("Delete %s%s page 2 (%x)?"), std::string::npos) << s.text("ask.txt");
  EXPECT_NE(s.dump().find("frame 2"), std::string::npos) << "Cancel deletes nothing";
}

TEST(LytPageCommands, DeletePageRefusalsAndGoToPageByDisplayedNumber) {
  struct Case {
    const char* name;
    const char* description;
    std::string script;
    const char* expected;
  } cases[] = {
      {"one page: 1361", "page\n", menu('P', 'd') + "textdump out.txt\nkey Enter\nidle 3\n", "only one page"},
      {"a page past the end beeps and deletes nothing", "",
       menu('P', 'd') + "key Shift+Tab\nkey Del\ntype \"9\"\nkey Enter\nidle 3\ntextdump out.txt\n", "Page  1"},
      {"pages numbered from 100: page 101 is deleted", "document first-page-number=100\n",
       menu('P', 'd') + "key Shift+Tab\nkey Del\nkey Del\nkey Del\ntype \"101\"\nkey Enter\nidle 3\n"
       "textdump out.txt\nidle 1\nkey Shift+Tab\nkey Enter\nidle 3\n", "Delete page 101"},
      // First page number 5: on page 5 (the first) Go to Page proposes 6; typing 7 turns to the third.
      {"go to page proposes the next", "document first-page-number=5\n", menu('P', 'g') + "textdump out.txt\nkey Esc\n",
       "Go to page:  [6  ]"},
      {"go to page 7 is the third page", "document first-page-number=5\n",
       menu('P', 'g') + "key Del\ntype \"7\"\nkey Enter\nidle 3\ntextdump out.txt\n", "Page  7"},
  };
  for (const Case& c : cases) {
    Session s;
    if (std::string(c.description) == "page\n") {
      ASSERT_EQ(s.build("page\n"), 0);
    } else {
      buildThreePages(s, c.description);
    }
    const auto r = s.run("idle 3\n" + c.script + lyt::kSaveAndExit, {"DOC.IKD"});
    EXPECT_EQ(r.code, 0) << c.name << ": " << r.err;
    EXPECT_NE(s.text("out.txt").find(c.expected), std::string::npos) << c.name << ":\n" << s.text("out.txt");
    const bool deleted = std::string(c.expected) == "Delete page 101";
    EXPECT_EQ(count(s.dump(), "\npage\n"), std::string(c.description) == "page\n" ? 1 : deleted ? 2 : 3) << c.name;
    if (deleted) {
      EXPECT_NE(s.dump().find("story 1 frames=1,3\n"), std::string::npos) << s.dump();
    }
  }
}

}  // namespace

namespace {

// A cleared number field of six places, then `value`.
std::string typeNumber(const std::string& value) {
  return "key Del\nkey Del\nkey Del\nkey Del\nkey Del\nkey Del\ntype \"" + value + "\"\n";
}

TEST(LytPreferences, EachUnitRedrawsTheRulersAndTheGridIsTypedInIt) {
  Session s;
  buildThreePages(s);
  // Units: Down steps the radio from inches to picas and on to centimetres; Set Grids then shows "cm"
  // and takes a grid of 1 cm with its dots shown (Tab to the check box, Up checks it).
  const auto r = s.run("idle 3\nshot inches.png\n" + menu('n', 'u') + "key Down\nkey Enter\nidle 3\nshot picas.png\n" +
                           menu('n', 'u') + "key Down\nkey Enter\nidle 3\nshot cm.png\n" + menu('n', 'i') +
                           "textdump grid.txt\n" + typeNumber("1") + "key Tab\nkey Up\nkey Enter\nidle 3\nshot dots.png\n" +
                           lyt::kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const lyt::Screen inches = lyt::readScreen(s.work.path / "inches.png");
  const lyt::Screen picas = lyt::readScreen(s.work.path / "picas.png");
  const lyt::Screen cm = lyt::readScreen(s.work.path / "cm.png");
  const auto rulerDiffers = [](const lyt::Screen& a, const lyt::Screen& b) {
    int n = 0;
    for (int y = 54; y <= 68; ++y)
      for (int x = 20; x <= 600; ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  };
  EXPECT_GT(rulerDiffers(inches, picas), 50);
  EXPECT_GT(rulerDiffers(picas, cm), 50);
  EXPECT_NE(s.text("grid.txt").find("Grid size: [1.2700] cm"), std::string::npos) << "half an inch in cm: " << s.text("grid.txt");
  const std::string d = s.dump();
  EXPECT_NE(d.find("grid-flags=1"), std::string::npos) << d;
  EXPECT_NE(d.find("grid-size=566"), std::string::npos) << d;
  // The dots every 566 twips (31 pixels) in the view.
  const lyt::Screen dots = lyt::readScreen(s.work.path / "dots.png");
  EXPECT_GT(inkIn(dots, 100, 300, 600, 440) , 10);
}

TEST(LytPreferences, GridSizesBelowATenthOfAnInchOrAsLargeAsThePageAreRefused) {
  struct Case {
    const char* typed;
    const char* size;  // the size saved; null: the old one stays and 853 is shown
  } cases[] = {{"0.1", "grid-size=144"}, {"0.0993", nullptr}, {"8.5", nullptr}, {"2", "grid-size=2880"}};
  for (const Case& c : cases) {
    Session s;
    buildThreePages(s);
    const auto r = s.run("idle 3\n" + menu('n', 'i') + typeNumber(c.typed) + "key Enter\nidle 3\ntextdump out.txt\n" +
                             (c.size ? "" : "key Enter\nidle 3\n") + lyt::kSaveAndExit,
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.typed << ": " << r.err;
    const bool refused = s.text("out.txt").find("at least 0.1 inch") != std::string::npos;
    EXPECT_EQ(refused, c.size == nullptr) << c.typed << ":\n" << s.text("out.txt");
    const std::string d = s.dump();
    if (c.size != nullptr) {
      EXPECT_NE(d.find(c.size), std::string::npos) << c.typed << ": " << d;
    } else {
      EXPECT_EQ(d.find("grid-size"), std::string::npos) << c.typed << ": " << d;  // 720, the default
    }
  }
}

TEST(LytPreferences, ColoursAreKeptInIkIniAcrossARestartAndRefusedOnMonochrome) {
  Session s;
  // Colour 4 (red) of the first row: menus and dialog titles; OK.
  auto r = s.run("idle 3\n" + menu('n', 'c') + "textdump colours.txt\nclick 300 168\nidle 2\nkey Enter\nidle 3\n" +
                 "shot red.png\n" + kExit + "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("colours.txt").find("Menus, titles:"), std::string::npos) << s.text("colours.txt");
  constexpr unsigned kRed = 0xAA0000;
  EXPECT_EQ(lyt::readScreen(s.work.path / "red.png").pixel(300, 8), kRed);
  const std::string ini = hosttest::readFile(s.program / "IK.INI");
  ASSERT_GT(ini.size(), 16u);
  for (int at : {6, 8, 12}) EXPECT_EQ(ini[at], 4) << "IK.INI +" << at;
  // The next run starts in the colours of IK.INI.
  r = s.run("idle 3\nshot again.png\n" + kExit + "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(lyt::readScreen(s.work.path / "again.png").pixel(300, 8), kRed);

  Session mono;
  mono.hostOptions = {"--display", "mono"};
  r = mono.run("idle 3\n" + menu('n', 'c') + "textdump mono.txt\nkey Enter\nidle 3\n" + kExit + "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(mono.text("mono.txt").find("only on a colour display"), std::string::npos) << mono.text("mono.txt");
}

TEST(LytPreferences, DisplaySettingsSwitchTheFrameTextToCellsAtOnce) {
  Session s;
  buildThreePages(s);
  // Shift+Tab six times from OK reaches the first check box (text in real fonts); Down clears it.
  std::string keys;
  for (int n = 0; n < 6; ++n) keys += "key Shift+Tab\n";
  const auto r = s.run("idle 3\nshot real.png\n" + menu('n', 's') + keys + "key Down\nkey Enter\nidle 3\nshot cells.png\n" +
                           lyt::kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const lyt::Screen real = lyt::readScreen(s.work.path / "real.png");
  const lyt::Screen cells = lyt::readScreen(s.work.path / "cells.png");
  int differing = 0;
  for (int y = 145; y <= 170; ++y)
    for (int x = 66; x <= 120; ++x) differing += real.pixel(x, y) != cells.pixel(x, y);
  EXPECT_GT(differing, 10) << "the frame's text is drawn as before";
  EXPECT_GT(inkIn(cells, 66, 145, 120, 170), 10) << "the frame's text is not drawn";
  EXPECT_NE(s.dump().find("text-display=0"), std::string::npos) << s.dump();
}

TEST(LytHelp, F1ShowsTheTopicListATopicOpensPagesAndEscReturns) {
  Session s;
  // F1: the list. "f" and Enter: the File menu's topic; Enter on Topics: the list again; Home and
  // Enter: the first topic, long enough for PgDn; Esc back to the page.
  const auto r = s.run("idle 3\nkey F1\nidle 3\ntextdump list.txt\nkey f\nkey Enter\nidle 3\ntextdump file.txt\n"
                       "key Enter\nidle 3\nkey Home\nkey Enter\nidle 3\ntextdump topic.txt\nkey PgDn\nidle 3\n"
                       "textdump down.txt\nkey Esc\nidle 3\ntextdump back.txt\n" +
                       kExit + "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* topic : {"About Help", "Actual Size", "Colors"})
    EXPECT_NE(s.text("list.txt").find(topic), std::string::npos) << topic << ":\n" << s.text("list.txt");
  EXPECT_NE(s.text("file.txt").find("New, Open and Open Template"), std::string::npos) << s.text("file.txt");
  EXPECT_NE(s.text("topic.txt").find("Using Help"), std::string::npos) << s.text("topic.txt");
  EXPECT_NE(s.text("topic.txt").find("<  PgDn  >"), std::string::npos) << s.text("topic.txt");
  EXPECT_EQ(s.text("down.txt").find("Using Help"), std::string::npos) << s.text("down.txt");
  EXPECT_NE(s.text("back.txt").find("Press ALT to choose commands."), std::string::npos) << s.text("back.txt");
  EXPECT_EQ(s.text("back.txt").find("Topics"), std::string::npos) << s.text("back.txt");
}

}  // namespace
