// The dialog engine on the test dialog compiled from data/: every way a run ends, the values read back,
// and the screen as it was once the dialog has closed.
#include <cstring>

#include "tests/support/ui_machine.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/resources/resource_file.h"

namespace {

constexpr int kOriginRow = 5, kOriginColumn = 10;
constexpr int kField = 3, kRadio = 4, kCheck = 7, kLabelled = 8, kCustom = 9;

int customPresses = 0, customReleases = 0, exchangeAtPress = 0, leftCalls = 0, rightCalls = 0;
int releaseValue = 0;  // what the custom release handler leaves in the exchange word

void customDraw() {
  const DialogState& s = dialogState();
  drawCellText(s.originRow + 8, s.originColumn + 2, "<custom>");
  const int x = (s.originColumn + 1) * cellWidth(), y = (s.originRow + 7) * cellHeight();
  addDialogRegion(x, y, x + 8 * cellWidth() - 1, y + cellHeight() - 1);
}
void customPress() {
  ++customPresses;
  exchangeAtPress = dialogState().exchange;
}
void customRelease() {
  ++customReleases;
  dialogState().exchange = releaseValue;
}
void countLeft() { ++leftCalls; }
void countRight() { ++rightCalls; }

int differingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  int count = 0;
  for (std::size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
  return count;
}

class DialogEngineTest : public UiMachineTest {
 protected:
  void SetUp() override {
    UiMachineTest::SetUp();
    ASSERT_EQ(loadResourceIndex("DLGTEST.RES"), 0);
    customPresses = customReleases = exchangeAtPress = leftCalls = rightCalls = 0;
    releaseValue = 0;
  }
  void TearDown() override {
    if (handle_) globalUnlockFree(handle_);
    freeResourceIndex();
    UiMachineTest::TearDown();
  }
  DialogItemList load() {
    DialogItemList list = getDialogResource(1, &handle_);
    EXPECT_NE(list, nullptr);
    if (list) setCustomItemHandlers(&customDraw, &customPress, &customRelease, list[kCustom]);
    return list;
  }
  int selectedRadio(DialogItemList list) {
    for (int i = 0; i < 3; ++i)
      if (list[kRadio + i]->selected) return i;
    return -1;
  }
  Handle handle_ = kNoHandle;
};

// Absolute cells of the test dialog's items, opened at row 5, column 10.
const std::string kFieldCell3 = cellPoint(7, 22);  // position 3 of the field
const std::string kRadioRight = cellPoint(11, 14);
const std::string kCheckBox = cellPoint(9, 33);
const std::string kLabelledBox = cellPoint(11, 33);
const std::string kCustomCell = cellPoint(13, 14);
const std::string kOk = cellPoint(16, 21);
const std::string kPrint = cellPoint(16, 31);
const std::string kBlank = cellPoint(14, 40);

struct RunCase {
  const char* name;
  int focus;
  std::string script;
  int result;
  const char* field;
  int radio, checked, labelled;
};

TEST_F(DialogEngineTest, EveryEndingWithTheValuesReadBack) {
  const RunCase cases[] = {
      {"Enter in the field", 4, "key Enter", 13, "[        ]", 0, 0, 1},
      {"Esc at once", 4, "key Esc", 27, "[        ]", 0, 0, 1},
      {"keys through every kind", 4,
       "type \"Jo\"\nkey Tab\nkey Up\nkey Tab\nkey Down\nkey Tab\nkey Down\nkey Tab\nkey Enter", 80,
       "[Jo      ]", 1, 1, 0},
      {"Esc puts the radio selection back", 11, "key Down\nkey Down\nkey Tab\nkey Esc", 27, "[        ]", 0, 0, 1},
      {"a click on a push button", 4, "click " + kPrint, 80, "[        ]", 0, 0, 1},
      {"clicks on radio, check boxes and field", 4,
       "click " + kRadioRight + "\nclick " + kCheckBox + "\nclick " + kLabelledBox + "\nclick " + kFieldCell3 +
           "\ntype \"Z\"\nclick " + kOk,
       13, "[  Z     ]", 2, 1, 0},
      {"press on OK, release outside: nothing ends", 4, "move " + kOk + "\ndown\nmove " + kBlank + "\nup\nkey Esc",
       27, "[        ]", 0, 0, 1},
      {"press outside, release on Print", 4, "move " + kBlank + "\ndown\nmove " + kPrint + "\nup", 80, "[        ]",
       0, 0, 1},
      {"Tab wraps from the last item to the first", 13, "key Tab\nkey Enter", 13, "[        ]", 0, 0, 1},
      {"Shift-Tab wraps from the first item to the last", 4, "key Shift+Tab\nkey Shift+Tab\nkey Enter", 80,
       "[        ]", 0, 0, 1},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    DialogItemList list = load();
    ASSERT_NE(list, nullptr);
    const std::vector<std::uint8_t> before = screen();
    ASSERT_EQ(openDialog(kOriginRow, kOriginColumn, 50, 12, list), 0);
    script(c.script);
    EXPECT_EQ(runDialog(list, c.focus), c.result);
    EXPECT_STREQ(list[kField]->buffer, c.field);
    EXPECT_EQ(selectedRadio(list), c.radio);
    EXPECT_EQ(list[kCheck]->checked, c.checked);
    EXPECT_EQ(list[kLabelled]->checked, c.labelled);
    if (c.result == 27) {
      EXPECT_EQ(dialogState().focus, c.focus - 1);
    }
    closeDialog();
    EXPECT_EQ(differingPixels(before, screen()), 0);
    globalUnlockFree(handle_);
    handle_ = kNoHandle;
  }
}

TEST_F(DialogEngineTest, CustomItemTalksThroughTheExchangeWord) {
  DialogItemList list = load();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(openDialog(kOriginRow, kOriginColumn, 50, 12, list), 0);
  script("click " + kCustomCell);
  releaseValue = -42;
  EXPECT_EQ(runDialog(list, 11), 42);
  EXPECT_EQ(exchangeAtPress, 7);  // the custom item's region: the seventh active item
  EXPECT_GE(customPresses, 1);
  EXPECT_EQ(customReleases, 1);
  closeDialog();
}

TEST_F(DialogEngineTest, LeftAndRightWithACustomItemOnlyCallTheHandlers) {
  DialogItemList list = load();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(openDialog(kOriginRow, kOriginColumn, 50, 12, list), 0);
  setDialogLeftHandler(&countLeft);
  setDialogRightHandler(&countRight);
  script("key Left\nkey Right\nkey Right\nkey Enter");
  EXPECT_EQ(runDialog(list, 11), 13);
  EXPECT_EQ(leftCalls, 1);
  EXPECT_EQ(rightCalls, 2);
  EXPECT_EQ(selectedRadio(list), 0);
  closeDialog();
}

TEST_F(DialogEngineTest, UnpackingFillsTheRecordsFromTheBody) {
  DialogItemList list = load();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0]->type, kItemBox);  // stored as type 22
  EXPECT_STREQ(list[0]->text, "Every Kind");
  EXPECT_EQ(list[0]->fill, 1);
  EXPECT_EQ(list[kField]->row, 2);
  EXPECT_EQ(list[kField]->column, 9);
  EXPECT_EQ(list[kField]->last, 8);
  EXPECT_EQ(list[kCustom]->owner[2], 3);
  EXPECT_EQ(list[12]->result, 27);
  EXPECT_EQ(list[13], nullptr);
}

