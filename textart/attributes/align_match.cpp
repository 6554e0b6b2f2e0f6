#include "textart/attributes/align_match.h"

#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/resources/resource_file.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/video/video_binding.h"
#include "platform/bios/bios.h"
#include "textart/attributes/attribute_resources.h"
#include "textart/attributes/attribute_rules.h"
#include "textart/attributes/dialog_frame.h"
#include "textart/edit/object_commands.h"
#include "textart/edit/object_geometry.h"
#include "textart/edit/undo.h"
#include "textart/layout/text_layout.h"
#include "textart/math/view_geometry.h"
#include "textart/model/object_list.h"
#include "textart/program/qvp_program.h"
#include "textart/render/effect_renderer.h"
#include "textart/resources/qvp_resources.h"

namespace {

int pickCounter = 0;
int choice = 1;

void armPickMode(int mode) {
  if (selection().handle != kNoHandle) lfDeselect();
  setToolMode(mode);
  setToolCursor(mode);
  Handle text = kNoHandle;
  const char* prompt = getResourceString(qvpres::kToolPrompt.id, &text);
  showStatusLine(prompt ? prompt : "");
  if (text) globalUnlockFree(text);
  pickCounter = 0;
  setToolArmed(1);
}

// The end of one application: the mode stays with Shift, else the pointer tool comes back.
void endPick(bool shift) {
  if (!shift) resetToolState();
}

// The clicked object's mark while the dialog runs: an exclusive-or frame round it (drawn twice, gone).
void xorMark(Handle object) {
  BoxRect b;
  {
    LockedObject o(object);
    if (!o) return;
    b = o->bounds();
  }
  const BoxRect r{lfPageToScreenX(lfTwipsToViewX(b.left)), lfPageToScreenY(lfTwipsToViewY(b.top)),
                  lfPageToScreenX(lfTwipsToViewX(b.right)), lfPageToScreenY(lfTwipsToViewY(b.bottom))};
  hideMouse();
  setFullScreenClip();
  for (int inset : {2, 3}) {
    const int x1 = std::min(r.left, r.right) - inset, x2 = std::max(r.left, r.right) + inset;
    const int y1 = std::min(r.top, r.bottom) - inset, y2 = std::max(r.top, r.bottom) + inset;
    videoXorLine(x1, y1, x2, y1);
    videoXorLine(x1, y2, x2, y2);
    videoXorLine(x1, y1 + 1, x1, y2 - 1);
    videoXorLine(x2, y1 + 1, x2, y2 - 1);
  }
  showMouse();
}

// An align icon: the reference (grey) and where the clicked box goes for the item's choice (outline).
void drawAlignIcon() {
  DialogState& state = dialogState();
  const DialogItem& item = *state.list[state.exchange];
  const int n = state.exchange - 1;  // items 3..17 are choices 1..15
  int x = 0, y = 0;
  customItemOrigin(item, x, y);
  const int w = 5 * cellWidth(), h = 4 * cellHeight();
  hideMouse();
  fillPixelBox(x, y, x + w - 1, y + h - 1, 0x2A2A);
  const BoxRect reference{20, 20, 40, 40}, moved{8, 8, 18, 16};
  const auto placed = alignedBounds(reference, moved, n - 1, 1000, 1000);
  const auto px = [&](int v) { return x + v * (w - 1) / 60; };
  const auto py = [&](int v) { return y + v * (h - 1) / 60; };
  static constexpr std::uint8_t kGrey[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  fillPixelBox(px(reference.left), py(reference.top), px(reference.right), py(reference.bottom), 0, kGrey);
  if (placed) outlinePixelBox(px(placed->left), py(placed->top), px(placed->right), py(placed->bottom), 0);
  const int region = addDialogRegion(x, y, x + w - 1, y + h - 1);
  if (region == iconChoices().current) highlightIconChoice(region);
  showMouse();
}

constexpr int kFirstAlignItem = 3;

}  // namespace

int alignChoice() { return choice; }
void setAlignChoice(int value) { choice = value >= 1 && value <= kAlignChoices ? value : 1; }

int lfAlignTool() {
  armPickMode(kToolModeAlign);
  return 0;
}

int lfMatchSizeTool() {
  armPickMode(kToolModeMatchSize);
  return 0;
}

bool pickToolClick(const EventRecord& press, const ObjectRef& clicked) {
  const int mode = getCursorShape();
  if (mode != kToolModeAlign && mode != kToolModeMatchSize) return false;
  if (pickCounter == 0) {
    pickCounter = 1;
    return false;
  }
  const bool shift = (press.shift & 3) != 0;
  if (mode == kToolModeAlign) lfRunAlignDialog(clicked, shift);
  else lfMatchSelectionSize(clicked, shift);
  return true;
}

bool alignToSelection(const ObjectRef& clicked) {
  lfClearUndo();
  BoxRect reference, target;
  {
    LockedObject r(selection().handle), t(clicked.handle);
    if (!r || !t) return false;
    reference = r->bounds();
    target = t->bounds();
  }
  const auto placed = alignedBounds(reference, target, choice, lfViewToTwipsX(lfGetPageWidth()),
                                    lfViewToTwipsY(lfGetPageHeight()));
  if (!placed) {
    lfShowErrorMessage(qvpres::kAlignLeavesPage.id);
    return false;
  }
  setObjectBounds(clicked.handle, *placed, false);
  lfRedrawView();
  return true;
}

int lfRunAlignDialog(const ObjectRef& clicked, bool shift) {
  if (selection().handle == kNoHandle) {
    bios::beep();
    return 0;
  }
  if (clicked.handle == selection().handle) {
    lfShowErrorMessage(qvpres::kAlignWithItself.id);
    return 0;
  }
  xorMark(clicked.handle);
  int result = 27;
  {
    ResourceDialog dialog(attrres::kAlign.id);
    if (dialog && dialog.item(kFirstAlignItem + kAlignChoices - 1)) {
      for (int n = 0; n < kAlignChoices; ++n)
        setCustomItemHandlers(drawAlignIcon, iconChoicePress, iconChoiceRelease, dialog.item(kFirstAlignItem + n));
      beginIconChoices(1, kAlignChoices, choice);
      if (dialog.open(4, 20, 36, 19)) {
        setDialogLeftHandler(previousIconChoice);
        setDialogRightHandler(nextIconChoice);
        result = dialog.run(attrres::kAlign.focus);
        if (result != 27) choice = iconChoices().current;
      }
    }
  }
  xorMark(clicked.handle);
  if (result == 27) return 0;
  alignToSelection(clicked);
  endPick(shift);
  return 0;
}

void lfMatchSelectionSize(const ObjectRef& clicked, bool shift) {
  const Handle reference = selection().handle;
  if (reference != kNoHandle && clicked.handle != reference) {
    BoxRect from;
    int angle = 0;
    {
      LockedObject r(reference);
      if (r) {
        from = r->box();
        angle = r->angle();
      }
    }
    {
      LockedObject t(clicked.handle);
      if (t) {
        const BoxRect old = t->box();
        const BoxRect box{old.left, old.top, static_cast<std::int16_t>(old.left + (from.right - from.left)),
                          static_cast<std::int16_t>(old.top + (from.bottom - from.top))};
        t->setBox(box);
        t->setAngle(angle);
        t->setBounds(rotatedBoundingBox(box, angle));
        if (t->shapeType() == kShapeLine) {
          const Fixed* sine = lockSineTable();
          const PackedPoint a = rotatePointInBox(box.left, box.top, angle, box, sine);
          const PackedPoint b = rotatePointInBox(box.right, box.bottom, angle, box, sine);
          unlockSineTable();
          t->setLineStart({pointX(a), pointY(a)});
          t->setLineEnd({pointX(b), pointY(b)});
        }
      }
    }
    lfMarkModified();
    keepObjectOnPage(clicked.handle);
    layoutEffectObject(clicked.handle);
    lfRedrawView();
  }
  flushInput(isMousePresent());
  lfClearUndo();
  endPick(shift);
}
