// The press on an effect object: picking it, then following the mouse until the release, moving the
// object by its inside, resizing it by a handle, or moving a line's ends; and turning an object with the
// mouse. The drag's feedback is the exclusive-or outline; the object is drawn again at the release.
#pragma once

#include "foundation/input/events.h"
#include "textart/edit/selection.h"

inline constexpr int kToolModePointer = 0;
inline constexpr int kToolModeCreating = 1;
inline constexpr int kToolModeMoving = 2;
inline constexpr int kToolModeRotate = 13;
inline constexpr int kDragDelayTicks = 8;

int lfClickObject(const EventRecord& press, const ObjectRef& ref);
// Selects the object (its handles, and its outline when it was not selected) and keeps its box and angle
// for Undo.
void lfPickObject(const ObjectRef& ref);
// One movement of a drag on handle region `region` (0 none, 1..9; a line 1..3). `work` holds the working
// bounds (view units) and, for a line, `ends` its two ends (view units). False after a refused step.
bool lfDragStep(int region, int dx, int dy, BoxRect& work, PointXY ends[2]);
// Turns the outline of `box` (twips) with the mouse from `startAngle`; the new angle 0..359, or it plus
// 360 when Shift was pressed (the caller then asks for the angle in the Rotate dialog).
int rotateByMouse(const BoxRect& box, int startAngle);
