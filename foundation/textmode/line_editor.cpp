// The one-line field editor, in its two forms: with a pad character, and the shortening form without.
#include <cstring>

#include "foundation/textmode/text_window.h"

namespace {

struct EditRules {
  bool shortening;  // no pad: Del and Backspace shorten, the text holds at most width - 1 characters
  char pad;
};

struct LineEdit {
  char* text;
  int width;
  int length;
  int position;
  bool insert = false;
};

// Moves the text from `from` one place left over from - 1; the pad takes the old last place.
void closeGap(LineEdit& e, int from, const EditRules& rules) {
  if (from <= 0 || from > e.length) return;
  std::memmove(e.text + from - 1, e.text + from, static_cast<std::size_t>(e.length - from));
  e.text[e.length - 1] = rules.shortening ? '\0' : rules.pad;
  e.length = static_cast<int>(std::strlen(e.text));
}

void typeCharacter(LineEdit& e, char c, const EditRules& rules) {
  const int last = e.width - 1;
  if (e.width == 1) {
    e.text[0] = c;
    e.text[1] = '\0';
    e.length = 1;
    return;
  }
  const bool onCharacter = e.position < e.length;
  if (rules.shortening) {
    if (e.position >= last) return;
    if ((e.insert || !onCharacter) && e.length >= last) return;
  }
  if (!e.insert && onCharacter) {
    e.text[e.position] = c;
    if (e.position < last) ++e.position;
    return;
  }
  if (e.position < last) {
    // Cells position .. width - 2 move one place right; what was in the last cell is lost.
    const int kept = e.length < e.width ? e.length : last;
    std::memmove(e.text + e.position + 1, e.text + e.position, static_cast<std::size_t>(kept - e.position));
    e.text[e.position] = c;
    e.length = kept + 1;
    e.text[e.length] = '\0';
    ++e.position;
    return;
  }
  e.text[e.position] = c;  // at the last cell the typed character replaces its content
  if (e.position == e.length) e.text[++e.length] = '\0';
}

// Handles one key; true when it ends editing.
bool editKey(LineEdit& e, std::uint16_t key, bool upDown, std::uint16_t savedShape, const EditRules& rules) {
  if ((key & 0xFF00) == 0) {
    switch (key) {
      case textkey::kHome: e.position = 0; break;
      case textkey::kEnd:
        e.position = rules.shortening ? e.length : (e.length > 0 ? e.length - 1 : 0);
        break;
      case textkey::kLeft:
        if (e.position > 0) --e.position;
        break;
      case textkey::kRight:
        if (e.position + 1 < e.length || (rules.shortening && e.position < e.length)) ++e.position;
        break;
      case textkey::kIns:
        e.insert = !e.insert;
        if (e.insert) setTextCursorShape(0, static_cast<std::uint8_t>(savedShape & 0xFF));
        else setTextCursorShape(static_cast<std::uint8_t>(savedShape >> 8), static_cast<std::uint8_t>(savedShape & 0xFF));
        break;
      case textkey::kDel:
        if (e.position < e.length) closeGap(e, e.position + 1, rules);
        break;
      case textkey::kUp:
      case textkey::kDown: return upDown;
      case textkey::kF1: return !rules.shortening;
      case textkey::kShiftTab:
      case textkey::kF10: return true;
      default: break;
    }
    return false;
  }
  const char c = static_cast<char>(key >> 8);
  switch (c) {
    case 8:
      if (e.position > 0) {
        closeGap(e, e.position, rules);
        --e.position;
      }
      return false;
    case 9:
    case 13:
    case 27: return true;
    default: typeCharacter(e, c, rules); return false;
  }
}

int runLineEdit(int x, int y, int width, std::uint8_t editAttribute, char* buffer, std::uint8_t doneAttribute,
                bool upDown, int position, const EditRules& rules) {
  if (!buffer || width < 1) return 0;
  const std::uint16_t savedShape = getTextCursorShape();
  if (std::strlen(buffer) > static_cast<std::size_t>(width)) buffer[width] = '\0';
  LineEdit e{buffer, width, static_cast<int>(std::strlen(buffer)), position};
  if (e.position < 0) e.position = 0;
  if (e.position > e.length) e.position = e.length;
  if (e.position > width - 1) e.position = width - 1;
  std::uint16_t key = 0;
  for (;;) {
    if (width == 1) e.position = 0;
    putTextField(x, y, width, editAttribute, buffer, textDisplayType());
    setTextCursorPos(x + e.position, y);
    key = readTextKey();
    if (editKey(e, key, upDown, savedShape, rules)) break;
  }
  putTextField(x, y, width, doneAttribute, buffer, textDisplayType());
  setTextCursorShape(static_cast<std::uint8_t>(savedShape >> 8), static_cast<std::uint8_t>(savedShape & 0xFF));
  return key >> 8 ? key >> 8 : key & 0xFF;
}

}  // namespace

int editTextLine(int x, int y, int width, std::uint8_t editAttribute, char* buffer, std::uint8_t doneAttribute,
                 bool upDown, int position, char pad) {
  return runLineEdit(x, y, width, editAttribute, buffer, doneAttribute, upDown, position, {false, pad});
}

int editTextLineNoPad(int x, int y, int width, std::uint8_t editAttribute, char* buffer,
                      std::uint8_t doneAttribute, bool upDown, int position) {
  return runLineEdit(x, y, width, editAttribute, buffer, doneAttribute, upDown, position, {true, '\0'});
}
