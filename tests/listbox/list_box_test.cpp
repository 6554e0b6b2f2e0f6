// List boxes run by keys, letters, the mouse and the scroll bar, and the list dialog's answer, on the test
// dialog compiled from data/.
#include <cstring>

#include "tests/support/ui_machine.h"
#include "foundation/input/regions.h"
#include "foundation/listbox/list_box.h"
#include "foundation/resources/resource_file.h"
#include "foundation/scrollbars/scroll_bar.h"

namespace {

constexpr int kWidth = 10;

Handle makeItems(const std::vector<std::string>& names, int width = kWidth) {
  const Handle block = globalAlloc(0, static_cast<std::uint32_t>(std::max<std::size_t>(names.size(), 1) * width));
  auto* bytes = static_cast<char*>(globalLock(block));
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string item = names[i];
    item.resize(static_cast<std::size_t>(width), ' ');
    std::memcpy(bytes + i * width, item.data(), static_cast<std::size_t>(width));
  }
  globalUnlock(block);
  return block;
}

const std::vector<std::string> kFruit = {"Apple", "Banana", "Cherry", "Date", "Fig", "Grape", "Kiwi", "Lemon",
                                         "Orange", "Peach"};

class ListBoxTest : public UiMachineTest {
 protected:
  void TearDown() override {
    if (box_.rowRegions) freeRegionList(box_.rowRegions);
    if (box_.scrollBarRegions) freeRegionList(box_.scrollBarRegions);
    if (items_) globalFree(items_);
    UiMachineTest::TearDown();
  }
  // A list at row 5, column 10, its bar just right of it, set up.
  void setUp(const std::vector<std::string>& names, int rows) {
    if (items_) globalFree(items_);
    if (box_.rowRegions) freeRegionList(box_.rowRegions);
    if (box_.scrollBarRegions) freeRegionList(box_.scrollBarRegions);
    items_ = makeItems(names);
    count_ = static_cast<int>(names.size());
    box_ = {5, 10, kWidth, rows};
    box_.scrollBarRegions = createRegionList(kScrollBarSlots);
    clearScrollBarParts();
    const int x = (box_.leftColumn + kWidth) * 8 + 1;
    drawScrollBar(x, (box_.topRow - 2) * 16, x, (box_.topRow - 2) * 16 + (rows + 2) * 16 - 1, 0);
    registerScrollBarParts(box_.scrollBarRegions);
    ASSERT_EQ(runListBox(items_, count_, &box_), 0);
  }
  std::string row(int n) { return shadow(box_.topRow + n - 1, box_.leftColumn, kWidth); }
  ListBox box_;
  Handle items_ = kNoHandle;
  int count_ = 0;
};

