// The Text and Edit menus' spacing and search commands in the layout editor, driven by scripts under
// the machine host: each dialog's keys and refusals, then the saved document read back with ikdoc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/editor_shell/lyt_session.h"
#include "tests/pcl/pcl_decoder.h"

namespace {

using lyt::kExit;
using lyt::menu;
using lyt::saveAs;
using lyt::Session;

// The start document's frame is open for typing; each case runs one spacing dialog on it and answers
// the scope question with OK (this frame).
TEST(SpacingDialogs, KeysToStoredValueAndBeeps) {
  struct Case {
    const char* what;
    char item;          // the Text menu's hot letter
    const char* keys;   // from the dialog's initial focus (OK)
    const char* field;  // the frame's setting in the dump, "" none stored
    int beeps;
  } cases[] = {
      {"plus three times", 'l', "key Shift+Tab\nkey Shift+Tab\nkey Enter\nkey Enter\nkey Enter\nkey Tab\nkey Tab\nkey Enter\n",
       "line-spacing=60", 0},
      {"99 typed: clamped to 72, a second OK takes it", 'l', "key Shift+Tab\ntype \"99\"\nkey Enter\nidle 2\nkey Enter\n",
       "line-spacing=1440", 1},
      {"minus at -18 keeps -18", 'p', "key Shift+Tab\nkey Backspace\nkey Backspace\nkey Backspace\ntype \"-18\"\nkey Shift+Tab\nkey Shift+Tab\nkey Enter\nkey Tab\nkey Tab\nkey Enter\n",
       "para-spacing=-360", 1},
      {"plus at 36 keeps 36", 'h', "key Shift+Tab\ntype \"36\"\nkey Shift+Tab\nkey Enter\nkey Tab\nkey Tab\nkey Enter\n",
       "char-spacing=720", 1},
      {"unchanged: nothing stored", 'h', "key Enter\n", "", 0},
  };
  for (const Case& c : cases) {
    Session s;
    const std::string script = "idle 3\n" + menu('T', c.item) + c.keys + "idle 3\nkey Enter\nidle 3\n" +
                               "beeps " + std::to_string(c.beeps) + "\n" + saveAs("SP") + kExit + "expect-exit 0\n";
    const auto r = s.run(script);
    ASSERT_EQ(r.code, 0) << c.what << "\n" << r.err;
    const std::string doc = s.dump("SP.IKD");
    for (const char* field : {"line-spacing=", "para-spacing=", "char-spacing="}) {
      const std::string want = c.field;
      if (want.rfind(field, 0) == 0) {
        EXPECT_NE(doc.find(want + "\n"), std::string::npos) << c.what << "\n" << doc;
      } else {
        EXPECT_EQ(doc.find(field), std::string::npos) << c.what << "\n" << doc;
      }
    }
  }
}

TEST(SpacingDialogs, EscAndNoTextFrameChangeNothing) {
  Session s;
  // Esc in the dialog, then Esc in the scope question after a change.
  auto r = s.run("idle 3\n" + menu('T', 'l') + "key Esc\nidle 3\n" + menu('T', 'l') +
                 "key Shift+Tab\nkey Shift+Tab\nkey Enter\nkey Tab\nkey Tab\nkey Enter\nidle 3\nkey Esc\nidle 3\n" +
                 saveAs("SP") + kExit + "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(s.dump("SP.IKD").find("line-spacing="), std::string::npos) << s.dump("SP.IKD");
  // A document opened from the command line has no frame open and nothing selected; Create Style's key
  // (Shift+F10) refuses as the menu does.
  r = s.run("idle 3\n" + menu('T', 'l') + "textdump none.txt\nkey Enter\nidle 3\nkey Shift+F10\nidle 3\n" +
                "textdump create.txt\nkey Enter\nidle 3\n" + kExit + "expect-exit 0\n", {"SP.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* shown : {"none.txt", "create.txt"})
    EXPECT_NE(s.text(shown).find("Select a text frame first."), std::string::npos) << shown << "\n" << s.text(shown);
}

// File New with three pages of two chained columns: the first column is open for typing; "This story"
// reaches every frame of its chain, on every page.
TEST(SpacingDialogs, ThisStoryReachesEveryFrameOfTheChain) {
  Session s;
  const std::string fileNew = menu('F', 'n') + "key Right\nkey Shift+Tab\nkey Shift+Tab\nidle 1\nkey Backspace\ntype \"3\"\n" +
                              "key Enter\nidle 3\nkey Esc\nidle 3\n";
  const auto r = s.run(fileNew + menu('T', 'h') + "key Shift+Tab\nkey Shift+Tab\nkey Enter\nkey Tab\nkey Tab\nkey Enter\nidle 3\n" +
                       "key Down\nkey Enter\nidle 3\n" + saveAs("CH") + kExit + "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string doc = s.dump("CH.IKD");
  const std::size_t story2 = doc.find("story 2 frames=2,3,4,5,6,7\n");
  ASSERT_NE(story2, std::string::npos) << doc;
  int spaced = 0;
  for (std::size_t at = doc.find("char-spacing=20", story2); at != std::string::npos; at = doc.find("char-spacing=20", at + 1)) ++spaced;
  EXPECT_EQ(spaced, 6) << doc;
  EXPECT_EQ(doc.find("char-spacing="), doc.find("char-spacing=", story2)) << "story 1 keeps its spacing";
}

// Text Frame Margins on the start document's frame (10081 twips wide): fields reached from OK with
// Shift+Tab (1 indent, 2 right, 3 left, 4 bottom, 5 top), cleared and typed, in inches.
TEST(ParagraphDialogs, MarginChecksInOrder) {
  struct Field {
    int back;  // Shift+Tabs from the previous field (from OK for the first)
    const char* value;
  };
  struct Case {
    const char* what;
    std::vector<Field> fields;
    const char* stored;  // "" nothing stored
    int beeps;
  } cases[] = {
      {"indent -0.5 with left margin 0.5", {{1, "-0.5"}, {2, "0.5"}}, "left-margin=720", 0},
      {"indent -0.5 with left margin 0.25", {{1, "-0.5"}, {2, "0.25"}}, "", 1},
      {"margins wider than the frame", {{2, "4"}, {1, "4"}}, "", 1},
      {"a negative inset", {{5, "-0.1"}}, "", 1},
      {"an indent beyond the width", {{1, "8"}}, "", 1},
  };
  for (const Case& c : cases) {
    std::string keys = "idle 3\n" + menu('T', 'm');
    for (const Field& f : c.fields) {
      for (int n = 0; n < f.back; ++n) keys += "key Shift+Tab\n";
      keys += "key Del\nkey Del\nkey Del\nkey Del\nkey Del\nkey Del\nkey Del\ntype \"" + std::string(f.value) + "\"\n";
    }
    keys += "key Enter\nidle 3\n";
    if (c.beeps == 0) keys += "key Enter\nidle 3\n";
    Session s;
    const auto r = s.run(keys + "beeps " + std::to_string(c.beeps) + "\n" + saveAs("MG") + kExit + "expect-exit 0\n");
    ASSERT_EQ(r.code, 0) << c.what << "\n" << r.err;
    const std::string doc = s.dump("MG.IKD");
    if (*c.stored != 0) {
      EXPECT_NE(doc.find(std::string(c.stored) + " "), std::string::npos) << c.what << "\n" << doc;
      EXPECT_NE(doc.find("indent=-720"), std::string::npos) << c.what << "\n" << doc;
    } else {
      EXPECT_EQ(doc.find("indent="), std::string::npos) << c.what << "\n" << doc;
      EXPECT_EQ(doc.find("left-margin=1440"), std::string::npos) << c.what << "\n" << doc;
    }
  }
}

// The icon choices by mouse: Center and Bottom, OK, this frame. A double click on the choice already
// made ends the dialog as OK.
TEST(ParagraphDialogs, JustifyByIconsAndTheDoubleClick) {
  Session s;
  auto r = s.run("idle 3\n" + menu('T', 'j') + "click 216 224\nidle 2\nclick 168 288\nidle 2\nkey Enter\nidle 3\nkey Enter\nidle 3\n" +
                 menu('T', 'j') + "dblclick 216 224\nidle 3\ntextdump scope.txt\nkey Esc\nidle 3\n" + saveAs("JU") + kExit +
                 "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("scope.txt").find("Apply To"), std::string::npos) << s.text("scope.txt");
  const std::string doc = s.dump("JU.IKD");
  EXPECT_NE(doc.find("valign='B'"), std::string::npos) << doc;
  EXPECT_NE(doc.find(" align='C'"), std::string::npos) << doc;
}

TEST(ParagraphDialogs, KerningAndHyphenation) {
  Session s;
  // Kerning on above 14 points; then Hyphenation switched over (Up checks, Down unchecks).
  auto r = s.run("idle 3\n" + menu('T', 'k') + "key Shift+Tab\nkey Del\nkey Del\ntype \"14\"\nkey Shift+Tab\nkey Up\nkey Enter\nidle 3\nkey Enter\nidle 3\n" +
                 menu('T', 'h') + "key Shift+Tab\nkey Up\nkey Enter\nidle 3\nkey Enter\nidle 3\n" + saveAs("KE") +
                 // Kerning off keeps the size; a cancelled scope still counts as a change (Exit asks).
                 menu('T', 'k') + "key Shift+Tab\nkey Shift+Tab\nkey Down\nkey Enter\nidle 3\nkey Enter\nidle 3\nkey F10\nidle 5\n" +
                 menu('T', 'k') + "key Enter\nidle 3\nkey Esc\nidle 3\n" + kExit + "textdump ask.txt\nkey Tab\nkey Enter\nexpect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("ask.txt").find("Save the changes?"), std::string::npos) << s.text("ask.txt");
  const std::string doc = s.dump("KE.IKD");
  EXPECT_NE(doc.find("kern-above=14"), std::string::npos) << doc;
  EXPECT_EQ(doc.find("kerning=1"), std::string::npos) << doc;
}

// Set Tabs on a 2-inch frame (a 160-pixel ruler centred at x 240..399, markers at y 194..199) holding
// stops at 0.5 and 1 inch: the decimal kind chosen by a click on its label, a click at pixel 100 adds
// 1800 'D'; the 0.5-inch stop
// dragged to pixel 110 lands on 1872; the 1-inch stop dragged off the ruler is gone; OK, this frame.
TEST(TabRuler, ClickDragRemoveAndTheSortedStops) {
  Session s;
  std::string unused;
  for (int n = 0; n < 14; ++n) unused += ",2881";
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,4319,4319\nstory 1 frames=1\n  paragraph \"Tabs\"\n  frame 1 tabs=720,1440" +
                          unused + "\n"), 0);
  const auto r = s.run("idle 3\nclick 83 35\nidle 2\nclick 150 150\nidle 3\n" + menu('T', 't') +
                           "click 300 248\nidle 2\nclick 340 196\nidle 2\ndrag 280 196 350 196\nidle 2\n"
                           "drag 320 196 320 300\nidle 2\nshot tabs.png\nkey Enter\nidle 3\nkey Enter\nidle 3\nkey F10\nidle 5\n" +
                           kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string want = "tabs=1800D,1872";
  for (int n = 0; n < 14; ++n) want += ",2881";
  EXPECT_NE(s.dump("DOC.IKD").find(want + "\n"), std::string::npos) << s.dump("DOC.IKD");
}

TEST(TabRuler, CancelKeepsTheStopsAndASeventeenthBeeps) {
  Session s;
  std::string full;
  for (int n = 1; n <= 16; ++n) full += (n > 1 ? "," : "") + std::to_string(144 * n);
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,4319,4319\nstory 1 frames=1\n  paragraph \"Tabs\"\n"
                                               "  frame 1 tabs=" + full + "\n"), 0);
  const auto r = s.run("idle 3\nclick 83 35\nidle 2\nclick 150 150\nidle 3\n" + menu('T', 't') +
                           "click 390 196\nidle 2\nbeeps 1\ndrag 248 196 248 300\nidle 2\nkey Esc\nidle 3\nkey F10\nidle 5\n" + kExit +
                           "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.dump("DOC.IKD").find("tabs=" + full + "\n"), std::string::npos) << s.dump("DOC.IKD");
}

// A story over two chained frames; the text tool opens the first frame with the cursor near its start.
void buildChainedStory(Session& s) {
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,4319,2159\n  frame 2 box=1440,2880,4319,5759\nstory 1 frames=1,2\n"
                      "  paragraph \"A cat and cats. Wildcat, cat! The CAT sat on a cat mat by the catalogue cat\"\n"), 0);
}

const std::string kOpenFirstFrame = "idle 3\nclick 83 35\nidle 2\nclick 70 150\nidle 3\n";

// Dialog 1402 from its search field: the search text, the replace text, then whole words (Up checks it)
// and match case, and the push button `button` Tabs after match case (4 Search, 5 Replace All).
std::string searchKeys(const char* search, const char* replace, bool whole, bool matchCase, int button, int clear = 0) {
  auto field = [clear](const std::string& text) {
    std::string keys;
    for (int n = 0; n < clear; ++n) keys += "key Del\n";
    return text.empty() ? keys : keys + "type \"" + text + "\"\n";
  };
  std::string keys = "key F7\nidle 3\n" + field(search) + "key Tab\n" + field(replace) + "key Tab\n";
  if (whole) keys += "key Up\n";
  keys += "key Tab\n";
  if (matchCase) keys += "key Up\n";
  for (int n = 0; n < button; ++n) keys += "key Tab\n";
  return keys + "key Enter\nidle 5\n";
}

TEST(SearchReplace, ReplaceAllThroughTheChainedStory) {
  struct Case {
    const char* what;
    const char* search;
    const char* replace;
    bool whole, matchCase;
    const char* text;
  } cases[] = {
      {"whole words, longer", "cat", "tiger", true, false,
       "A tiger and cats. Wildcat, tiger! The tiger sat on a tiger mat by the catalogue tiger"},
      {"match case, shorter", "cat", "ox", false, true, "A ox and oxs. Wildox, ox! The CAT sat on a ox mat by the oxalogue ox"},
      {"across the frame boundary", "cat! The", "end.", false, false,
       "A cat and cats. Wildcat, end. CAT sat on a cat mat by the catalogue cat"},
  };
  for (const Case& c : cases) {
    Session s;
    buildChainedStory(s);
    const auto r = s.run(kOpenFirstFrame + searchKeys(c.search, c.replace, c.whole, c.matchCase, 5) + "key F10\nidle 5\n" +
                             kExit + "expect-exit 0\n",
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.what << "\n" << r.err;
    const std::string doc = s.dump("DOC.IKD");
    EXPECT_NE(doc.find(std::string("paragraph \"") + c.text + "\"\n"), std::string::npos) << c.what << "\n" << doc;
  }
}

TEST(SearchReplace, NotFoundConfirmingAndTheRememberedTexts) {
  Session s;
  buildChainedStory(s);
  // No match: the beep and the message. Then the dialog shows the texts of the last run; Search with a
  // replacement asks at each match: Replace (the focus) the first, Stop at the second.
  const auto r = s.run(kOpenFirstFrame + searchKeys("dog", "", false, false, 4) + "textdump none.txt\nbeeps 1\nkey Enter\nidle 3\n" +
                           "key F7\nidle 3\ntextdump again.txt\nkey Esc\nidle 3\n" + searchKeys("cat", "cow", true, false, 4, 3) +
                           "textdump match.txt\nkey Enter\nidle 5\nkey Esc\nidle 5\nkey F10\nidle 5\n" + kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("none.txt").find("Search/Replace text not found!"), std::string::npos) << s.text("none.txt");
  EXPECT_NE(s.text("again.txt").find("[dog         ]"), std::string::npos) << s.text("again.txt");
  EXPECT_NE(s.text("match.txt").find("A cat and cats. Wildcat, cat!"), std::string::npos) << s.text("match.txt");
  EXPECT_NE(s.dump("DOC.IKD").find("paragraph \"A cow and cats. Wildcat, cat! The CAT"), std::string::npos)
      << s.dump("DOC.IKD");
}


// Three paragraphs in one frame; the text tool opens it with the cursor in the first. The default style
// table holds Body Text, Heading, Subheading and Caption.
void buildParagraphs(Session& s) {
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,4319,4319\nstory 1 frames=1\n  paragraph \"One line.\"\n"
                      "  paragraph \"Two line.\"\n  paragraph \"Three.\"\n"), 0);
}

std::string hexOf(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    static const char* const kDigits = "0123456789ABCDEF";
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

TEST(StyleSheetCommands, ChooseStyleMarksTheParagraphAndNoStyleRemovesIt) {
  Session s;
  buildParagraphs(s);
  auto r = s.run(kOpenFirstFrame + "key Shift+F9\nidle 3\nkey Down\nkey Down\nkey Enter\nidle 3\nkey F10\nidle 5\n" + kExit +
                     "expect-exit 0\n",
                 {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string doc = s.dump("DOC.IKD");
  EXPECT_NE(doc.find("  style-start at=0 style=1\n  style-end at=9 style=1\n"), std::string::npos) << doc;
  // No Style twice: the first removes the markers, the second finds none to remove.
  r = s.run(kOpenFirstFrame + "key Shift+F9\nidle 3\nkey Enter\nidle 3\nkey Shift+F9\nidle 3\nkey Enter\nidle 3\n" +
                "textdump none.txt\nkey Enter\nidle 3\nkey F10\nidle 5\n" + kExit + "expect-exit 0\n",
            {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("none.txt").find("No style is applied to these paragraphs."), std::string::npos) << s.text("none.txt");
  doc = s.dump("DOC.IKD");
  EXPECT_EQ(doc.find("style-start"), std::string::npos) << doc;
  // Without a frame open for typing there is nothing to style.
  r = s.run("idle 3\nkey Shift+F9\nidle 3\ntextdump refused.txt\nkey Enter\nidle 3\n" + kExit + "expect-exit 0\n", {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("refused.txt").find("Place the cursor in a text frame"), std::string::npos) << s.text("refused.txt");
}

TEST(StyleSheetCommands, CreateAskBeforeReplacingAndDelete) {
  Session s;
  buildParagraphs(s);
  std::string clear;
  for (int n = 0; n < 19; ++n) clear += "key Del\n";
  // A new style "quote"; then "caption", which exists: the question, Esc, and Esc out of the dialog;
  // then Delete Style on the second style of the list (Heading, after Body Text) with OK.
  const auto r = s.run(kOpenFirstFrame + menu('T', 'c') + clear + "type \"quote\"\nkey Enter\nidle 3\n" + menu('T', 'c') + clear +
                           "type \"caption\"\nkey Enter\nidle 3\ntextdump ask.txt\nkey Esc\nidle 3\nkey Esc\nidle 3\n" + menu('T', 'd') +
                           "key Down\nkey Enter\nidle 3\ntextdump delete.txt\nkey Shift+Tab\nkey Enter\nidle 3\nkey F10\nidle 5\n" + kExit +
                           "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("ask.txt").find("Style 'caption' already in use, replace?"), std::string::npos) << s.text("ask.txt");
  EXPECT_NE(s.text("delete.txt").find("OK to delete style 'Heading'?"), std::string::npos) << s.text("delete.txt");
  const std::string doc = s.dump("DOC.IKD");
  const std::size_t table = doc.find("style-table hex=");
  ASSERT_NE(table, std::string::npos) << doc;
  const std::string hex = doc.substr(table, doc.find('\n', table) - table);
  EXPECT_NE(hex.find(hexOf("quote")), std::string::npos);
  EXPECT_EQ(hex.find(hexOf("Heading")), std::string::npos);
  EXPECT_LT(hex.find(hexOf("Body Text")), hex.find(hexOf("quote"))) << "name order regardless of case";
  EXPECT_LT(hex.find(hexOf("quote")), hex.find(hexOf("Subheading")));
  EXPECT_NE(hex.find(hexOf("Caption")), std::string::npos);
}


// Choose Font on the whole story (Edit, Select Entire Story): Tab to the typeface list, the second
// typeface, Tab to the sizes, two sizes down from 12, OK. The runs carry the choice and the composed
// lines are 14 points high.
TEST(ChooseFont, AppliedToTheWholeStoryTheLinesFollowTheSize) {
  Session s;
  buildParagraphs(s);
  const auto r = s.run(kOpenFirstFrame + menu('E', 'e') + "key Shift+F8\nidle 3\ntextdump font.txt\nkey Tab\nkey Tab\nkey Down\nkey Tab\n" +
                           "key Down\nkey Down\nkey Enter\nidle 3\nkey F10\nidle 5\n" + kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string screen = s.text("font.txt");
  for (const char* label : {"Choose Font", "Normal", "Superscript", "Sans", "Serif"})
    EXPECT_NE(screen.find(label), std::string::npos) << label << "\n" << screen;
  const std::string doc = s.dump("DOC.IKD");
  EXPECT_NE(doc.find("  run at=0 font=24 size=14\n"), std::string::npos) << doc;
  EXPECT_NE(doc.find("top=352 height=280"), std::string::npos) << doc;

  // Printed through IK.PRT to PostScript, Ghostscript sets every character in the chosen face and size.
  ASSERT_EQ(s.print("POSTSCRP.PRD", "OUT.PS"), 0);
  const hosttest::Result text = s.ghostscriptText("OUT.PS", {"-dTextFormat=0"});
  ASSERT_EQ(text.code, 0) << text.err;
  int spans = 0, chosen = 0;
  for (std::size_t at = text.out.find("<span "); at != std::string::npos; at = text.out.find("<span ", at + 1)) {
    ++spans;
    const std::string tag = text.out.substr(at, text.out.find('>', at) - at);
    if (tag.find("font=\"NimbusRoman-Regular\" size=\"14.0000\"") != std::string::npos) ++chosen;
  }
  EXPECT_EQ(spans, 3) << text.out;
  EXPECT_EQ(chosen, spans) << text.out;

  // Through the laser driver to PCL, read back by the project's decoder: three lines of resident-font
  // text, 14 points (58 dots at 300 per inch) apart.
  ASSERT_EQ(s.print("HPLASPCL.PRD", "OUT.PRN"), 0);
  const pcltest::DecodeResult pcl = pcltest::decodePcl(hosttest::readFile(s.work.path / "OUT.PRN"));
  ASSERT_FALSE(pcl.text.empty());
  std::vector<int> baselines;
  for (const pcltest::PrintedChar& c : pcl.text[0])
    if (baselines.empty() || baselines.back() != c.y) baselines.push_back(c.y);
  ASSERT_EQ(baselines.size(), 3u) << pcl.text[0].size();
  EXPECT_NEAR(baselines[1] - baselines[0], 58, 1);
  EXPECT_NEAR(baselines[2] - baselines[1], 58, 1);
}


// The driver's typefaces allow no small capitals: Tab from Monospaced skips that box to Subscript, which
// Up checks (Normal goes); OK gives the whole story the subscript style.
TEST(ChooseFont, TabSkipsTheGreyedBoxAndTheStyleIsApplied) {
  Session s;
  buildParagraphs(s);
  std::string tabs;
  for (int n = 0; n < 9; ++n) tabs += "key Tab\n";  // Cancel, typefaces, sizes, Normal .. Monospaced, Subscript
  const auto r = s.run(kOpenFirstFrame + menu('E', 'e') + "key Shift+F8\nidle 3\n" + tabs + "key Up\nkey Enter\nidle 3\nkey F10\nidle 5\n" +
                           kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string doc = s.dump("DOC.IKD");
  EXPECT_NE(doc.find("  run at=0 flags=16 font=8\n"), std::string::npos) << doc;
}


// With a header or a page number selected (not editing), Choose Font sets that object's font. A header:
// Headers and Footers gives the left header a text, Insert Header or Footer places it, a click selects it,
// and two sizes down from 12 go into its entry. A page number takes a size down from 12 but refuses the
// largest size, its text (two 19-character affixes) then being wider than the page: 2403, the old size stays.
TEST(ChooseFont, TheSelectedHeaderOrPageNumberTakesTheFont) {
  const std::string sizes = "key Shift+F8\nidle 3\nkey Tab\nkey Tab\nkey Tab\n";
  {
    Session s;
    hosttest::writeFile(s.work.path / "doc.txt", "page\n  frame 1 box=1440,1440,10799,14399\nstory 1 frames=1\n  paragraph \"Text.\"\n");
    ASSERT_EQ(s.ikdoc({"build", "doc.txt", "DOC.IKD"}), 0);
    const auto r = s.run("idle 3\n" + menu('P', 'h') + "type \"Report\"\nkey Enter\nidle 3\n" + menu('P', 'e') +
                             "key Enter\nidle 3\nclick 70 112\nidle 2\n" + sizes + "key Down\nkey Down\nkey Enter\nidle 3\n" +
                             "key F10\nidle 5\n" + kExit + "expect-exit 0\n",
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string doc = s.dump("DOC.IKD");
    EXPECT_NE(doc.find("header-field left font=8 size=14 text=\"Report\""), std::string::npos) << doc;
  }
  struct Case {
    const char* what;
    const char* keys;     // in the size list
    const char* message;  // on the screen after OK, "" none
    const char* size;     // in the dump's document line, "" the default 12
  } cases[] = {
      {"one size down", "key Down\n", "", "number-size=13"},
      {"the largest size", "key End\n", "wider than the page", ""},
  };
  for (const Case& c : cases) {
    Session s;
    hosttest::writeFile(s.work.path / "doc.txt",
                        "document number-prefix=\"Page number of this\" number-suffix=\"report, 1st edition\"\n"
                        "page\n  page-number box=1440,2880,5759,3599\n");
    ASSERT_EQ(s.ikdoc({"build", "doc.txt", "DOC.IKD"}), 0);
    const auto r = s.run("idle 3\nclick 100 240\nidle 2\n" + sizes + c.keys + "key Enter\nidle 3\ntextdump after.txt\n" +
                             (*c.message ? "key Enter\nidle 3\n" : "") + "key F10\nidle 5\n" + kExit + "expect-exit 0\n",
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.what << "\n" << r.err;
    const std::string screen = s.text("after.txt");
    EXPECT_EQ(screen.find("wider than the page") != std::string::npos, *c.message != 0) << c.what << "\n" << screen;
    const std::string doc = s.dump("DOC.IKD");
    if (*c.size) {
      EXPECT_NE(doc.find(c.size), std::string::npos) << c.what << "\n" << doc;
    } else {
      EXPECT_EQ(doc.find("number-size="), std::string::npos) << c.what << "\n" << doc;
    }
  }
}

// Choose Font outside a frame sets the look of new text only with nothing (or a text frame) selected: a
// Ctrl+click with the text tool on an empty spot opens it, and the frame drawn next types in the size
// chosen; with a rectangle selected the choice changes nothing.
TEST(ChooseFont, NewTextTakesTheChoiceUnlessAnotherObjectIsSelected) {
  const std::string size14 = "idle 3\ntextdump font.txt\nkey Tab\nkey Tab\nkey Tab\nkey Down\nkey Down\nkey Enter\nidle 3\n";
  struct Case {
    const char* what;
    std::string open;
    bool taken;
  } cases[] = {
      {"Ctrl+click with the text tool", "click 82 35\nidle 2\nhold Ctrl\nclick 400 420\nidle 2\nrelease Ctrl\n", true},
      {"a rectangle selected", "click 100 170\nidle 2\nkey Shift+F8\n", false},
  };
  for (const Case& c : cases) {
    Session s;
    hosttest::writeFile(s.work.path / "doc.txt", "page\n  rectangle box=1440,1440,4320,2880\n");
    ASSERT_EQ(s.ikdoc({"build", "doc.txt", "DOC.IKD"}), 0);
    const auto r = s.run("idle 3\n" + c.open + size14 + "click 116 35\nidle 2\ndrag 100 300 300 400\nidle 3\ntype \"x\"\nidle 5\n" +
                             "key F10\nidle 5\n" + kExit + "expect-exit 0\n",
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.what << "\n" << r.err;
    EXPECT_NE(s.text("font.txt").find("Choose Font"), std::string::npos) << c.what << "\n" << s.text("font.txt");
    const std::string doc = s.dump("DOC.IKD");
    ASSERT_NE(doc.find("paragraph \"x\""), std::string::npos) << c.what << "\n" << doc;
    EXPECT_EQ(doc.find("size=14") != std::string::npos, c.taken) << c.what << "\n" << doc;
  }
}

// The lists' scroll bars are drawn whole (arrows and track, screen x 409..424 for the sizes), and the size
// list's thumb follows its current size as the down arrow steps it (one size for each tick the button
// is held on the arrow).
TEST(ChooseFont, TheSizeListsScrollBarIsDrawnAndItsThumbFollows) {
  Session s;
  std::string clicks;
  for (int n = 0; n < 12; ++n) clicks += "click 416 343\nidle 2\n";
  const auto r = s.run("idle 3\nkey Shift+F8\nidle 5\nmove 600 440\nidle 2\nshot open.png\n" + clicks +
                       "move 600 440\nidle 2\nshot moved.png\nkey Esc\nidle 3\n" + kExit + "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const lyt::Screen open = lyt::readScreen(s.work.path / "open.png"), moved = lyt::readScreen(s.work.path / "moved.png");
  ASSERT_EQ(open.width, 640);
  EXPECT_LT(open.countIn(0xFFFFFF, 410, 230, 423, 320), 14 * 91 / 10) << "the track is drawn";
  constexpr unsigned kThumb = 0x5555FF;
  EXPECT_EQ(open.countIn(kThumb, 412, 196, 420, 205), 90) << "the thumb at the top";
  EXPECT_LT(moved.countIn(kThumb, 412, 196, 420, 205), 60) << "the thumb has left the top";
}

// A frame 6.5 inches wide has a 520-pixel ruler, longer than the band: the stop at 9000 twips (pixel 500)
// lies beyond the visible part until four presses on the right arrow scroll it into view; then it can be
// dragged off.
TEST(TabRuler, AWideRulerScrollsTheStopIntoView) {
  Session s;
  std::string unused;
  for (int n = 0; n < 15; ++n) unused += ",9361";
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,10799,4319\nstory 1 frames=1\n  paragraph \"Tabs\"\n"
                                               "  frame 1 tabs=9000" + unused + "\n"), 0);
  std::string arrows;
  for (int n = 0; n < 4; ++n) arrows += "click 528 166\nidle 2\n";
  const auto r = s.run("idle 3\nclick 83 35\nidle 2\nclick 150 150\nidle 3\n" + menu('T', 't') + arrows +
                           "drag 524 196 524 300\nidle 2\nkey Enter\nidle 3\nkey Enter\nidle 3\nkey F10\nidle 5\n" + kExit +
                           "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.dump("DOC.IKD").find("tabs=9361" + unused + "\n"), std::string::npos) << s.dump("DOC.IKD");
}

}  // namespace
