// The pick list driven by key scripts: motion, wrapping, paging, letter search and group marks.
#include <sstream>
#include <string>
#include <vector>

#include "foundation/textmode/text_window.h"
#include "platform/bios/bios.h"
#include "tests/textscreen/text_fixture.h"

namespace {

constexpr int kStride = 8;

std::vector<char> makeItems(const std::vector<std::string>& texts) {
  std::vector<char> items(texts.size() * kStride, 0);
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i].copy(&items[i * kStride], kStride - 1);
  return items;
}

std::string script(const std::string& keys) {
  std::istringstream in(keys);
  std::string token, out;
  while (in >> token) out += "key " + token + "\n";
  return out;
}

std::vector<int> moves;  // the highlighted item at every callback
void recordMove(int item) { moves.push_back(item); }

class PickList : public TextMachine {
 protected:
  void SetUp() override {
    TextMachine::SetUp();
    initTextScreen();
    moves.clear();
  }
  int run(std::vector<char>& items, int rows, const std::string& keyNames, std::uint16_t flags = 0, int first = 1) {
    bios::flushKeyboard();
    keys(script(keyNames));
    moves.clear();
    return runPickList(items.data(), static_cast<int>(items.size() / kStride), kStride, rows, 10, 3, 0xFB, 0x30,
                       0x03, first, flags, recordMove);
  }
  bool marked(const std::vector<char>& items, int index) { return (items[index * kStride] & 0x80) != 0; }
};

