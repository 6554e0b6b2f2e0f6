// The text field editor: character kinds, insert and overtype, the editing keys, the mouse.
#include <cstring>

#include "tests/support/ui_machine.h"
#include "foundation/dialogs/text_field.h"

namespace {

class TextFieldTest : public UiMachineTest {};

struct FieldCase {
  const char* name;
  std::uint16_t kind;
  const char* initial;
  int caret;
  std::string script;
  const char* buffer;
  int caretAfter;
  std::uint32_t beeps;
};

// The field "[    ]" at row 3, column 11: first 1, last 4.
TEST_F(TextFieldTest, KeysAndKinds) {
  const FieldCase cases[] = {
      {"overtype", 0, "[wxyz]", 1, "type \"ab\"", "[abyz]", 3, 0},
      {"insert moves the rest right and drops a trailing space", 0, "[wx  ]", 1, "key Ins\ntype \"ab\"", "[abwx]", 3, 0},
      {"insert into a full field overwrites", 0, "[wxyz]", 1, "key Ins\ntype \"a\"", "[axyz]", 2, 0},
      {"typing at last stays at last", 0, "[    ]", 4, "type \"ab\"", "[   b]", 4, 0},
      {"Backspace at first does nothing", 0, "[ab  ]", 1, "key Backspace", "[ab  ]", 1, 0},
      {"Backspace pulls the rest left", 0, "[abcd]", 3, "key Backspace", "[acd ]", 2, 0},
      {"Del at last makes a space", 0, "[abcd]", 4, "key Del", "[abc ]", 4, 0},
      {"End on spaces goes to first + 1", 0, "[    ]", 3, "key End", "[    ]", 2, 0},
      {"End past the last character", 0, "[ab  ]", 1, "key End", "[ab  ]", 3, 0},
      {"Home, Left at first, Right at last", 0, "[    ]", 3, "key Home\nkey Left\nkey End\nkey Right\nkey Right\nkey Right",
       "[    ]", 4, 0},
      {"digits take - space . and digits", 1, "[    ]", 1, "type \"-1 .\"", "[-1 .]", 4, 0},
      {"digits refuse letters with a beep", 1, "[    ]", 1, "type \"a\"", "[    ]", 1, 1},
      {"above ':' refuses digits and the period", 2, "[    ]", 1, "type \"9.a\"", "[a   ]", 2, 2},
      {"display only takes no key", 4, "[abcd]", 2, "type \"x\"\nkey Del", "[abcd]", 2, 0},
      {"an unknown key beeps", 0, "[    ]", 1, "key F1", "[    ]", 1, 1},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[8];
    std::strcpy(buffer, c.initial);
    DialogItem field{.type = kItemTextField, .column = 11, .row = 3, .width = 6, .first = 1, .last = 4,
                     .caret = static_cast<std::uint16_t>(c.caret), .kind = c.kind, .buffer = buffer};
    setInsertMode(false);
    const std::vector<std::uint8_t> before = screen();
    const std::uint32_t beeps = bios::beepCount();
    script(c.script + "\nkey Enter");
    EXPECT_EQ(editDialogField(&field), 13);
    EXPECT_STREQ(buffer, c.buffer);
    EXPECT_EQ(field.caret, c.caretAfter);
    EXPECT_EQ(bios::beepCount() - beeps, c.beeps);
    if (std::strcmp(c.initial, c.buffer) == 0) {
      EXPECT_TRUE(screen() == before);  // nothing redrawn, and the caret gone again
    }
  }
}

TEST_F(TextFieldTest, InsertModeCarriesOverToTheNextField) {
  char buffer[] = "[    ]";
  DialogItem field{.type = kItemTextField, .column = 11, .row = 3, .width = 6, .first = 1, .last = 4, .caret = 1,
                   .buffer = buffer};
  script("key Ins\nkey Tab");
  EXPECT_EQ(editDialogField(&field), 9);
  EXPECT_TRUE(insertMode());
  std::strcpy(buffer, "[ab  ]");
  field.caret = 1;
  script("type \"x\"\nkey Shift+Tab");
  EXPECT_EQ(editDialogField(&field), 0x0F00);
  EXPECT_STREQ(buffer, "[xab ]");
}

TEST_F(TextFieldTest, TheMousePlacesTheCaretAndAPressOutsideEndsEditing) {
  char buffer[] = "[abcd]";
  DialogItem field{.type = kItemTextField, .column = 11, .row = 3, .width = 6, .first = 1, .last = 4, .caret = 1,
                   .buffer = buffer};
  script("click " + cellPoint(3, 14) + "\ntype \"Q\"\nclick " + cellPoint(8, 30));
  EXPECT_EQ(editDialogField(&field), 0);
  EXPECT_STREQ(buffer, "[abQd]");  // the click on position 3 put the caret there
  EventRecord event;
  ASSERT_EQ(getEvent(&event), 1);  // the press waits for the dialog loop, alone
  EXPECT_EQ(event.type, kEventButtonDown);
  EXPECT_EQ(event.y / 16 + 1, 8);
  EXPECT_EQ(getEvent(&event), 0);
}

TEST_F(TextFieldTest, PositionsOutsideTheBufferAreBroughtWithinIt) {
  char buffer[] = "[ab]";
  DialogItem field{.type = kItemTextField, .column = 11, .row = 3, .width = 4, .first = 1, .last = 30, .caret = 25,
                   .buffer = buffer};
  script("type \"xyzw\"\nkey Enter");
  EXPECT_EQ(editDialogField(&field), 13);
  EXPECT_STREQ(buffer, "[abw");  // the caret started at the buffer's last character and stayed there
  EXPECT_EQ(field.last, 3);
}

}  // namespace
