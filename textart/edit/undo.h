// The Undo record of the text-art editor, Delete, Duplicate and Undo, and the command keys.
//
// The record is one of: nothing; a removed object, held until Undo puts it back in front or the record is
// cleared (then it is freed); the selected object's box and angle before a press; a created object.
// It is cleared before every menu command but Undo and before every tool.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"
#include "textart/math/fixed_point.h"

enum class UndoKind : std::uint8_t { None = 0, RemovedObject = 1, BoxAndAngle = 2, CreatedObject = 3 };

struct UndoState {
  UndoKind kind = UndoKind::None;
  Handle keptObject = kNoHandle;
  BoxRect savedBox;
  std::int16_t savedAngle = 0;
};
const UndoState& undoState();

void lfClearUndo();
void lfSaveUndoBox(Handle object);
void setUndoCreated();

// Takes the selected object out of the list and keeps it for Undo; 28 without a selection, else 0.
int lfDeleteSelectedObject();
int lfDuplicateCommand();
// A copy of `object` 5 view pixels right and down, appended and selected; 0, or 1 after its message.
int lfDuplicateSelection(Handle object);
int lfUndoCommand();

// The key when it is not a command key, else 0.
int lfHandleCommandKey(int key);
void lfRedrawAfterScroll();
