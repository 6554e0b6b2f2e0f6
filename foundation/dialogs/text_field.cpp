#include "foundation/dialogs/text_field.h"

#include <algorithm>
#include <cstring>

#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/screen/cell_screen.h"

namespace {

constexpr int kCaretWidth = 8;

bool insertOn = false;

bool accepts(std::uint16_t kind, int code) {
  if (code < 32 || code > 127) return false;
  switch (kind) {
    case kFieldAnyCharacter: return true;
    case kFieldDigits: return (code >= '0' && code <= '9') || code == '-' || code == ' ' || code == '.';
    case kFieldAboveColon: return code > ':';
    default: return false;
  }
}

bool endsEditing(int key) { return key == kKeyTab || key == kKeyEnter || key == kKeyEsc || key == kKeyShiftTab; }

// One editing session on a field whose positions lie within its buffer.
struct FieldEditor {
  DialogItem& field;
  bool editable;
  int shownCaret = -1;  // the caret position drawn, -1 while none is

  void hideCaret() {
    if (shownCaret < 0) return;
    drawFieldCaret(field.row, field.column, shownCaret);
    shownCaret = -1;
  }
  void showCaret() {
    if (!editable || shownCaret == field.caret) return;
    hideCaret();
    drawFieldCaret(field.row, field.column, field.caret);
    shownCaret = field.caret;
  }
  void redraw() {
    hideCaret();
    hideMouse();
    drawCellText(field.row, field.column, field.buffer);
    showMouse();
  }
  // The field's character position under a pixel, or -1 when it is not on the field's row.
  int positionAt(int y, int x) const {
    if (y / cellHeight() + 1 != field.row) return -1;
    return x / cellWidth() - field.column + 1;
  }
  bool onField(int position) const { return position >= field.first && position <= field.last; }

  void key(int code) {
    char* b = field.buffer;
    const int first = field.first, last = field.last, caret = field.caret;
    switch (code) {
      case kKeyIns: insertOn = !insertOn; return;
      case kKeyHome: field.caret = field.first; return;
      case kKeyEnd: {
        int end = first + 1;
        for (int i = last - 1; i >= first + 1; --i) {
          if (b[i] != ' ') {
            end = i + 1;
            break;
          }
        }
        field.caret = static_cast<std::uint16_t>(std::min(end, last));
        return;
      }
      case kKeyLeft:
        if (caret - 1 >= first) --field.caret;
        return;
      case kKeyRight:
        if (caret + 1 <= last) ++field.caret;
        return;
      case kKeyBackspace:
        if (caret <= first) return;
        std::memmove(b + caret - 1, b + caret, static_cast<std::size_t>(last - caret + 1));
        b[last] = ' ';
        redraw();
        --field.caret;
        return;
      case kKeyDel:
        std::memmove(b + caret, b + caret + 1, static_cast<std::size_t>(last - caret));
        b[last] = ' ';
        redraw();
        return;
      default: break;
    }
    if (!accepts(field.kind, code)) {
      beep();
      return;
    }
    if (insertOn && b[last] == ' ') std::memmove(b + caret + 1, b + caret, static_cast<std::size_t>(last - caret));
    b[caret] = static_cast<char>(code);
    if (caret < last) ++field.caret;
    redraw();
  }
};

// Brings first, last and caret within the buffer; false when there is no buffer to edit.
bool fitPositions(DialogItem& field) {
  if (!field.buffer || field.buffer[0] == 0) return false;
  const auto length = static_cast<int>(std::strlen(field.buffer));
  field.last = static_cast<std::uint16_t>(std::min<int>(field.last, length - 1));
  field.first = std::min(field.first, field.last);
  field.caret = std::clamp(field.caret, field.first, field.last);
  return true;
}

}  // namespace

bool insertMode() { return insertOn; }
void setInsertMode(bool on) { insertOn = on; }

void drawFieldCaret(int row, int column, int position) {
  const int x = (column - 1) * cellWidth() + kCaretWidth * position;
  const int y = (row - 1) * cellHeight();
  invertPixelRect(x, y, x + kCaretWidth - 1, y + cellHeight() - 1);
}

int editDialogField(DialogItem* item) {
  DialogItem& field = *item;
  const bool hasBuffer = fitPositions(field);
  FieldEditor editor{field, hasBuffer && field.kind != kFieldDisplayOnly};
  const int mouse = isMousePresent();
  for (;;) {
    editor.showCaret();
    pollInput(mouse);
    EventRecord event;
    if (!getEvent(&event)) continue;
    if (event.type == kEventKey) {
      if (event.code == 0) continue;
      if (endsEditing(event.code)) {
        editor.hideCaret();
        return event.code;
      }
      if (editor.editable) editor.key(event.code);
      continue;
    }
    const int position = editor.positionAt(event.y, event.x);
    const bool onField = position >= 0 && editor.onField(position);
    if (event.type == kEventButtonDown && !onField) {
      editor.hideCaret();
      clearEventQueue();
      putBackEvent(&event);
      return 0;
    }
    if (event.type == kEventButtonUp && onField && editor.editable) field.caret = static_cast<std::uint16_t>(position);
  }
}
