// Align and match size: the tools wait for two clicks on objects; the first picks the reference (it is
// selected), the second hands the clicked object to the align dialog or to the size matching. Shift at
// the second click keeps the mode for further clicks.
#pragma once

#include "foundation/input/events.h"
#include "textart/edit/selection.h"

inline constexpr int kToolModeAlign = 10;
inline constexpr int kToolModeMatchSize = 11;

int lfAlignTool();
int lfMatchSizeTool();
// A press on an object in the align or match-size mode: true when it was the second click and the
// command ran; false for the first (which goes on as a normal press and picks the reference).
bool pickToolClick(const EventRecord& press, const ObjectRef& clicked);

// 0. Beeps without a selection; message 2751 for the selected object itself.
int lfRunAlignDialog(const ObjectRef& clicked, bool shift);
void lfMatchSelectionSize(const ObjectRef& clicked, bool shift);
// The alignment itself with the last align choice; false (after message 2752) when it would leave the page.
bool alignToSelection(const ObjectRef& clicked);
int alignChoice();
void setAlignChoice(int choice);
