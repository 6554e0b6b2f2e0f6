// The main loop: one event a pass, routed to the menus, the toolbox, the scroll bars or the page view;
// the idle work when the queue is empty.
#include <algorithm>
#include <cstdlib>

#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "editor/chaining/chains.h"
#include "editor/clipboard/clipboard.h"
#include "editor/commands/objects/align.h"
#include "editor/commands/objects/match_size.h"
#include "editor/commands/runaround/runaround.h"
#include "editor/interaction/creation.h"
#include "editor/interaction/selection.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/menus.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_entry.h"
#include "editor/toolbox/toolbox.h"
#include "editor/view/page_view.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/cursors.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "foundation/scrollbars/view_scrolling.h"
#include "platform/bios/bios.h"

namespace {

constexpr int kIdleSteps = 4096;
constexpr std::uint16_t kCtrlShift = 0x04, kAltShift = 0x08;
constexpr int kChooseFontKey = 0x5B00;  // Shift+F8
constexpr int kCornerBox = 7;
constexpr int kArrowScroll = 16;

struct LoopState {
  EventRecord currentEvent;
  int idleCountdown = kIdleSteps;
  int menuIndex = 1;
};
LoopState gLoop;

// After a command: the menu prompt, or, while a tool waits, its prompt again in place of the item's help.
void promptUnlessPending() {
  if (!shellState().toolPending) {
    showMenuPrompt();
  } else {
    showLastStatusLine();
  }
}

void dispatchMenus(int how) {
  const MenuBar& bar = menuBar();
  int result = 0;
  for (;;) {
    result = trackMenu(gLoop.menuIndex, getMenu(bar, gLoop.menuIndex), bar.titleRegions, kMenuHotLetters,
                       kMenuAltCodes, how, shellState().mousePresent);
    if (result < kMenuMoveBase) break;
    gLoop.menuIndex = result - kMenuMoveBase;
  }
  if (result < 1 || result == kMenuCancel) {
    showMenuPrompt();
    return;
  }
  const MenuHandler handler = getMenuItemHandler(bar, gLoop.menuIndex, result);
  if (handler == nullptr) return;
  if (handler != undoCommand) clearUndo();
  if (handler() != -1) {
    promptUnlessPending();
    return;
  }
  if (askSaveIfModified() == 27) return;
  exitProgram(kExitOk);
}

}  // namespace

void commandKey(const EventRecord& event) {
  if (runMenuShortcut(event.code)) {
    promptUnlessPending();
    return;
  }
  if (event.code == 0x3C00) {  // F2
    zoomOutStep();
    return;
  }
  if (event.code == 0x5500) {  // Shift+F2
    zoomInStep();
    return;
  }
  if (event.code == 0x5E00) {  // Ctrl+F1
    rewrapAllFrames();
    return;
  }
  if (handleCommandKey(event.code)) return;
  // Keys the text editor hands on that are no command here.
  if (isEditingText()) {
    beep();
    return;
  }
  showErrorText("A text frame must first be created to enter text!");
}