TEST_F(ListBoxTest, KeysAndLettersMoveTheCurrentItem) {
  struct Case {
    const char* name;
    std::vector<std::string> items;
    int rows;
    std::string keys;
    int current, first;
    const char* lastRow;
  };
  const std::vector<std::string> four = {"One", "Two", "Three", "Four"};
  const std::vector<std::string> spaced = {"Apple", " Mango", "Zucchini"};
  const Case cases[] = {
      {"End with 4 items in 5 rows", four, 5, "key End", 4, 1, "          "},
      {"PgDn does the same", four, 5, "key PgDn", 4, 1, "          "},
      {"Down past the bottom row scrolls", kFruit, 5, "key Down\nkey Down\nkey Down\nkey Down\nkey Down", 6, 2,
       "Grape     "},
      {"M selects the first item not below M", kFruit, 5, "type \"m\"", 9, 6, "Peach     "},
      {"a leading space counts as the next letter", spaced, 3, "type \"M\"", 2, 1, "Zucchini  "},
      {"Home after End", kFruit, 5, "key End\nkey Home", 1, 1, "Fig       "},
      {"PgUp near the top is Home", kFruit, 5, "key Down\nkey Down\nkey PgUp", 1, 1, "Fig       "},
      {"Up at the first item stays", kFruit, 5, "key Up", 1, 1, "Fig       "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setUp(c.items, c.rows);
    script(c.keys + "\nkey Tab");
    EXPECT_EQ(runListBox(items_, count_, &box_), 9);
    EXPECT_EQ(box_.current, c.current);
    EXPECT_EQ(box_.first, c.first);
    EXPECT_EQ(row(c.rows), c.lastRow);
    EXPECT_LE(box_.first + c.rows - 1, std::max(count_, c.rows)) << "the rows never run past the items";
  }
}

TEST_F(ListBoxTest, MouseRowsDoubleClickArrowsAndPressesElsewhere) {
  setUp(kFruit, 5);
  script("click " + cellPoint(7, 12) + "\nkey Tab");
  EXPECT_EQ(runListBox(items_, count_, &box_), 9);
  EXPECT_EQ(box_.current, 3);

  script("dblclick " + cellPoint(8, 12));
  EXPECT_EQ(runListBox(items_, count_, &box_), 13) << "a double click ends as Enter";
  EXPECT_EQ(box_.current, 4);

  const int arrowX = (box_.leftColumn + kWidth) * 8 + 5;
  const std::string arrow = std::to_string(arrowX) + " " + std::to_string((box_.topRow + 5) * 16 - 8);
  script("move " + arrow + "\ndown\nup\nkey Tab");
  EXPECT_EQ(runListBox(items_, count_, &box_), 9);
  EXPECT_GT(box_.current, 4) << "the down arrow moves on";
  script("key Home\nmove " + arrow + "\ndown\nticks 4\nup\nkey Tab");
  EXPECT_EQ(runListBox(items_, count_, &box_), 9);
  EXPECT_GE(box_.current, 3) << "presses repeat while the button is held, and each moves one item";

  script("click " + cellPoint(20, 60));
  EXPECT_EQ(runListBox(items_, count_, &box_), 0);
  EventRecord putBack;
  ASSERT_EQ(getEvent(&putBack), 1);
  EXPECT_EQ(putBack.type, kEventButtonDown);
  EXPECT_EQ(putBack.x, 59 * 8 + 2);
}

TEST_F(ListBoxTest, ThumbJumpsAndDoubleClickWindow) {
  const std::vector<std::string> twenty(20, "Item");
  setUp(twenty, 5);
  struct Jump {
    int percent, current, first;
  };
  for (const Jump& j : {Jump{3, 1, 1}, Jump{97, 20, 16}, Jump{50, 10, 8}}) {
    jumpListBoxPercent(items_, &box_, count_, j.percent);
    EXPECT_EQ(box_.current, j.current) << j.percent;
    EXPECT_EQ(box_.first, j.first) << j.percent;
  }
  setUp({}, 5);
  jumpListBoxPercent(items_, &box_, 0, 50);
  EXPECT_EQ(box_.current, 0) << "an empty list has no current item";

  EXPECT_EQ(isDoubleClick(100, 0, 101), 0);
  EXPECT_EQ(isDoubleClick(100, 0, 102), 1);
  EXPECT_EQ(isDoubleClick(100, 0, 110), 1);
  EXPECT_EQ(isDoubleClick(100, 0, 111), 0);
  EXPECT_EQ(isDoubleClick(0xFFFFFFFE, 0, 3), 1) << "across the wrap of the tick count";
}

class ListDialogTest : public UiMachineTest {
 protected:
  void SetUp() override {
    UiMachineTest::SetUp();
    ASSERT_EQ(loadResourceIndex("LISTTEST.RES"), 0);
  }
  void TearDown() override {
    freeResourceIndex();
    UiMachineTest::TearDown();
  }
};

TEST_F(ListDialogTest, AnswersTheChosenItemOrCancel) {
  // Opened at row 5, column 10: the list's rows are 8..13 from column 13, OK at row 8, Cancel at row 11,
  // both from column 30.
  struct Case {
    const char* name;
    int count;
    std::string script;
    int result;
  };
  const Case cases[] = {
      {"Enter on the third item", 10, "key Down\nkey Down\nkey Enter", 13 + 256 * 3},
      {"Esc", 10, "key Down\nkey Esc", 27},
      {"a click on OK while the list has the focus", 10, "key Down\nclick " + cellPoint(8, 31), 13 + 256 * 2},
      {"a click on Cancel", 10, "click " + cellPoint(11, 31), 27},
      {"a double click on a row", 10, "dblclick " + cellPoint(11, 14), 13 + 256 * 4},
      {"Tab to OK, Tab to Cancel, Enter", 10, "key Tab\nkey Tab\nkey Enter", 27},
      {"Tab to OK, Tab back to the list, Enter", 10, "key Tab\nkey Tab\nkey Tab\nkey Down\nkey Enter", 13 + 256 * 2},
      {"an empty list answers cancel", 0, "key Enter", 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Handle items = makeItems(std::vector<std::string>(kFruit.begin(), kFruit.begin() + c.count), 12);
    const std::vector<std::uint8_t> before = screen();
    script(c.script);
    EXPECT_EQ(runListDialog(1, 5, 10, items, c.count), c.result);
    EXPECT_TRUE(screen() == before) << "the screen under the dialog comes back";
    globalFree(items);
  }
}

}  // namespace
