/*
 * Moves one object to a chosen place against the selected one. runAlignDialog refuses unsuitable
 * clicks, shows 15 small pictures and hands the resulting box on. alignedBox does the arithmetic
 * for the pictures as well as for the real objects, so both follow the same rule. The marked
 * choice lives in the shared ChoiceSet during the dialog and in gChoice between runs; startChoices
 * must run before anything is drawn.
 */
#include "editor/commands/objects/align.h"

#include <cstdlib>

#include "document/model/document.h"
#include "editor/clipboard/clipboard.h"
#include "editor/commands/objects/choice_set.h"
#include "editor/interaction/object_commands.h"
#include "editor/interaction/selection.h"
#include "editor/objects/page_objects_view.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/state/editor_state.h"
#include "foundation/input/cursors.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/video/video_binding.h"

namespace {

constexpr int kChoices = 15;
constexpr std::uint8_t kGrey[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

int gChoice = 0;  // 0-based, kept between runs

// Picture k: 6 cells by 4 rows, 7 cells and 5 rows apart, from cell (1, 2) of the dialog.
ObjectBox pictureBox(int k) {
  // Picture 7, for example, is in column 2 of row 1: cell 1 + 14 = 15 across and 2 + 5 = 7 down
  // from the origin. The last pixel belongs to the box, hence the - 1.
  const DialogState& d = dialogState();
  const int cw = cellWidth(), ch = cellHeight();
  const int x = (d.originColumn + 1 + 7 * (k % 5)) * cw, y = (d.originRow + 2 + 5 * (k / 5)) * ch;
  return {x, y, x + 6 * cw - 1, y + 4 * ch - 1};
}

// The grey reference in the middle of the picture and the outlined object in the arrangement's place.
void drawAlignChoice() {
  // The handler is given no index, so drawn counts the calls; the pictures must be drawn in the
  // order of their items, starting from the 0 that startChoices sets.
  const int k = activeChoices().drawn++;
  const ObjectBox p = pictureBox(k);
  const int w = p.right - p.left, h = p.bottom - p.top;
  const ObjectBox reference{p.left + w / 3, p.top + h / 3, p.right - w / 3, p.bottom - h / 3};
  const ObjectBox moved = alignedBox(reference, {p.left, p.top, p.left + w / 5, p.top + h / 5}, k + 1);
  hideMouse();
  videoSetColor(0);
  videoSetFillPattern(kGrey);
  videoDrawBox(kShapeFilled, reference.left, reference.top, reference.right, reference.bottom);
  videoSetFillPattern(kSolidPattern);
  videoDrawBox(kShapeOutline, moved.left, moved.top, moved.right, moved.bottom);
  activeChoices().place(k, p.left, p.top, p.right, p.bottom);
  showMouse();
}

// A nonzero keepTool leaves the tool mode and cursor alone, ready for the next click.
void endTool(int keepTool) {
  shellState().toolPending = false;
  if (keepTool == 0) {
    setToolMode(0);
    setArrowCursor();
  }
  showMenuPrompt();
}

}  // namespace

ObjectBox alignedBox(const ObjectBox& S, const ObjectBox& O, int choice) {
  // Each of these is the shift that brings one edge of O onto the same edge of S; cx and cy are
  // the middle of S.
  const int dl = S.left - O.left, dr = S.right - O.right, dt = S.top - O.top, db = S.bottom - O.bottom;
  const int cx = S.left + std::abs(S.right - S.left) / 2, cy = S.top + std::abs(S.bottom - S.top) / 2;
  const int hw = std::abs((O.right - O.left) / 2), hh = std::abs((O.bottom - O.top) / 2);
  int dx = 0, dy = 0;
  switch (choice) {
    case 1: dy = dt; break;
    case 2: dx = dl; break;
    case 3: dx = dr; break;
    case 4: dy = db; break;
    case 5: dy = S.bottom - O.top; break;
    case 6: dx = dl, dy = dt; break;
    case 7: dx = dr, dy = dt; break;
    case 8: dx = dl, dy = db; break;
    case 9: dx = dr, dy = db; break;
    case 10: dx = S.right - O.left; break;
    // With S from 100 to 200 and O from 0 to 40 across, cx is 150 and hw 20, so dx is 130 and O
    // lands on 130 to 170, centred on 150.
    case 11: dx = cx - O.left - hw, dy = dt; break;
    case 12: dx = dl, dy = cy - O.top - hh; break;
    case 13: dx = dr, dy = cy - O.bottom + hh; break;
    case 14: dx = cx - O.right + hw, dy = db; break;
    case 15:
      dx = cx - (O.left + std::abs(O.right - O.left) / 2);
      dy = cy - (O.top + std::abs(O.bottom - O.top) / 2);
      break;
    default: break;
  }
  // One shift serves opposite edges, so the size cannot change; an unknown choice has no shift and
  // gives O back.
  return {O.left + dx, O.top + dy, O.right + dx, O.bottom + dy};
}

void runAlignDialog(Handle clicked, int keepTool) {
  const Handle reference = editorState().selectedObject;
  if (reference == 0) {
    beep();
    return;
  }
  if (clicked == reference) {
    showErrorMessage(lytres::kAlignWithItself);
    return;
  }
  if ((objectFlagsOf(clicked) & kNoDragFlag) != 0) {
    showErrorMessage(lytres::kObjectFixed);
    return;
  }
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kAlignDialog.id, &listHandle);
  if (list == nullptr) return;
  // The clicked object shows its handles while the dialog asks where it goes.
  xorSelectionHandles(clicked);
  for (int k = 0; k < kChoices; ++k) setCustomItemHandlers(drawAlignChoice, pressChoice, nullptr, list[2 + k]);
  startChoices(kChoices, gChoice, invertChoice);
  // 27 is the cancelled result, kept when the dialog cannot open; 13 is OK.
  int result = 27;
  if (openDialog(adjustDialogRow(4), 20, 36, 19, list) == 0) {
    result = runDialogStepping(list, lytres::kAlignDialog.focus, previousChoice, nextChoice);
    closeDialog();
  } else {
    reportInsufficientMemory();
  }
  globalUnlockFree(listHandle);
  xorSelectionHandles(clicked);
  // Stored before the result is tested, so even a cancelled dialog leaves the mark where it was
  // last moved.
  gChoice = activeChoices().current;
  if (result != 13) {
    shellState().toolPending = false;
    return;
  }
  const ObjectBox old = getObjectBox(clicked);
  clearUndo();
  const ObjectBox box = alignedBox(getObjectBox(reference), old, gChoice + 1);
  if (!isBoxOnPage(box)) {
    showErrorMessage(lytres::kAlignedOffPage);
    endTool(keepTool);
    return;
  }
  giveBoxAgainstReference(clicked, reference, box, old);
  endTool(keepTool);
}
