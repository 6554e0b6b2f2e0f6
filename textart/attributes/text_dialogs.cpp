/*
 * Runs the justification, kerning and character spacing dialogs, each over a resource template
 * that closes with its scope. The caller's values are written only after a result other than 27.
 * Justification works through the shared icon choices, kerning reads its items once after the run,
 * and character spacing loops, redrawing a sample strip until spacingStep accepts the value.
 */
#include "textart/attributes/text_dialogs.h"

#include "foundation/input/devices.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/video/video_binding.h"
#include "textart/attributes/attribute_rules.h"
#include "textart/attributes/dialog_frame.h"
#include "textart/program/screen_frame.h"

namespace {

constexpr int kBackground = 0x2A2A;

// The choice regions of the justification icons: items 3..6 are regions 1..4.
constexpr int kJustifyFirstItem = 3;

}  // namespace

void drawJustifyIcon() {
  DialogState& state = dialogState();
  const DialogItem& item = *state.list[state.exchange];
  int x = 0, y = 0;
  customItemOrigin(item, x, y);
  hideMouse();
  drawIcon(x, y, item.owner[2]);
  // The outline lies one pixel outside the region, so inverting the current choice leaves the
  // outline itself unchanged.
  outlinePixelBox(x - 4, y - 4, x + kIconSide + 3, y + kIconSide + 3, 0);
  const int region = addDialogRegion(x - 3, y - 3, x + kIconSide + 2, y + kIconSide + 2);
  if (region == iconChoices().current) highlightIconChoice(region);
  showMouse();
}

int lfRunJustifyDialog(char& letter) {
  ResourceDialog dialog(attrres::kJustify.id);
  if (!dialog) return 27;
  for (int n = kJustifyFirstItem; n < kJustifyFirstItem + 4; ++n)
    if (DialogItem* item = dialog.item(n)) setCustomItemHandlers(drawJustifyIcon, iconChoicePress, iconChoiceRelease, item);
  // Item 4 becomes region 2 here, and region 2 becomes item 4 again after the run. This relies on
  // the icons being drawn in item order.
  beginIconChoices(1, 4, justifyItemOf(letter) - kJustifyFirstItem + 1);
  if (!dialog.open(8, 10, 42, 9)) return 27;
  setDialogLeftHandler(previousIconChoice);
  setDialogRightHandler(nextIconChoice);
  const int result = dialog.run(attrres::kJustify.focus);
  if (result == 27) return 27;
  letter = justifyLetterOf(iconChoices().current + kJustifyFirstItem - 1);
  return 13;
}

int lfRunKerningDialog(int& value, bool& on) {
  ResourceDialog dialog(attrres::kKerning.id);
  DialogItem* box = dialog.item(3);
  DialogItem* field = dialog.item(4);
  if (!dialog || box == nullptr || field == nullptr) return 27;
  box->checked = on ? 1 : 0;
  setFieldNumber(field, value, false);
  if (!dialog.open(8, 10, 44, 7)) return 27;
  const int result = dialog.run(attrres::kKerning.focus);
  if (result == 27) return 27;
  on = box->checked != 0;
  // The number is handed back as typed, without a range check here.
  value = fieldNumber(field);
  return 13;
}

int lfRunCharSpacingDialog(int& spacing) {
  ResourceDialog dialog(attrres::kCharSpacing.id);
  DialogItem* field = dialog.item(5);
  if (!dialog || field == nullptr) return 27;
  int value = spacing;
  setFieldNumber(field, value, false);
  if (!dialog.open(5, 10, 34, 9)) return 27;
  const DialogState& state = dialogState();
  const int stripX = cellPixelX(state.originColumn + 1), stripWidth = 248;
  const int stripY = cellPixelY(state.originRow + 2) - (videoMode() == 6 ? 9 : 0);
  int focus = attrres::kCharSpacing.focus;
  for (;;) {
    hideMouse();
    fillPixelBox(stripX, stripY, stripX + stripWidth - 1, stripY + kIconSide - 1, kBackground);
    // Whole icons are set `value` pixels apart, and a negative value makes them overlap. The pitch
    // value + kIconSide must stay above zero, or the loop would not end.
    for (int x = stripX; x + kIconSide <= stripX + stripWidth; x += value + kIconSide) drawIcon(x, stripY, 21);
    showMouse();
    setFieldNumber(field, value, true);
    const int result = dialog.run(focus);
    if (result == 27) return 27;
    // The field is read afresh, so a button steps the typed number. Enter on a value out of range
    // does not end the loop.
    const SpacingStep step = spacingStep(result == 13 ? 13 : result, fieldNumber(field));
    if (step.beep) beep();
    value = step.value;
    focus = step.focus;
    if (step.ends) break;
  }
  spacing = value;
  return 13;
}
