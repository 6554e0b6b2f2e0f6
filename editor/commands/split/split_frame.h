// Split Text Frame: the selected text frame cut in two frames of its story, one above the other or side
// by side. The selected frame keeps the first part of its box, a new frame takes the last part, is
// linked after it in the chain with a copy of its text attributes, and about a third of the extent stays
// empty between them.
//
// What splitting keeps true: the chain invariants of editor/chaining/chains.h; a page that cannot take
// one more object is refused before anything changes.
#pragma once

#include "foundation/memory/memory_manager.h"

inline constexpr int kSplitTopBottom = 1;
inline constexpr int kSplitSideBySide = 2;

// Splits the text frame of page object `object` (view-unit boxes); the new object, or 0 when the object
// is not a text frame or the page is full (nothing changed then).
Handle splitFrameObject(Handle object, int choice);

// The Objects menu command with its dialog (403) opened at `row`: 0.
int runSplitFrameDialog(int row);
