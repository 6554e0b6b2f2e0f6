// The menu engine on a bar of three menus: the bar stage and the pull-down by keys, hot letters and the
// mouse, the presses it queues for the main loop, check marks and help lines, the screen put back, and
// the status line, page indicator and document name.
#include "tests/support/ui_machine.h"
#include "foundation/input/regions.h"
#include "foundation/menus/menu_engine.h"

namespace {

const char* const kTitles[] = {"File", "Edit", "Help"};
constexpr const char* kLetters = "FEH";
constexpr std::uint16_t kAltCodes[] = {0x2100, 0x1200, 0x2300};

const std::uint16_t kRows[] = {0, 1, 3};
const char* const kTexts[] = {"New", "Open", "Exit"};
const char* const kHelp[] = {"Starts a new file.", "Opens a file.", "Ends the program."};
int doNothing() { return 0; }
const MenuHandler kHandlers[] = {&doNothing, &doNothing, &doNothing};

class MenuTest : public UiMachineTest {
 protected:
  void SetUp() override {
    UiMachineTest::SetUp();
    resetMenuEngine();
    titles_ = createRegionList(3);
    setMenuRecord(&menu_, 16, 4, 3, kRows, "NOx", kTexts, kHelp, kHandlers, flags_);
    drawMenuBar(kTitles, titles_, 3, kLetters);
  }
  void TearDown() override {
    freeRegionList(titles_);
    resetMenuEngine();
    setPageIndicatorSource(nullptr);
    UiMachineTest::TearDown();
  }
  int track(int n, int how) { return trackMenu(n, &menu_, titles_, kLetters, kAltCodes, how, 1); }
  // The title whose region holds the next queued press; 0 when none waits.
  int queuedTitle() {
    EventRecord event;
    if (!getEvent(&event) || event.type != kEventButtonDown) return 0;
    return hitRegion(titles_, packPoint(event.y, event.x));
  }
  // The screen but its bottom cell row, where the help lines stay.
  std::vector<std::uint8_t> aboveStatusLine() const {
    std::vector<std::uint8_t> all = screen();
    all.resize(static_cast<std::size_t>(host::kMaxScreenWidth) * (480 - 16));
    return all;
  }
  Handle titles_ = kNoHandle;
  MenuRecord menu_;
  std::uint8_t flags_[3] = {0, 1, 0};
};

const std::string kTitleFile = "40 4", kTitleEdit = "90 4";
// Items of the File menu pulled down: rows 2, 3 and 5 of the screen.
const std::string kItemNew = cellPoint(2, 8), kItemExit = cellPoint(5, 8), kBelowMenu = cellPoint(20, 40);

TEST_F(MenuTest, BarDrawsTitlesWithRegionsOnce) {
  EXPECT_EQ(shadow(1, 5, 16), "File  Edit  Help");
  EXPECT_EQ(hitRegion(titles_, packPoint(4, 24)), 1) << "one cell of margin before a title";
  EXPECT_EQ(hitRegion(titles_, packPoint(4, 119)), 2);
  EXPECT_EQ(hitRegion(titles_, packPoint(4, 168)), 0);
  drawMenuBar(kTitles, titles_, 3, kLetters);
  void* locked = globalLock(titles_);
  EXPECT_EQ(*static_cast<std::uint16_t*>(locked), 3) << "a redraw adds no regions";
  globalUnlock(titles_);
}

TEST_F(MenuTest, KeyboardBarStageAndPullDown) {
  struct Case {
    const char* name;
    int menu;
    std::string keys;
    int result;
    int queuedTitle;
    int beeps;
  };
  const Case cases[] = {
      {"Enter, Down, Enter chooses the second item", 1, "key Enter\nkey Down\nkey Enter", 2, 0, 0},
      {"Down pulls the menu down too; Up wraps to the last item", 1, "key Down\nkey Up\nkey Enter", 3, 0, 0},
      {"Right at the last menu moves to the first", 3, "key Right", 256 + 1, 0, 0},
      {"Left at the first menu moves to the last", 1, "key Left", 256 + 3, 0, 0},
      {"Esc in the bar", 2, "key Esc", 27, 0, 0},
      {"a title letter queues a press on that title", 1, "type \"e\"", 27, 2, 0},
      {"a title letter with Shift held opens it as well", 1, "key Shift+E", 27, 2, 0},
      {"an Alt key of a menu queues a press on its title", 1, "key Alt+H", 27, 3, 0},
      {"an unknown letter in the bar beeps", 1, "type \"z\"\nkey Esc", 27, 0, 1},
      {"a hot letter in the pull-down chooses its item", 1, "key Enter\ntype \"o\"", 2, 0, 0},
      {"a hot letter with Shift held is ignored in the pull-down", 1, "key Enter\nkey Shift+N\nkey Esc", 27, 0, 0},
      {"an unknown letter in the pull-down beeps", 1, "key Enter\ntype \"q\"\nkey Enter", 1, 0, 1},
      {"Right in the pull-down at the last menu queues the first title", 3, "key Enter\nkey Right", 27, 1, 0},
      {"Alt pressed again in the bar closes it", 1, "type \"z\"\nalt", 27, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t beeps = bios::beepCount();
    script(c.keys);
    EXPECT_EQ(track(c.menu, kTrackByKeyboard), c.result);
    EXPECT_EQ(queuedTitle(), c.queuedTitle);
    EXPECT_EQ(bios::beepCount() - beeps, static_cast<std::uint32_t>(c.beeps));
    clearEventQueue();
  }
}

TEST_F(MenuTest, MousePressDragAndRelease) {
  struct Case {
    const char* name;
    std::string steps;
    int result;
    int queuedTitle;
  };
  const Case cases[] = {
      {"press on the title, drag to an item, release", "move " + kTitleFile + "\ndown\nmove " + kItemExit + "\nup", 3, 0},
      {"release on the title keeps the menu open with the first item", "move " + kTitleFile + "\ndown\nup\nkey Enter", 1,
       0},
      {"a press on another title is put back", "click " + kTitleEdit, 27, 2},
      {"a release outside the menu cancels", "move " + kItemNew + "\ndown\nmove " + kBelowMenu + "\nup", 27, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> before = aboveStatusLine();
    script(c.steps + "\nup");
    EXPECT_EQ(track(1, kTrackByMouse), c.result);
    EXPECT_EQ(queuedTitle(), c.queuedTitle);
    flushInput(1);
    EXPECT_TRUE(aboveStatusLine() == before) << "the title and the screen under the pull-down come back";
  }
}

TEST_F(MenuTest, CheckMarksHelpLinesAndTheScreenUnderThePullDown) {
  // The check mark is character 7 one column left of the item, shown as a bullet.
  script("key Enter\nexpect-text 3 \"\u2022Open\"\nexpect-text 30 \"Starts a new file.\"\nkey Down\n"
         "expect-text 30 \"Opens a file.\"\nkey Esc");
  EXPECT_EQ(track(1, kTrackByKeyboard), 27);
  expectScriptDone();
  EXPECT_EQ(shadow(30, 1, 69).find("Press first letter in menu or use DIRECTIONAL keys"), std::string::npos)
      << "the pull-down's help line replaced the bar prompt";
}

bool pageThree(PageIndicator* out) {
  *out = {3, 1, 1.0f};
  return true;
}
bool showPageView(PageIndicator* out) {
  *out = {3, 1, 0.5f};
  return true;
}
bool beforeFirstPage(PageIndicator* out) {
  *out = {1, -1, 1.0f};
  return true;
}

TEST_F(MenuTest, StatusLinePageIndicatorAndDocumentName) {
  showStatusLine(std::string(80, 'x').c_str());
  EXPECT_EQ(shadow(30, 1, 70), std::string(69, 'x') + " ") << "cut at 69 characters";
  showStatusLine("Ready.");
  EXPECT_EQ(shadow(30, 1, 69), "Ready." + std::string(63, ' '));

  setPageIndicatorSource(&pageThree);
  drawPageIndicator();
  EXPECT_EQ(shadow(30, 70, 8), " Page  3");
  setPageIndicatorSource(&showPageView);
  drawPageIndicator();
  EXPECT_EQ(shadow(30, 70, 8), "        ") << "blank in the Show Page display";
  host::machine()->shadowText[29][70] = 'Q';
  setPageIndicatorSource(&beforeFirstPage);
  drawPageIndicator();
  EXPECT_EQ(host::machine()->shadowText[29][70], 'Q') << "a negative page number draws nothing";

  showDocumentName("LETTER.IKD");
  EXPECT_EQ(shadow(1, 66, 12), "LETTER.IKD  ");
  showDocumentName("ANNUALRPT.IKD");
  EXPECT_EQ(shadow(1, 66, 13), "ANNUALRPT.IK ") << "cut at 12 characters, within the bar";
}

}  // namespace
