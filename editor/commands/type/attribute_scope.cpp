// The scope question and the redraw after a change of a frame's settings.
#include "document/model/page_objects.h"
#include "editor/commands/type/frame_attributes.h"
#include "editor/resources/lyt_resources.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_entry.h"
#include "editor/workspace/workspace.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/video/video_binding.h"

// Answers what a change of frame settings needs to know: which frame is meant, how far the change
// reaches, what to redraw and how many twips the chosen measuring unit has.
std::uint16_t selectedFrameId() {
  const Handle object = editorState().selectedObject;
  return object != kNoHandle ? textFrameIdOf(object) : static_cast<std::uint16_t>(editorState().editedFrame);
}

int askAttributeScope() {
  if (editState().editMode == kModeWholeStory) return kScopeStory;
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kScopeDialog.id, &listHandle);
  if (list == nullptr) return kScopeCancelled;
  // Stays cancelled when the dialog cannot be opened or ends with 27; the item list is freed
  // either way.
  int scope = kScopeCancelled;
  if (openDialog(7, 10, 18, 9, list) == 0) {
    const int answer = runDialog(list, lytres::kScopeDialog.focus);
    closeDialog();
    // Only the first two choices are tested; with neither selected, the answer is every story.
    if (answer != 27) scope = list[1]->selected ? kScopeFrame : list[2]->selected ? kScopeStory : kScopeAllStories;
  }
  globalUnlockFree(listHandle);
  return scope;
}

void refreshAfterTextChange() {
  redrawPageView();
  videoResetClip();
}

double twipsPerUnit() {
  switch (editorState().workspace.measureUnit) {
    case kUnitPicas: return 240;
    case kUnitCentimetres: return static_cast<double>(566.929f);  // the single-precision factor
    default: return 1440;
  }
}