TEST_F(PickList, MotionTable) {
  const std::vector<std::string> ten = {"alpha", "bravo", "charlie", "delta", "echo",
                                        "foxtrot", "golf", "hotel", "india", "juliet"};
  struct Case {
    const char* name;
    int count, rows;
    const char* keys;
    std::uint16_t flags;
    int result;
  };
  const Case cases[] = {
      {"Enter takes the first item", 10, 4, "Enter", 0, 1},
      {"Esc gives 0", 10, 4, "Down Esc", 0, 0},
      {"Esc ignored with its flag", 10, 4, "Esc Down F10", kPickNoEscape, 2},
      {"Down scrolls at the bottom row", 10, 4, "Down Down Down Down Down Enter", 0, 6},
      {"Down on the last item stays", 10, 4, "End Down Enter", 0, 10},
      {"Down on the last item wraps with its flag", 10, 4, "End Down Enter", kPickWrap, 1},
      {"Up on the first item stays when count > rows", 10, 4, "Up Enter", 0, 1},
      {"Up on the first item stays when count < rows", 3, 5, "Up Enter", 0, 1},
      {"Up on the first item wraps when count = rows", 4, 4, "Up Enter", 0, 4},
      {"Up at the top row scrolls back", 10, 4, "PgDn Up Enter", 0, 4},
      {"Left and Right move like Up and Down", 10, 4, "Right Right Left Enter", 0, 2},
      {"PgDn goes a page on", 10, 4, "PgDn Enter", 0, 5},
      {"PgDn near the end takes the last item", 10, 4, "PgDn PgDn PgDn Enter", 0, 10},
      {"PgUp goes a page back", 10, 4, "PgDn PgDn PgUp Enter", 0, 3},
      {"PgUp on the first page takes the first item", 10, 4, "Down Down PgUp Enter", 0, 1},
      {"Home", 10, 4, "PgDn Down Home Enter", 0, 1},
      {"End with count < rows", 3, 5, "End Enter", 0, 3},
      {"letters search circularly from the highlight", 10, 4, "h Enter", 0, 8},
      {"a letter with no match stays", 10, 4, "Down z Enter", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> items = makeItems(std::vector<std::string>(ten.begin(), ten.begin() + c.count));
    EXPECT_EQ(run(items, c.rows, c.keys, c.flags), c.result);
  }
}

TEST_F(PickList, PagingKeepsTheLastPageFull) {
  std::vector<char> items = makeItems({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "b1"});
  EXPECT_EQ(run(items, 4, "PgDn PgDn Up Enter"), 8);  // second PgDn: top 8 is pulled back to 6, item 9
  EXPECT_EQ(text(11, 3, 2), "a7");                    // the top row shows item 7
  EXPECT_EQ(text(11, 6, 2), "b1");
}

TEST_F(PickList, LetterSearchCyclesThroughMatches) {
  std::vector<char> items = makeItems({"beta", " bold", "apple", "Banana", "cherry"});
  // From item 1: " bold" (its first non-blank), "Banana" (either case), then round to "beta".
  EXPECT_EQ(run(items, 5, "b b b Enter"), 1);
  EXPECT_EQ(moves, (std::vector<int>{1, 2, 4, 1}));
}

TEST_F(PickList, ShortListShowsBlankRowsAndArrows) {
  std::vector<char> items = makeItems({"one", "two", "three"});
  EXPECT_EQ(run(items, 5, "Down Enter", kPickArrows), 2);
  EXPECT_EQ(text(11, 3, 5), "one  ");
  EXPECT_EQ(attribute(11, 4), 0x03);                // the highlight bar
  EXPECT_EQ(static_cast<std::uint8_t>(character(10 + kStride, 4)), 0x12);  // items above and below
  EXPECT_EQ(character(10 + kStride, 3), ' ');
  for (int row = 6; row <= 7; ++row) {
    EXPECT_EQ(text(10, row, kStride + 1), std::string(kStride + 1, ' '));
    EXPECT_EQ(attribute(10, row), 0x30);
  }
  EXPECT_EQ(run(items, 5, "End Enter", kPickArrows), 3);
  EXPECT_EQ(static_cast<std::uint8_t>(character(10 + kStride, 5)), 0x18);
  EXPECT_EQ(run(items, 5, "Enter", kPickArrows), 1);
  EXPECT_EQ(static_cast<std::uint8_t>(character(10 + kStride, 3)), 0x19);
}

TEST_F(PickList, GroupMarking) {
  std::vector<char> items = makeItems({"Head1", " m1", " m2", " m3", "Head2", " n1"});
  // '+' on a head marks it and its members, the highlight moves down one.
  EXPECT_EQ(run(items, 6, "+ Enter", kPickMarking), 2);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(marked(items, i)) << i;
  EXPECT_FALSE(marked(items, 4));
  EXPECT_EQ(static_cast<std::uint8_t>(character(10, 3)), 0xFB);  // the mark character
  EXPECT_EQ(text(11, 3, 5), "Head1");                            // shown without its mark bit
  // '-' on a member unmarks it and its head, not the other members.
  EXPECT_EQ(run(items, 6, "Down Down - Esc", kPickMarking), 0);
  EXPECT_FALSE(marked(items, 0));
  EXPECT_TRUE(marked(items, 1));
  EXPECT_FALSE(marked(items, 2));
  EXPECT_TRUE(marked(items, 3));
  // Enter acting as Space toggles the second head and its member; F10 still chooses.
  EXPECT_EQ(run(items, 6, "End Up Enter F10", kPickMarking | kPickEnterMarks), 6);
  EXPECT_TRUE(marked(items, 4));
  EXPECT_TRUE(marked(items, 5));
  // Without the marking flag Space does nothing.
  EXPECT_EQ(run(items, 6, "Space Enter"), 1);
  EXPECT_TRUE(marked(items, 1));
}

TEST_F(PickList, FirstItemBeyondTheFirstPageIsShown) {
  std::vector<char> items = makeItems({"a", "b", "c", "d", "e", "f", "g", "h"});
  EXPECT_EQ(run(items, 3, "Enter", 0, 7), 7);
  EXPECT_EQ(run(items, 3, "Enter", 0, 99), 8);
  std::vector<char> none;
  EXPECT_EQ(runPickList(none.data(), 0, kStride, 3, 0, 0, ' ', 0x07, 0x70, 1, 0, nullptr), 0);
}

}  // namespace
