/*
 * Gives a clicked object the size of the selected one, keeping its left and top. shapeOf reduces
 * each of the two to a box with sides or a line with a length; only two of a kind are matched, and
 * the new box is checked before giveBoxAgainstReference applies it. Past the first test, each way
 * out goes through endTool.
 */
#include "editor/commands/objects/match_size.h"

#include <cstdlib>

#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "editor/clipboard/clipboard.h"
#include "editor/interaction/object_commands.h"
#include "editor/interaction/selection.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "foundation/input/cursors.h"
#include "foundation/input/events.h"
#include "foundation/menus/menu_engine.h"

namespace {

struct Shape {
  ObjectBox box;
  bool line = false;
  int w = 0, h = 0;  // a line: its length in w (along x) or h (along y)
};

Shape shapeOf(Handle object, bool reference) {
  Shape s;
  s.box = getObjectBox(object);
  const ObjectBox& b = s.box;
  if (objectTypeOf(object) == static_cast<int>(ObjectType::Line)) {
    // The length of a line is the plain difference of its ends, without the + 1 of a box, and is
    // added back the same way.
    if (b.top == b.bottom || b.left == b.right) {
      s.line = true;
      s.w = std::abs(b.right - b.left);
      s.h = std::abs(b.bottom - b.top);
      return s;
    }
    // A sloped reference line has no length; a sloped clicked line counts as a box.
    if (reference) {
      s.line = true;
      return s;
    }
  }
  s.w = reference ? std::abs(b.right - b.left) + 1 : std::abs(b.right - b.left + 1);
  s.h = reference ? std::abs(b.bottom - b.top) + 1 : std::abs(b.bottom - b.top + 1);
  return s;
}

// The button is awaited and the queue emptied even when the tool stays, so one click is not taken
// twice.
void endTool(int keepTool) {
  waitButtonRelease();
  clearEventQueue();
  clearUndo();
  if (keepTool != 0) return;
  shellState().toolPending = false;
  showMenuPrompt();
  setToolMode(0);
  setArrowCursor();
}

}  // namespace

void matchSelectionSize(Handle clicked, int keepTool) {
  const Handle reference = editorState().selectedObject;
  if (clicked == reference || reference == 0) return;
  if ((objectFlagsOf(clicked) & kNoDragFlag) != 0) {
    showErrorMessage(lytres::kObjectFixed);
    endTool(keepTool);
    return;
  }
  const Shape s = shapeOf(reference, true), o = shapeOf(clicked, false);
  if (s.line != o.line) {
    showErrorMessage(lytres::kCannotMatchSize);
    endTool(keepTool);
    return;
  }
  ObjectBox box = o.box;
  bool valid = true;
  if (s.line) {
    const int length = s.w + s.h;  // one of the two is 0
    // The clicked line keeps its own direction: against a vertical reference of length 80, a level
    // one starting at 10 ends at 90.
    if (o.box.left != o.box.right) box.right = box.left + length;
    else box.bottom = box.top + length;
    valid = isBoxOnPage(box);
  } else {
    box.right = box.left + s.w - 1;
    box.bottom = box.top + s.h - 1;
    valid = isValidObjectBox(box);
  }
  // Tested before valid, so an object that already fits ends without an error.
  if (box == o.box) {
    endTool(keepTool);
    return;
  }
  if (!valid) {
    showErrorMessage(lytres::kCannotMatchSize);
    endTool(keepTool);
    return;
  }
  giveBoxAgainstReference(clicked, reference, box, o.box);
  endTool(keepTool);
}
