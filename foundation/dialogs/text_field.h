// The text field editor: a dialog's text field edited in place on its fixed-width, space-padded buffer.
//
// The editor owns the keyboard and mouse while the field has the focus and returns the key that ended
// the editing. Characters before `first` are a fixed prefix; the caret runs from `first` to `last`. The
// caret is the character cell at the caret position drawn inverted (8 pixels wide, one cell high).
// Insert or overtype is one program-wide setting (overtype at start), flipped by Ins.
//
// The field's first, last and caret are brought within its buffer before editing (last below the
// buffer's length, first <= caret <= last), so no key writes outside the buffer.
#pragma once

#include "foundation/dialogs/dialog_engine.h"

inline constexpr int kKeyTab = 9;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEsc = 27;
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyShiftTab = 0x0F00;
inline constexpr int kKeyUp = 0x4800;
inline constexpr int kKeyDown = 0x5000;
inline constexpr int kKeyLeft = 0x4B00;
inline constexpr int kKeyRight = 0x4D00;
inline constexpr int kKeyHome = 0x4700;
inline constexpr int kKeyEnd = 0x4F00;
inline constexpr int kKeyIns = 0x5200;
inline constexpr int kKeyDel = 0x5300;

// `field`'s row and column are absolute cells. Returns 9, 13, 27, 0F00h, or 0 when a button press
// outside the field ended the editing (that press is then the only event waiting in the queue).
int editDialogField(DialogItem* field);
void drawFieldCaret(int row, int column, int position);

bool insertMode();
void setInsertMode(bool on);