namespace {

void keyEvent(const EventRecord& event) {
  if ((event.shift & kAltShift) != 0) {
    // Alt with a menu's key opens that menu at once; Alt alone starts at the bar.
    for (int m = 1; m <= kMenuCount; ++m) {
      if (kMenuAltCodes[m - 1] == event.code) {
        clickRegion(menuBar().titleRegions, m);
        return;
      }
    }
    gLoop.menuIndex = 1;
    dispatchMenus(kTrackByKeyboard);
    return;
  }
  if (isEditingText()) {
    handleEditKey(event);
    return;
  }
  commandKey(event);
}

void buttonUp(const EventRecord& event) {
  editState().lastMouseEvent = kEventButtonUp;
  const int cell = toolCellAt(event.x, event.y);
  if (cell == 0) {
    releaseToolCell();
    return;
  }
  releaseToolCell();
  clearUndo();
  runToolHandler(cell);
  promptUnlessPending();
}

void buttonDown(const EventRecord& event) {
  const std::uint32_t point = packPoint(event.y, event.x);
  const int title = hitRegion(menuBar().titleRegions, point);
  if (title > 0) {
    gLoop.menuIndex = title;
    dispatchMenus(kTrackByMouse);
    return;
  }
  if (const int cell = toolCellAt(event.x, event.y); cell > 0) {
    pressToolCell(cell);
    return;
  }
  releaseToolCell();
  const Handle regions = editorState().workAreaRegions;
  const int region = hitRegion(regions, point);
  if (region == kRegionVerticalTrack || region == kRegionHorizontalTrack) {
    EventRecord held = event;
    const int position = region == kRegionVerticalTrack ? verticalThumbPosition() : horizontalThumbPosition();
    const int moved = trackScrollThumb(regions, &held, position, region);
    if (moved != 0) scrollViewToPosition(region, moved);
    return;
  }
  if (region == kCornerBox) {
    rewrapAllFrames();
    return;
  }
  if (region >= 1 && region <= 5) {
    scrollView(region, kArrowScroll);
    return;
  }
  if (getToolMode() == kToolCreate) {
    rubberBandCreate(event);
    return;
  }
  if (getToolMode() == kToolRunAround) {
    runaroundClick(pageHitTest(event).handle, event.shift & 0x03);
    waitButtonRelease();
    return;
  }
  if (getToolMode() == kToolLinkFrames || getToolMode() == kToolUnlinkFrame) {
    const Handle object = pageHitTest(event).handle;
    if (getToolMode() == kToolLinkFrames) {
      linkFramesClick(object, event);
    } else {
      unlinkFrameClick(object, event);
    }
    waitButtonRelease();
    return;
  }
  // Ctrl+click with the text tool chooses the font (of the edited text, or of new text).
  if (getToolMode() == kToolText && (event.shift & kCtrlShift) != 0) {
    waitButtonRelease();
    runMenuShortcut(kChooseFontKey);
    return;
  }
  // While the button that placed the cursor is held, the selection follows the pointer, also outside
  // the frame.
  if (isEditingText() && editState().lastMouseEvent == kEventButtonDown && editorState().selectedObject != 0) {
    startTextEntry(editorState().selectedObject, event);
    return;
  }
  // A click into the edited frame, or into a frame with the text tool, types there.
  const ObjectRef hit = pageHitTest(event);
  if (hit.type == static_cast<int>(ObjectType::Rectangle) &&
      (getToolMode() == kToolText || hit.handle == editorState().selectedObject) &&
      (isEditingText() || getToolMode() == kToolText)) {
    // Another frame takes the selection: the marks go from the one left and show on the one typed in.
    if (hit.handle != editorState().selectedObject) hideObjectMarks();
    if (!startTextEntry(hit.handle, event) && !isEditingText()) restorePointerTool();
    if (isEditingText()) showObjectMarks();
    return;
  }
  // The page: a click on an object selects it (with the text tool, an object that is no text frame resets
  // the tool and is selected as by the pointer); a click on an empty spot ends the tool, any editing and
  // the selection.
  if (isEditingText()) endTextEditing();
  if (hit.handle != kNoHandle && getToolMode() == kToolText) {
    deselectAll();
    resetCommandMode();
  }
  if (hit.handle != kNoHandle && getToolMode() == kToolCrop) {
    cropPicture(hit.handle);
    return;
  }
  // Align and Match Size: the first click picks the reference, each later one is placed or sized by it.
  if (hit.handle != kNoHandle && editorState().selectedObject != 0 &&
      (getToolMode() == kToolAlign || getToolMode() == kToolMatchSize)) {
    if (getToolMode() == kToolAlign) runAlignDialog(hit.handle, event.shift & 3);
    else matchSelectionSize(hit.handle, event.shift & 3);
    return;
  }
  if (hit.handle != kNoHandle) {
    pageClick(event);
    return;
  }
  deselectAll();
  setToolMode(kToolPointer);
  setArrowCursor();
  shellState().toolPending = false;
  showMenuPrompt();
}

void idleWork() {
  if (isEditingText()) {
    std::uint32_t now = 0;
    getTicks(&now);
    blinkTextCursor(now);
    // A redraw that a key cut short is finished as soon as no input waits; it still yields to the next key.
    if (renderOwed() && !hasTextSelection()) rerenderEditedFrame();
    return;
  }
  if (--gLoop.idleCountdown > 0) return;
  globalIdle();
  gLoop.idleCountdown = kIdleSteps;
}

// The mouse wheel scrolls the page view, three scroll-arrow steps a notch.
void wheelScroll() {
  const int notches = mouseWheel();
  for (int i = 0; i < std::abs(notches); ++i) scrollView(notches > 0 ? 1 : 2, 3 * kArrowScroll);
}

}  // namespace

void runOnePass() {
  pollInput(shellState().mousePresent);
  if (shellState().mousePresent) wheelScroll();
  if (!getEvent(&gLoop.currentEvent)) {
    idleWork();
    return;
  }
  // A Shift or Ctrl key held alone queues a key event of code 0 at every poll: those are passed over, so
  // that they cannot fill the queue and crowd out the mouse during a Shift-click.
  while (gLoop.currentEvent.type == kEventKey && gLoop.currentEvent.code == 0 &&
         (gLoop.currentEvent.shift & kAltShift) == 0) {
    if (!getEvent(&gLoop.currentEvent)) return;
  }
  gLoop.idleCountdown = kIdleSteps;  // 4096 empty polls in a row make one idle step
  const EventRecord event = gLoop.currentEvent;
  switch (event.type) {
    case kEventKey: keyEvent(event); break;
    case kEventButtonUp: buttonUp(event); break;
    case kEventButtonDown: buttonDown(event); break;
    default: break;
  }
}

void mainLoop() {
  for (;;) runOnePass();
}
