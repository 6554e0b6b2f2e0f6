// The one-line field editor, both forms, driven by key scripts.
#include <cstring>
#include <sstream>

#include "foundation/textmode/text_window.h"
#include "platform/bios/bios.h"
#include "tests/textscreen/text_fixture.h"

namespace {

// "word" tokens are key names, "'text'" tokens are typed.
std::string script(const std::string& keys) {
  std::istringstream in(keys);
  std::string token, out;
  while (in >> token) {
    if (token.front() == '\'') out += "type \"" + token.substr(1, token.size() - 2) + "\"\n";
    else out += "key " + token + "\n";
  }
  return out;
}

struct EditCase {
  const char* name;
  int width;
  const char* start;
  int position;
  const char* keys;
  const char* expected;
  int ending;
  char pad = ' ';
  bool upDown = false;
};

class LineEditor : public TextMachine {
 protected:
  void SetUp() override {
    TextMachine::SetUp();
    initTextScreen();
  }
  template <class Edit>
  void run(const EditCase& c, Edit edit) {
    SCOPED_TRACE(c.name);
    bios::flushKeyboard();
    keys(script(c.keys));
    char buffer[32] = {};
    std::strcpy(buffer, c.start);
    EXPECT_EQ(edit(c, buffer), c.ending);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_LE(std::strlen(buffer), static_cast<std::size_t>(c.width));
  }
};

TEST_F(LineEditor, PaddedFieldKeyScripts) {
  const EditCase cases[] = {
      {"overwrite", 8, "abc", 0, "'XY' Enter", "XYc", 13},
      {"insert", 8, "abc", 1, "Ins 'Z' Enter", "aZbc", 13},
      {"typing behind the text appends", 8, "ab", 2, "'cd' Enter", "abcd", 13},
      {"insert into a full field loses the last cell", 4, "abcd", 1, "Ins 'X' Enter", "aXbc", 13},
      {"the last cell takes each typed character", 4, "abc", 3, "'Z' 'Q' Enter", "abcQ", 13},
      {"Del with a blank pad keeps the length", 8, "abcd", 1, "Del Enter", "acd ", 13},
      {"Del with a NUL pad shortens", 8, "abcd", 1, "Del Enter", "acd", 13, '\0'},
      {"Backspace", 8, "abcd", 0, "Right Right Backspace Enter", "acd ", 13},
      {"Backspace at the start does nothing", 8, "abcd", 0, "Backspace Enter", "abcd", 13},
      {"End is on the last character", 8, "abc", 0, "End 'Z' Enter", "abZ", 13},
      {"Right stops on the last character", 8, "ab", 0, "Right Right Right 'Z' Enter", "aZ", 13},
      {"Left stops at the start, Home", 8, "abc", 2, "Left Left Left 'X' End Home 'Y' Enter", "Ybc", 13},
      {"Up without the flag does nothing", 8, "a", 0, "Up Esc", "a", 27},
      {"Up ends with the flag", 8, "a", 0, "Up", "a", 0x48, ' ', true},
      {"Down ends with the flag", 8, "a", 0, "Down", "a", 0x50, ' ', true},
      {"Tab", 8, "", 0, "'q' Tab", "q", 9},
      {"Shift-Tab", 8, "", 0, "Shift+Tab", "", 0x0F},
      {"F1", 8, "", 0, "F1", "", 0x3B},
      {"F10", 8, "", 0, "F10", "", 0x44},
      {"other extended keys do nothing", 8, "ab", 0, "F5 PgDn 'X' Enter", "Xb", 13},
      {"width 1 replaces its only character", 1, "a", 0, "'xyz' Enter", "z", 13},
  };
  for (const EditCase& c : cases)
    run(c, [](const EditCase& e, char* buffer) {
      return editTextLine(10, 5, e.width, 0x70, buffer, 0x07, e.upDown, e.position, e.pad);
    });
}

TEST_F(LineEditor, ShorteningFieldKeyScripts) {
  const EditCase cases[] = {
      {"a full text takes no more", 5, "abcd", 4, "'e' Enter", "abcd", 13},
      {"End goes behind the text", 5, "abc", 0, "End 'd' 'e' Enter", "abcd", 13},
      {"Del shortens", 5, "abcd", 0, "Del Enter", "bcd", 13},
      {"Backspace shortens", 5, "abcd", 0, "End Backspace Enter", "abc", 13},
      {"F1 does not end", 5, "ab", 0, "F1 Enter", "ab", 13},
      {"Right reaches the place behind the text", 5, "ab", 0, "Right Right 'c' Enter", "abc", 13},
      {"overwrite", 5, "abcd", 0, "'X' Enter", "Xbcd", 13},
      {"insert into a full text is ignored", 5, "abcd", 0, "Ins 'X' Enter", "abcd", 13},
      {"insert", 5, "abc", 1, "Ins 'X' Enter", "aXbc", 13},
      {"width 1 takes every character", 1, "", 0, "'q' 'r' Enter", "r", 13},
  };
  for (const EditCase& c : cases)
    run(c, [](const EditCase& e, char* buffer) {
      return editTextLineNoPad(10, 5, e.width, 0x70, buffer, 0x07, e.upDown, e.position);
    });
}

TEST_F(LineEditor, FieldCursorAndShape) {
  const std::uint16_t shape = getTextCursorShape();
  char buffer[16] = "";
  keys(script("'ab' Ins F10"));
  EXPECT_EQ(editTextLine(10, 5, 8, 0x70, buffer, 0x1E, false, 0, ' '), 0x44);
  EXPECT_EQ(getTextCursorShape(), shape);  // the shape from before editing is back
  EXPECT_EQ(text(10, 5, 8), "ab      ");
  EXPECT_EQ(attribute(10, 5), 0x1E);       // redrawn in the final attribute
  EXPECT_EQ(machine().textCursorColumn, 12);
  EXPECT_EQ(machine().textCursorRow, 5);
  EXPECT_EQ(editTextLine(0, 0, 8, 0x70, nullptr, 0x07, false, 0, ' '), 0);
}

}  // namespace
