// The editor's dialogs and message boxes under the machine host, as a user sees them: lists open on the
// current choice, long messages are shown whole, the status line after a command, and the layouts of the
// Justify Text, Rotate and New Document dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/editor_shell/lyt_session.h"

namespace {

using lyt::Session;

constexpr unsigned kWhite = 0xFFFFFF;
constexpr std::size_t kIniDocumentFolderAt = 236;  // IK.INI's document folder, 64 bytes

std::vector<std::string> rows(const std::string& dump) {
  std::vector<std::string> out{""};  // rows count from 1
  std::istringstream in(dump);
  for (std::string row; std::getline(in, row);) out.push_back(row);
  return out;
}

// The screen row (from 1) whose cells from `column` (from 1) begin with `text`; 0 when none does.
int rowOf(const std::vector<std::string>& screen, const std::string& text, std::size_t column) {
  for (std::size_t r = 1; r < screen.size(); ++r)
    if (screen[r].size() >= column - 1 + text.size() && screen[r].compare(column - 1, text.size(), text) == 0)
      return static_cast<int>(r);
  return 0;
}

// A list row is shown highlighted when its cells are mostly not paper.
bool highlighted(const lyt::Screen& shot, int row, int column, int width) {
  const int x = (column - 1) * 8, y = (row - 1) * 16;
  return shot.countIn(kWhite, x, y, x + 8 * width - 1, y + 15) < 8 * width * 16 / 4;
}

// Rows `first` .. `last` of a list: exactly `chosen` is highlighted.
void expectOnlyChosen(const lyt::Screen& shot, int first, int last, int chosen, int column, int width,
                      const char* list) {
  ASSERT_GE(chosen, first) << list;
  for (int row = first; row <= last; ++row)
    EXPECT_EQ(highlighted(shot, row, column, width), row == chosen) << list << ", row " << row;
}

const std::string kTextToolInFrame = "click 82 35\nidle 2\nclick 160 160\nidle 3\n";

TEST(LytDialogs, ListDialogsOpenOnTheCurrentChoice) {
  Session s;
  ASSERT_EQ(s.build("document driver=\"POSTSCRP.PRD\"\npage\n  frame 1 box=1440,1440,6000,6000\nstory 1 frames=1\n"
                    "  paragraph \"Some words in the frame.\"\n  run at=0 font=2500 size=24\n"),
            0);
  const auto r = s.run("idle 3\n" + lyt::menu('F', 'h') + "idle 5\nshot printer.png\ntextdump printer.txt\nkey Esc\nidle 3\n" +
                           kTextToolInFrame + "key Shift+F8\nidle 10\nshot font.png\ntextdump font.txt\nkey Enter\nidle 10\n" +
                           "textdump after.txt\n" + lyt::kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;

  // Choose Printer: the document's printer, its mode and resolution (lists from row 13).
  const auto printer = rows(s.text("printer.txt"));
  const lyt::Screen printerShot = lyt::readScreen(s.work.path / "printer.png");
  ASSERT_GT(printerShot.width, 0);
  expectOnlyChosen(printerShot, 13, 19, rowOf(printer, "POSTSCRP", 13), 13, 8, "printers");
  expectOnlyChosen(printerShot, 13, 14, rowOf(printer, "Standard", 28), 28, 20, "modes");
  expectOnlyChosen(printerShot, 13, 14, rowOf(printer, "300 dpi", 55), 55, 11, "resolutions");

  // Choose Font: the typeface and size of the text at the cursor, the size list scrolled to it.
  const auto font = rows(s.text("font.txt"));
  const lyt::Screen fontShot = lyt::readScreen(s.work.path / "font.png");
  expectOnlyChosen(fontShot, 13, 21, rowOf(font, "Serif", 13), 13, 28, "typefaces");
  expectOnlyChosen(fontShot, 13, 21, rowOf(font, "24", 48), 47, 4, "sizes");

  // Back in the frame, the status line is the text tool's again, not the menu item's help.
  const auto after = rows(s.text("after.txt"));
  EXPECT_NE(after[30].find("Text: click in a text frame"), std::string::npos) << after[30];
}

// A message longer than one line of the box goes on below, with its question; Left and Right move
// between the buttons. The Page menu's help lines read as they should.
TEST(LytDialogs, LongMessagesAreShownWholeAndTheirButtonsTakeTheArrows) {
  Session s;
  ASSERT_EQ(s.build("document\npage\n  frame 1 box=1440,1440,6000,6000\nstory 1 frames=1\n  paragraph \"Words.\"\n"), 0);
  const auto r = s.run("idle 5\nclick 160 160\nidle 3\nkey Del\nidle 3\ntextdump warning.txt\nkey Left\nkey Enter\nidle 5\n" +
                           std::string("alt\nkey P\nidle 5\nkey Up\nidle 3\ntextdump page.txt\nkey Esc\nidle 3\n") +
                           "key F10\nidle 5\n" + lyt::kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto warning = rows(s.text("warning.txt"));
  EXPECT_NE(warning[12].find("This is the story's only frame: its text will be lost."), std::string::npos) << warning[12];
  EXPECT_NE(warning[13].find("Delete it?"), std::string::npos) << warning[13];
  EXPECT_NE(warning[15].find("< OK > < Cancel >"), std::string::npos) << warning[15];
  // Left took the focus to OK, so Enter deleted the frame.
  EXPECT_EQ(s.pageObjects(), "");
  EXPECT_NE(rows(s.text("page.txt"))[30].find("Insert a Header or Footer in the page."), std::string::npos);
}

// Justify Text: the alignment pictures are drawn (not filled black) with their labels apart; Rotate shows
// the letter F turned by each choice, not toolbox pictures.
TEST(LytDialogs, ChoicePicturesAndTheirLabels) {
  Session s;
  ASSERT_EQ(s.build("document\npage\n  frame 1 box=1440,1440,6000,6000\n  rectangle box=7200,1440,9000,2880\n"
                    "story 1 frames=1\n  paragraph \"Words.\"\n"),
            0);
  const auto r = s.run("idle 3\n" + kTextToolInFrame + lyt::menu('T', 'j') + "shot justify.png\ntextdump justify.txt\n" +
                           "key Esc\nidle 5\nclick 50 35\nidle 3\nclick 430 190\nidle 3\n" + lyt::menu('O', 'r') +
                           "shot rotate.png\nkey Esc\nidle 5\n" + lyt::kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto justify = rows(s.text("justify.txt"));
  int labels = 0;
  std::size_t column = std::string::npos;
  for (std::size_t row = 1; row < justify.size() && labels == 0; ++row) {
    column = justify[row].find("Left   Right  Center Full");
    if (column != std::string::npos) labels = static_cast<int>(row);
  }
  ASSERT_NE(labels, 0) << s.text("justify.txt");
  EXPECT_NE(justify[labels + 4].find("Top    Bottom Center"), std::string::npos) << justify[labels + 4];
  // The pictures stand in the two cell rows above their labels, seven cells apart; Left is chosen and
  // shown inverted, the others show their picture on paper.
  const lyt::Screen shot = lyt::readScreen(s.work.path / "justify.png");
  for (int k = 1; k < 4; ++k) {
    const int x = static_cast<int>(column) * 8 + 56 * k, y = (labels - 3) * 16;
    const int paper = shot.countIn(kWhite, x, y, x + 31, y + 31);
    EXPECT_GT(paper, 32 * 32 / 4) << "picture " << k;
    EXPECT_LT(paper, 32 * 32) << "picture " << k;
  }

  // Rotate: the choices 90, 180 and 270 (0 is chosen and inverted) at their cells of the dialog at row 6,
  // column 20; each is the one before it turned a quarter clockwise.
  const lyt::Screen rotate = lyt::readScreen(s.work.path / "rotate.png");
  const int y = (6 + 4 - 1) * 16;
  const int xs[] = {(20 + 10 - 1) * 8, (20 + 18 - 1) * 8, (20 + 26 - 1) * 8};
  for (int k = 1; k < 3; ++k) {
    int differ = 0;
    for (int row = 0; row < 32; ++row)
      for (int c = 0; c < 32; ++c) differ += rotate.pixel(xs[k] + c, y + row) != rotate.pixel(xs[k - 1] + row, y + 31 - c);
    EXPECT_EQ(differ, 0) << "choice " << k + 1;
  }
}

// Justify Text from the keyboard: Left and Right step the horizontal alignment round its choices.
TEST(LytDialogs, JustifyTextTakesLeftAndRight) {
  Session s;
  ASSERT_EQ(s.build("document\npage\n  frame 1 box=1440,1440,6000,6000\nstory 1 frames=1\n  paragraph \"Words.\"\n"), 0);
  const std::string justify = lyt::menu('T', 'j');
  const auto r = s.run("idle 3\n" + kTextToolInFrame + justify + "key Right\nkey Right\nkey Enter\nidle 3\nkey Enter\nidle 5\n" +
                           lyt::kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.dump().find("align='C'"), std::string::npos) << s.dump();
  // Left past Left wraps round to Full.
  ASSERT_EQ(s.run("idle 3\n" + kTextToolInFrame + justify + "key Left\nkey Left\nkey Left\nkey Enter\nidle 3\nkey Enter\n" +
                      "idle 5\n" + lyt::kSaveAndExit,
                  {"DOC.IKD"})
                .code,
            0);
  EXPECT_NE(s.dump().find("align='F'"), std::string::npos) << s.dump();
}

// Print to File: the selector lists the document's folder and waits with the arrow pointer, not the
// hourglass of writing the stories before it.
TEST(LytDialogs, PrintToFileWaitsWithTheArrowInTheDocumentsFolder) {
  Session s;
  ASSERT_EQ(s.build("document\npage\n  frame 1 box=1440,1440,6000,6000\nstory 1 frames=1\n  paragraph \"Words.\"\n"), 0);
  const int x = 232, y = 224;  // an empty place of the selector
  const auto r = s.run("idle 3\nkey Shift+F5\nidle 3\nkey Enter\nidle 5\nmove " + std::to_string(x) + " " +
                           std::to_string(y) + "\nidle 3\nshot selector.png\ntextdump selector.txt\nkey Esc\nidle 5\n" +
                           lyt::kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("selector.txt").find("Files in: C:\\"), std::string::npos) << s.text("selector.txt");
  // The arrow begins with its tip, one dot; the hourglass with its top bar, a row of them.
  const lyt::Screen shot = lyt::readScreen(s.work.path / "selector.png");
  const int pointerTop = 2 * 16 - shot.countIn(shot.pixel(x - 12, y - 12), x, y, x + 15, y + 1);
  EXPECT_LT(pointerTop, 4);
}

// The file dialogs of a document on another drive start in its folder there, though D:\WORK holds a
// folder WORK of its own: Save As from the document's own folder, Save As of an untitled document and
// Print to File from the document folder of IK.INI (D:\WORK\ here).
TEST(LytDialogs, FileDialogsStartInTheFolderOnItsOwnDrive) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string keys;
  } cases[] = {
      {"Save As", {"D:\\WORK\\DOC.IKD"}, lyt::menu('F', 'a')},
      {"Save As, untitled", {}, lyt::menu('F', 'a')},
      {"Print to File", {"D:\\WORK\\DOC.IKD"}, "key Shift+F5\nidle 3\nkey Enter\nidle 5\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    const std::filesystem::path work = s.work.path / "d" / "WORK";
    std::filesystem::create_directories(work / "WORK");
    ASSERT_EQ(s.build("document\npage\n  frame 1 box=1440,1440,6000,6000\nstory 1 frames=1\n  paragraph \"Words.\"\n",
                      "d/WORK/DOC.IKD"),
              0);
    std::string ini = hosttest::readFile(s.program / "IK.INI");
    ini.replace(kIniDocumentFolderAt, 64, std::string("D:\\WORK\\").append(56, '\0'));
    hosttest::writeFile(s.program / "IK.INI", ini);
    s.hostOptions = {"--drive", "D=" + (s.work.path / "d").string()};
    const auto r = s.run("idle 3\n" + c.keys + "textdump selector.txt\nkey Esc\nidle 5\n" + lyt::kExit + "expect-exit 0\n",
                         c.arguments);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string screen = s.text("selector.txt");
    const std::size_t at = screen.find("Files in: ");
    ASSERT_NE(at, std::string::npos) << screen;
    const std::string shown = screen.substr(at + 10, screen.find('\n', at) - at - 10);
    EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), "D:\\WORK");
  }
}

// Help: a topic opened from the end of the list shows its scroll-bar thumb at the top, where the topic
// starts, and no thumb is left where the list had it.
TEST(LytDialogs, AHelpTopicShowsItsThumbAtItsStart) {
  Session s;
  const auto r = s.run("idle 3\nkey F1\nidle 10\nkey End\nidle 3\nkey Enter\nidle 5\nshot topic.png\nkey Esc\nidle 5\n" +
                       lyt::kExit + "expect-exit 0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // The thumb is the only solid run of its colour down the bar's middle (x 563); the track is a dither.
  const lyt::Screen shot = lyt::readScreen(s.work.path / "topic.png");
  ASSERT_GT(shot.width, 0);
  const unsigned thumb = 0x5555FF;
  std::vector<int> runs;
  for (int y = 0, run = 0; y < shot.height; ++y) {
    run = shot.pixel(563, y) == thumb ? run + 1 : 0;
    if (run == 8) runs.push_back(y);
  }
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_LT(runs[0], 200) << "the thumb stands low in the bar";
}

}  // namespace
