/*
 * Asks for a percentage and resizes the selected object by it, keeping the top-left corner. The
 * command checks the object first, then the typed value and the resulting box, and changes nothing
 * until both pass. From there the order is fixed: marks hidden, old box saved for Undo, new box
 * set, screen redrawn from the old box, marks shown.
 */
#include "editor/commands/objects/scale_object.h"

#include <cmath>
#include <cstdlib>

#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "editor/clipboard/clipboard.h"
#include "editor/commands/document/new_document.h"
#include "editor/interaction/object_commands.h"
#include "editor/interaction/selection.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/state/editor_state.h"
#include "editor/view/page_view.h"
#include "foundation/dialogs/dialog_engine.h"

namespace {

constexpr int kPercentItem = 3;

// The typed percentage, truncated towards zero; 27 when the dialog was cancelled.
int askPercentage(const ObjectBox& box, int& percent) {
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kScaleDialog.id, &listHandle);
  if (list == nullptr) return 27;
  // The dialog goes to the side away from the object.
  const int column = pageToScreenX(box.left) > 320 ? 5 : 40;
  // Stays 27 when the dialog cannot be opened, so the caller treats that like a cancel.
  int result = 27;
  if (openDialog(adjustDialogRow(7), column, 24, 6, list) == 0) {
    result = runDialog(list, lytres::kScaleDialog.focus);
    closeDialog();
  } else {
    reportInsufficientMemory();
  }
  if (result == 13) {
    // The range is tested before the cast, because converting a double that does not fit an int is
    // undefined. Anything unusable becomes 0, which the command refuses as below 1; 99.9 becomes
    // 99.
    const double value = parseNumberField(list[kPercentItem - 1]->buffer);
    percent = std::isfinite(value) && std::fabs(value) < 1e6 ? static_cast<int>(value) : 0;
  }
  globalUnlockFree(listHandle);
  return result;
}

}  // namespace

ObjectBox scaledObjectBox(const ObjectBox& box, int percent) {
  // Corners are inclusive, hence the + 1: 10..59 is 50 wide, and 150 percent gives 75, so the new
  // right edge is 10 + 75 - 1 = 84. At 1 percent the width truncates to 0 and the right edge falls
  // before the left, so callers must validate the result.
  const std::int64_t w = std::abs(box.right - box.left) + 1, h = std::abs(box.bottom - box.top) + 1;
  return {box.left, box.top, static_cast<int>(box.left + w * percent / 100 - 1),
          static_cast<int>(box.top + h * percent / 100 - 1)};
}

int scaleObjectCommand() {
  const Handle object = editorState().selectedObject;
  if (object == 0) {
    reportNoSelection();
    return 27;
  }
  const auto* r = static_cast<const std::uint8_t*>(globalLock(object));
  const int type = r != nullptr ? r[kObjType] : -1;
  if (r != nullptr) globalUnlock(object);
  if (type == static_cast<int>(ObjectType::Line)) {
    showErrorMessage(lytres::kCannotScaleLine);
    return 27;
  }
  const ObjectBox old = getObjectBox(object);
  int percent = 0;
  if (askPercentage(old, percent) != 13) return 27;
  const ObjectBox scaled = scaledObjectBox(old, percent);
  if (percent < 1 || !isValidObjectBox(scaled)) {
    showErrorMessage(lytres::kScaleRefused);
    return 27;
  }
  hideObjectMarks();
  saveUndoBox(object);
  setObjectBox(scaled, object);
  markPageModified();
  markModified();
  resizeSelectedObject(old);
  showSelectionMarks();
  return 13;
}
