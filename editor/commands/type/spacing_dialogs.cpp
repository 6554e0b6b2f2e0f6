// The spacing dialogs 703, 704 and 706.
#include "editor/commands/type/spacing_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/record_bytes.h"
#include "document/stories/story_records.h"
#include "editor/commands/type/frame_attributes.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/state/editor_state.h"
#include "editor/toolbox/icon_file.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/devices.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/video/video_binding.h"

namespace {

// Runs one dialog loop for three spacing settings, each described by a constant that gives its
// attribute, range, sample direction and layout. The stored value is read from the selected frame,
// converted to points, and stepped or typed until OK or Esc. Each pass redraws the sample and the
// field from the same value, then takes the next number back from the field's text. Only after the
// dialog is closed is the scope asked for and the value written back.
constexpr SpacingDialog kCharSpacing{lytres::kCharSpacingDialog, FrameAttribute::CharSpacing, -18, 36, true, 5, 34, 9};
constexpr SpacingDialog kLineSpacing{lytres::kLineSpacingDialog, FrameAttribute::LineSpacing, -18, 72, false, 6, 22, 13};
constexpr SpacingDialog kParaSpacing{lytres::kParaSpacingDialog, FrameAttribute::ParagraphSpacing, -18, 72, false, 6, 22, 13};

constexpr int kSampleIcon = 43;

// The number in the three characters after the field's bracket.
int fieldNumber(const DialogItem* field) {
  // Four zeroed bytes for three copied characters keep the text terminated for strtol; a missing
  // buffer reads as 0.
  char digits[4] = {};
  if (field->buffer != nullptr) std::memcpy(digits, field->buffer + 1, 3);
  return static_cast<int>(std::strtol(digits, nullptr, 10));
}

void setFieldNumber(DialogItem* field, int value) {
  char text[16];
  // Values from -99 to 999 fill exactly five characters, so the copy overwrites the brackets and
  // digits and leaves whatever follows them in the buffer.
  std::snprintf(text, sizeof text, "[%3d]", value);
  if (field->buffer != nullptr) std::memcpy(field->buffer, text, 5);
}

// The sample: icon 43 repeated every value + 32 pixels over a grey box.
void drawSample(const SpacingDialog& d, int value) {
  const DialogState& ds = dialogState();
  const int cw = cellWidth(), ch = cellHeight();
  int x, y, width, height;
  if (d.horizontal) {
    x = ds.originColumn * cw;
    y = (ds.originRow + 1) * ch - (videoMode() == 6 ? 9 : 0);
    width = 248;
    height = 32;
  } else {
    x = 8 * ds.originColumn + 8;
    y = ds.originRow * ch;
    width = 32;
    height = 9 * ch;
  }
  const std::uint16_t kept = videoGetColor();
  videoSetColor(7);
  videoSetFillPattern(kGreyPattern);
  videoDrawBox(kShapeFilled, x, y, x + width - 1, y + height - 1);
  videoSetColor(kept);
  // The icons' pitch: -18 gives 14 pixels, so they overlap, and 36 gives 68.
  const int step = value + 32;
  // A pitch of zero or less would never reach the end of the box, and the loop below would not
  // stop.
  if (step <= 0) return;
  const int extent = d.horizontal ? width : height;
  // Only icons that fit whole are drawn: at value 0 in the 248 pixel box, n runs to 6 (6 * 32 + 31
  // = 223), as a further one would need 255.
  for (int n = 0; n * step + 31 < extent; ++n) drawIcon(d.horizontal ? x + n * step : x, d.horizontal ? y : y + n * step, kSampleIcon);
}

int runSpacingDialog(const SpacingDialog& d) {
  const std::uint16_t frameId = selectedFrameId();
  if (frameId == 0) {
    reportNoTextFrame();
    return 0;
  }
  const Handle frame = getFrameRecord(frameId);
  const auto* f = frame != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(frame)) : nullptr;
  if (f == nullptr) {
    beep();
    return 0;
  }
  // Indexed by the attribute's numeric value, so the order here must stay that of the
  // FrameAttribute enumerators.
  static constexpr std::size_t kField[] = {kAttrLineSpacing, kAttrCharSpacing, kAttrParaSpacing};
  // Stored in twentieths of a point; the division drops a fraction, so 250 shows as 12.
  const int start = doc::i16At(f, kFrameAttrs + kField[static_cast<std::size_t>(d.attribute)]) / 20;
  globalUnlock(frame);

  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(d.dialog.id, &listHandle);
  if (list == nullptr) return 0;
  // valueItem counts from 1, the list from 0.
  DialogItem* field = list[d.valueItem - 1];
  const int minusFocus = d.valueItem - 2, plusFocus = d.valueItem - 1;
  int value = start;
  int focus = d.dialog.focus;
  // Starts as Esc, so a dialog that fails to open ends below like a cancelled one.
  int answer = 27;
  if (openDialog(adjustDialogRow(5), 10, d.width, d.height, list) == 0) {
    for (;;) {
      hideMouse();
      drawSample(d, value);
      setFieldNumber(field, value);
      drawCellText(dialogState().originRow + field->row, dialogState().originColumn + field->column, field->buffer);
      showMouse();
      answer = runDialog(list, focus);
      if (answer == 27) break;
      if (answer != 1 && answer != 2 && answer != 13) continue;
      // Steps from the field's text rather than from `value`, so a number typed before pressing
      // plus or minus counts.
      const SpacingStep next = stepSpacingValue(d, fieldNumber(field), answer);
      value = next.value;
      if (next.beeped) beep();
      focus = answer == 1 ? minusFocus : answer == 2 ? plusFocus : d.valueItem;
      // OK on a number out of range keeps the dialog open with the clamped value shown, to be
      // confirmed again.
      if (answer == 13 && !next.beeped) break;
    }
    closeDialog();
  }
  globalUnlockFree(listHandle);
  if (answer == 27) return 0;
  const int scope = askAttributeScope();
  // An unchanged value is not written, in any scope; this also keeps a stored fraction, since 250
  // shown as 12 would otherwise become 240.
  if (scope == kScopeCancelled || value == start) return 0;
  applyAttributeInScope(scope, frameId, d.attribute, value * 20);
  refreshAfterTextChange();
  return 0;
}

}  // namespace

// The step comes before the range test: plus at 36 in character spacing makes 37, which returns 36
// with a beep. OK takes no step and only has its number tested.
SpacingStep stepSpacingValue(const SpacingDialog& d, int value, int result) {
  if (result == 1) --value;
  if (result == 2) ++value;
  if (value < d.minimum) return {d.minimum, true};
  if (value > d.maximum) return {d.maximum, true};
  return {value, false};
}

int runCharSpacingDialog() { return runSpacingDialog(kCharSpacing); }
int runLineSpacingDialog() { return runSpacingDialog(kLineSpacing); }
int runParaSpacingDialog() { return runSpacingDialog(kParaSpacing); }
