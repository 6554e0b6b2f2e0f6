// What the user does to the page with the mouse and, outside text editing, with the keyboard: the
// selection (one object, or a list of up to 400), the click test, selecting, moving and resizing by the
// handles with exclusive-or feedback, the command keys, and the screen routines that other commands call
// after they changed an object.
//
// The selected object is editorState().selectedObject; its list index and type are read from the page
// list when needed, so they never go stale. The multiple selection is editorState().multiSelection, a
// block of 400 handles and an end word; at most one of the two is in use.
//
// What this module keeps true:
//  1. The marks (outline and handles) of the selection are on screen exactly when marksShown() says so:
//     drawing them twice would remove them, so every routine asks first.
//  2. A drag writes a box into an object only when the box passes isValidObjectBox (a line: lies on the
//     page); a refused step beeps and leaves the object where it was.
//  3. Undo kind 2 describes the selected object as it was before its last move or resize.
#pragma once

#include <cstdint>

#include "editor/objects/object_geometry.h"
#include "foundation/input/events.h"
#include "foundation/memory/memory_manager.h"

struct ObjectRef {
  Handle handle = 0;
  int index = -1;  // 0-based in the page object list
  int type = -1;
};

inline constexpr int kMultiSelectionBytes = 2 * (400 + 1);

// The selection.
ObjectRef getObjectRef(int n);  // object n (1-based) of the page list
ObjectRef getTopObjectRef();
ObjectRef selectedRef();
bool hasMultiSelection();
int multiSelectionCount();
Handle multiSelectionAt(int i);  // 0-based, 0 past the end
void clearSelection();
void selectObject(Handle object);
void selectAndOutline(Handle object);
void deselectAll();
void shiftClickSelect(Handle object);
// Appends to the multiple selection (allocated when there is none); false when it is full or no memory.
bool addToMultiSelection(Handle object);

// Boxes.
ObjectBox getObjectBox(Handle object);
void setObjectBoxRaw(Handle object, const ObjectBox& box);  // the box written, nothing else
bool isBoxOnPage(const ObjectBox& box);
bool isValidObjectBox(const ObjectBox& box);

// The screen.
void xorObjectOutline(Handle object);
// The outline of the screen box from (left, top) to (right, bottom), corners included, by exclusive-or:
// each pixel inverted once, also for a box one pixel high or wide.
void xorScreenBox(int left, int top, int right, int bottom);
bool marksShown();
void hideObjectMarks();
void showObjectMarks();
void showSelectionMarks();
// The handles drawn again within an area of the page view just drawn anew without them, when the marks
// are shown: their outline lies around the objects, the handles reach into them.
void restoreMarksWithin(const PageViewRect& area);
void forgetObjectMarks();  // the page view was drawn anew: no mark is on screen any more
void redrawView();
void eraseSelectedObject();
void redrawDirtyArea();
void redrawSelectedObject();
void markAndRedrawSelected();
void resizeSelectedObject(const ObjectBox& oldBox);
// The area of `box` (view units; a line widened by `lineWidth`) cleared and its objects drawn again.
void repaintArea(const ObjectBox& box, bool isLine, int lineWidth);

// The click on the page, one drag step, the command keys (false for a key that is not one).
ObjectRef pageHitTest(const EventRecord& event);
void pageClick(const EventRecord& event);
bool dragStep(int handleNumber, int dx, int dy, ObjectBox& box);
bool handleCommandKey(int code);
int pagingDistance();
