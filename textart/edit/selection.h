// Editing text art: the selection and its marks, hit-testing, the mouse (moving, resizing, turning,
// creating by dragging), the command keys, Duplicate and Undo, and the commands on one object.
//
// This header holds the selection. The editor has at most one selected object (selection() of the object
// list). Its marks are the exclusive-or outline (for a line, one line beside the baseline; for the other
// shapes the bounds grown by a pixel) and the handles (six by five pixel blocks with hit regions of ten by
// ten: eight around the bounds plus the bounds as region 9, or for a line the two ends and the middle).
//
// What holds: the marks remember exactly what they drew, so removing them undoes that drawing even when
// the object has moved or the selection changed in between; a redraw of the view forgets them (it wiped
// them). A handle block that falls on another (a flat box) is drawn once, but every region is added.
#pragma once

#include <cstdint>

#include "foundation/input/events.h"
#include "foundation/memory/memory_manager.h"
#include "textart/math/fixed_point.h"

struct ObjectRef {
  Handle handle = kNoHandle;
  std::int16_t index = -1;
  std::int16_t type = 0;
};

inline constexpr int kHandleRegionBox = 9;

// 1 when the point (twips) hits the object: a box shape anywhere in its bounds, a line within three view
// pixels of its baseline.
int hitTestObject(Handle object, int x, int y);
// The frontmost object under the event's point; 1 and `ref` filled on a hit, else 0 and ref.handle 0.
int lfFindObjectAt(const EventRecord& event, ObjectRef& ref);
ObjectRef selectedObjectRef();

void clearSelectionRef();
// Nothing when `ref` is already selected; else the old selection's marks go, `ref` is stored and its
// handles drawn.
void lfSelectObject(const ObjectRef& ref);
void lfDeselect();
void lfHideObjectMarks();
void lfShowObjectMarks();
// The outline and the handles of the selection alone, shown or removed (nothing when already so).
void showObjectOutline(bool on);
void showObjectHandles(bool on);
// The view was redrawn: nothing of the marks is on the screen any more.
void forgetObjectMarks();
// Frees the handle regions (with the other screen memory) and forgets the marks.
void releaseHandleRegions();

// The handle region of the shown handles under a screen point: 1..8 a handle and 9 the inside of a box
// shape, 1..3 a line's first end, second end and middle; 0 none.
int handleRegionAt(int x, int y);

