// The command keys outside text editing. The keys that run menu items (F1, F3 to F5, F7, F9, F10,
// Shift+F3 to Shift+F5, Shift+F8, Shift+F9, Ctrl+E, Ctrl+F) are the menus' shortcuts; F2 and Shift+F2
// are the zoom steps of the main loop; this table has the rest.
#include <algorithm>

#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "editor/clipboard/clipboard.h"
#include "editor/interaction/selection.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/debug/debug.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/tables/block_access.h"

namespace {

// Maps key codes to actions on the selection, the page view and the document. handleCommandKey is
// the entry point, and its result tells the caller whether the code was taken. The scrolling keys
// all meet in setScrollY, which stores the new top before it updates the visible area and redraws.
// The keys that alter an object or the header write straight into the record's bytes.
void deleteKey() {
  if (hasMultiSelection()) deleteSelectedObjects(0);
  else if (editorState().selectedObject != 0) deleteSelectedObject();
}

// "+" fills the selected object, "-" empties it: a bitmap picture by its fill flag, other objects but
// page numbers and lines by their fill byte.
void setFill(bool fill) {
  const Handle object = editorState().selectedObject;
  auto* r = object ? static_cast<std::uint8_t*>(globalLock(object)) : nullptr;
  if (r == nullptr) return;
  const auto type = static_cast<ObjectType>(r[kObjType]);
  bool changed = true;
  if (type == ObjectType::Bitmap) {
    const std::uint16_t flags = doc::u16At(r, kObjFlags);
    // Only bit 0 changes; the other flags in the word are kept.
    doc::putU16(r, kObjFlags, static_cast<std::uint16_t>(fill ? flags | 1 : flags & ~1));
  } else if (type != ObjectType::PageNumber && type != ObjectType::Line && r[kObjFill] == (fill ? 0 : 1)) {
    // Reached only when the byte holds exactly the opposite state, 0 for filling or 1 for
    // emptying, so another fill index, say 5, is left alone by both keys.
    r[kObjFill] = fill ? 1 : 0;
    if (fill) r[45] = 0;
  } else {
    changed = false;
  }
  // Unlocked on both paths, and before the redraw; `r` must not be used after this.
  globalUnlock(object);
  if (changed) markAndRedrawSelected();
}

void setScrollY(int y) {
  PageView& v = pageView();
  // No redraw when the view is already there, for example on Home at the top of the page.
  if (y == v.visible.top) return;
  v.visible.top = std::max(0, y);
  updateVisibleArea();
  redrawPageView();
}

void pageUp() {
  const PageView& v = pageView();
  if (v.visible.top == 0) {
    beep();
    return;
  }
  setScrollY(std::max(0, v.visible.top - pagingDistance()));
  waitButtonRelease();
}

void pageDown() {
  const PageView& v = pageView();
  const int d = pagingDistance();
  // Moves a full step while another would still fit, else goes to the last screenful. With a page
  // height of 1000, a step of 100 and view edges 149 apart, 700 goes to 800, and 800 goes to 1000
  // - 149 - 1 = 850.
  int y = v.visible.top + 2 * d < v.pageHeight ? v.visible.top + d : v.pageHeight + v.viewTop - v.viewBottom - 1;
  // Negative when the page is shorter than the view; the view then stays where it is.
  if (y >= 0) setScrollY(y);
  waitButtonRelease();
}

void markFrameShiftF6() {
  const ObjectRef ref = selectedRef();
  if (ref.type != static_cast<int>(ObjectType::Rectangle)) return;
  const tables::BlockAccess bytes(ref.handle);
  if (!bytes) return;
  std::uint8_t* r = bytes.bytes().data();
  // A rectangle without a text frame has frame id 0 and is left unmarked.
  if (doc::u16At(r, kObjFrameId) != 0) {
    r[1] = static_cast<std::uint8_t>(r[1] | 0x80);
    markPageModified();
  }
}

void toggleLayerBit() {
  if (const tables::BlockAccess bytes(getDocHeader()); bytes) {
    std::uint8_t* h = bytes.bytes().data();
    // Exclusive-or flips this one bit, so a second press restores the word.
    doc::putU16(h, kHdrLayerWord, doc::u16At(h, kHdrLayerWord) ^ 0x4000);
  }
  redrawView();
}

void goToPage(int n) {
  // stepPage takes a signed distance: from page 5, going to page 1 passes -4.
  const int step = n - documentState().currentPage;
  if (step == 0) return;
  // The page is shown only if the step succeeded.
  if (stepPage(step)) showCurrentPage();
}

}  // namespace

bool handleCommandKey(int code) {
  switch (code) {
    // Code 0 counts as handled though nothing is done, as does 0x4200 below.
    case 0: return true;
    case 8:
    case 0x5300: deleteKey(); return true;
    case 0x2B: setFill(true); return true;
    case 0x2D: setFill(false); return true;
    case 0x4000:
      globalCompactAll();
      resetMouse();
      return true;
    case 0x4200: return true;
    case 0x4700:
    case 0x8400: setScrollY(0); return true;
    case 0x4900: pageUp(); return true;
    case 0x4F00:
    case 0x7600: {
      const PageView& v = pageView();
      // Puts the page's end at the bottom of the view; a page shorter than the view is held at top
      // 0.
      setScrollY(std::max(0, v.pageHeight - (v.viewBottom - v.viewTop)));
      return true;
    }
    case 0x5100: pageDown(); return true;
    case 0x5400:
      debugClearScreen();
      globalDumpUsage();
      globalDumpHandles();
      return true;
    case 0x5900: markFrameShiftF6(); return true;
    case 0x5A00: snapToGridCommand(); return true;
    case 0x5F00: toggleLayerBit(); return true;
    case 0x7500: goToPage(documentState().pageCount); return true;
    case 0x7700: goToPage(1); return true;
    // Tells the caller that the key is still unhandled.
    default: return false;
  }
}