TEST_F(DialogEngineTest, UnsoundBodiesGiveNoList) {
  struct Body {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint16_t count;
  };
  const Body bodies[] = {
      {"text without its NUL", {3, 1, 1, 1, 0, 0, 0, 0, 'a', 'b'}, 1},
      {"more items than the body holds", {7, 1, 1, 0}, 2},
      {"invalid type", {8, 1, 1, 0}, 1},
      {"caret past the buffer", {4, 1, 0, 1, 0, 4, 0, 0, 0, 2, 0, 5, 0, 0, 0, 0, 0, 0, 0, ' ', ' ', ' ', 0}, 1},
      {"empty text with an empty title", {2, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0}, 1},
  };
  for (const Body& body : bodies) {
    SCOPED_TRACE(body.name);
    const Handle raw = globalAlloc(0, static_cast<std::uint32_t>(body.bytes.size()));
    std::memcpy(globalLock(raw), body.bytes.data(), body.bytes.size());
    globalUnlock(raw);
    Handle list = 1;
    DialogItemList items =
        unpackDialogResource(raw, &list, static_cast<std::uint16_t>(body.bytes.size()), body.count);
    if (std::strcmp(body.name, "empty text with an empty title") == 0) {
      ASSERT_NE(items, nullptr);
      EXPECT_EQ(items[0]->text, nullptr);  // an empty title is no title
      globalUnlockFree(list);
    } else {
      EXPECT_EQ(items, nullptr);
      EXPECT_EQ(list, kNoHandle);
    }
    globalFree(raw);
  }
}

}  // namespace
