// The one clipboard and the one level of Undo of the layout editor, the Edit menu's Undo, Cut, Copy,
// Paste and Clear Clipboard for objects, and the removal of page objects (one, or the whole multiple
// selection, freed or moved into the clipboard's object list).
//
// The clipboard holds an object copy, a text, or a 0-terminated list of object handles; copies keep
// view units and follow a change of scale with the page. Undo remembers the last drawing action: kind 1
// an object removed (its record held), 2 moved or resized (its previous box held), 3 created.
//
// What this module keeps true:
//  1. At most one of the clipboard's three contents is held; every record it holds is freed exactly once.
//  2. Undo never puts an object on a page that has no room for it, nor onto another page than its own:
//     a page change clears it.
//  3. A removal that the user cancels (the story's only frame, a list holding frames) removes nothing.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

inline constexpr int kUndoNothing = 0;
inline constexpr int kUndoRemoved = 1;
inline constexpr int kUndoMoved = 2;
inline constexpr int kUndoCreated = 3;

struct ClipboardState {
  Handle clipObject = 0;
  Handle clipObjectList = 0;  // the text clipboard is the text editor's (clearTextClipboard)
};

ClipboardState& clipboardState();

// Undo.
void clearUndo();
void saveUndoBox(Handle object);
void setUndoKind(int kind);
// The object whose move is kept for Undo was a run-around obstacle, and the move took its run-around away:
// Undo makes it one again.
void keepUndoObstacle();
int undoCommand();

// The clipboard.
void clearClipboard();
int clearClipboardCommand();
int cutCommand();
int copyCommand();
int pasteCommand();
// A copy of the object list's handles ended by 0, valid until the next call; null without a list.
const Handle* clipboardListHandles();

// Removal of page objects.
void deleteSelectedObject();
int removeSelectedObject();  // 1 when the whole view must be redrawn
void deleteSelectedObjects(int keep);

