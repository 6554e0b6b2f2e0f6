/*
 * Shows the selected object's position, size, name and switches in a dialog and writes back what
 * was typed. objectSpecsCommand works in three stages: it fills the items from the locked record,
 * unlocks the record while the dialog runs, then checks the numbers and locks the record anew to
 * store them. unitScale gives the factors for both directions between view units and the chosen
 * measure. Cancelled or refused input leaves before the typed values reach the record.
 */
#include "editor/commands/objects/object_details.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "editor/clipboard/clipboard.h"
#include "editor/commands/document/new_document.h"
#include "editor/commands/preferences/preferences.h"
#include "editor/commands/runaround/runaround.h"
#include "editor/interaction/object_commands.h"
#include "editor/interaction/selection.h"
#include "editor/objects/object_geometry.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_entry.h"
#include "editor/view/page_view.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/video/video_binding.h"

namespace {

using doc::i16At;
using doc::putU16;
using doc::u16At;

// The items of the dialog.
constexpr int kUnitItem = 2, kMemoryItem = 3, kSwitchA = 9, kSwitchB = 10, kSwitchC = 11, kSwitchD = 12,
              kRunaroundItem = 13, kPlaceholderItem = 14, kKindItem = 15, kLeftItem = 20, kTopItem = 21,
              kWidthItem = 22, kHeightItem = 23, kNameItem = 24;
constexpr int kNumberWidth = 7;
constexpr double kTwipsPerInch = 1440.0;

// View units per measurement unit, across and down, at the current zoom.
struct UnitScale {
  double xf, yf;
};

// Without a usable resolution 72 is assumed. A unit of 1440 twips then makes 72 * 1440 / 1440 = 72
// view units.
UnitScale unitScale(const MeasureUnit& unit) {
  const VideoState* video = videoGetState();
  const double dpiX = video != nullptr && video->resolutionX > 0 ? video->resolutionX : 72.0;
  const double dpiY = video != nullptr && video->resolutionY > 0 ? video->resolutionY : 72.0;
  return {dpiX * unit.twips / kTwipsPerInch, dpiY * unit.twips / kTwipsPerInch};
}

// An item that does not apply becomes empty text instead of being removed, so the others keep
// their numbers.
void blankItem(DialogItem* d) {
  d->type = kItemStaticText;
  d->text = "";
}

// Gives -1 for what is not finite or reaches 1e6 in size, so the caller's test for negative values
// catches these too.
double typedNumber(DialogItem* d) {
  const double v = parseNumberField(d->buffer);
  return std::isfinite(v) && std::fabs(v) < 1e6 ? v : -1.0;
}

}  // namespace

int objectSpecsCommand() {
  const Handle object = editorState().selectedObject;
  if (object == 0) {
    beep();
    return 27;
  }
  endTextEditing();
  auto* r = static_cast<std::uint8_t*>(globalLock(object));
  if (r == nullptr) return 27;
  const int type = r[kObjType];
  const bool line = type == static_cast<int>(ObjectType::Line);
  bool horizontal = false, vertical = false;
  if (line) {
    // The box is four words, left, top, right, bottom: equal top and bottom mean a level line.
    horizontal = i16At(r, kObjBox + 1 * 2) == i16At(r, kObjBox + 3 * 2);
    vertical = i16At(r, kObjBox) == i16At(r, kObjBox + 2 * 2);
    if (!horizontal && !vertical) {
      globalUnlock(object);
      showErrorMessage(lytres::kSlopedLineSpecs);
      return 27;
    }
    // The line's ends in ascending order along its length.
    const std::size_t a = vertical ? kObjBox + 2 : kObjBox, b = a + 4;
    // A line stored from 90 to 20 becomes 20 to 90, so that the left or top field shows its lower
    // end. The record is changed here already and stays so if the dialog is cancelled.
    if (i16At(r, a) > i16At(r, b)) {
      const std::uint16_t t = u16At(r, a);
      putU16(r, a, u16At(r, b));
      putU16(r, b, t);
    }
  }
  const bool textFrame = type == static_cast<int>(ObjectType::Rectangle) && u16At(r, kObjFrameId) != 0;
  const std::uint16_t flags = u16At(r, kObjFlags);
  // From the record held: getObjectBox would end this lock, and the allocations below move the block.
  const ObjectBox old = readObjectBox(r);
  const MeasureUnit unit = measureUnitOf(editorState().workspace.measureUnit);
  const UnitScale f = unitScale(unit);

  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kObjectSpecsDialog.id, &listHandle);
  if (list == nullptr) {
    globalUnlock(object);
    return 27;
  }
  // Has to live until the dialog closes, since the item holds a pointer to it.
  char memory[32];
  std::snprintf(memory, sizeof memory, "%lu bytes", static_cast<unsigned long>(objectSize(object)));
  dialogItem(list, kUnitItem)->text = unit.name;
  dialogItem(list, kMemoryItem)->text = memory;
  // Across a line the field shows the thickness, not the extent of the box, which would be 1.
  const double width = vertical ? r[kObjLineWidth] / f.xf : (std::abs(old.right - old.left) + 1) / f.xf;
  const double height = horizontal ? r[kObjLineWidth] / f.yf : (std::abs(old.bottom - old.top) + 1) / f.yf;
  formatNumberField(dialogItem(list, kLeftItem)->buffer, old.left / f.xf, kNumberWidth);
  formatNumberField(dialogItem(list, kTopItem)->buffer, old.top / f.yf, kNumberWidth);
  formatNumberField(dialogItem(list, kWidthItem)->buffer, width, kNumberWidth);
  formatNumberField(dialogItem(list, kHeightItem)->buffer, height, kNumberWidth);
  DialogItem* name = dialogItem(list, kNameItem);
  std::memset(name->buffer + 1, ' ', name->last);
  for (std::size_t i = 0; i < kObjNameSize && i < name->last && r[kObjName + i] != 0; ++i)
    name->buffer[1 + i] = static_cast<char>(r[kObjName + i]);
  // A and B show their bits inverted, C and D as they are: flags of 0x8040 give A off, B on, C off
  // and D on.
  dialogItem(list, kSwitchA)->checked = (flags & 0x8000) == 0;
  dialogItem(list, kSwitchB)->checked = (flags & 0x0080) == 0;
  dialogItem(list, kSwitchC)->checked = (flags & 0x4000) != 0;
  dialogItem(list, kSwitchD)->checked = (flags & 0x0040) != 0;
  dialogItem(list, kRunaroundItem)->checked = (r[kObjFlagsByte] & 0x02) != 0;
  if (textFrame) {
    dialogItem(list, kPlaceholderItem)->checked = (r[kObjFlagsByte] & 0x80) != 0;
  } else {
    blankItem(dialogItem(list, kPlaceholderItem));
  }
  const bool picture = type == static_cast<int>(ObjectType::Bitmap) ||
                       type == static_cast<int>(ObjectType::PictureFile) ||
                       type == static_cast<int>(ObjectType::HeaderFooter);
  if (line) {
    blankItem(dialogItem(list, kKindItem));
  } else if (picture) {
    dialogItem(list, kKindItem)->checked = (flags & 0x0001) == 0;
  } else {
    dialogItem(list, kKindItem)->text = "Filled ";
    dialogItem(list, kKindItem)->checked = r[kObjFill] != 0;
  }
  // From here r must not be used: the block may move while the dialog runs.
  globalUnlock(object);

  int answer = 27;
  if (openDialog(adjustDialogRow(6), 15, 56, 13, list) == 0) {
    answer = runDialog(list, lytres::kObjectSpecsDialog.focus);
    closeDialog();
  } else {
    reportInsufficientMemory();
  }
  if (answer != 13) {
    globalUnlockFree(listHandle);
    return 27;
  }
  const double x = typedNumber(dialogItem(list, kLeftItem)), y = typedNumber(dialogItem(list, kTopItem));
  const double w = typedNumber(dialogItem(list, kWidthItem)), h = typedNumber(dialogItem(list, kHeightItem));
  // A line's thickness is exempt from the lower limits, which are 10 view units across and 180
  // twips, an eighth of an inch, down.
  const bool refused = x < 0 || y < 0 || w < 0 || h < 0 || (!vertical && w * f.xf < 10) ||
                       (!horizontal && h * unit.twips < 180) || (x + w) * f.xf > getPageWidth() ||
                       (y + h) * f.yf > getPageHeight();
  if (refused) {
    globalUnlockFree(listHandle);
    showErrorMessage(lytres::kObjectSpecsRefused);
    return 27;
  }
  // To the nearest view unit: the numbers shown are rounded to four places, and OK on them unchanged
  // must give back the same box in every unit.
  ObjectBox box{static_cast<int>(std::lround(x * f.xf)), static_cast<int>(std::lround(y * f.yf)), 0, 0};
  // The right edge is the last unit inside, hence the - 1: at 72 units per inch, left 1 and width
  // 2 give 72 to 215, which reads back as 144 / 72 = 2.
  box.right = static_cast<int>(box.left - 1 + std::lround(w * f.xf));
  box.bottom = static_cast<int>(box.top - 1 + std::lround(h * f.yf));
  // A line has no extent across its length, so a thickness typed there is checked but not stored.
  if (horizontal) box.bottom = box.top;
  if (vertical) box.right = box.left;
  hideObjectMarks();
  saveUndoBox(object);
  setObjectBox(box, object);

  bool newRunaround = false;
  r = static_cast<std::uint8_t*>(globalLock(object));
  if (r != nullptr) {
    // The mask clears the four switch bits at once, 0x8000, 0x4000, 0x0080 and 0x0040; the other
    // flags pass through.
    std::uint16_t v = u16At(r, kObjFlags) & ~0xC0C0u;
    if (!dialogItem(list, kSwitchA)->checked) v |= 0x8000;
    if (!dialogItem(list, kSwitchB)->checked) v |= 0x0080;
    if (dialogItem(list, kSwitchC)->checked) v |= 0x4000;
    if (dialogItem(list, kSwitchD)->checked) v |= 0x0040;
    if (type == static_cast<int>(ObjectType::Bitmap) || type == static_cast<int>(ObjectType::PictureFile))
      v = static_cast<std::uint16_t>(dialogItem(list, kKindItem)->checked ? v & ~1u : v | 1u);
    putU16(r, kObjFlags, v);
    // The text starts at buffer[1], so buffer[n] is the nth character: trailing blanks are dropped
    // by lowering n, and a blank field ends at 0, giving an empty name. A name of full size is
    // stored without an ending zero, so readers must stop at kObjNameSize.
    int n = static_cast<int>(std::min<std::size_t>(kObjNameSize, name->last));
    while (n > 0 && name->buffer[n] == ' ') --n;
    std::memset(r + kObjName, 0, kObjNameSize);
    for (int i = 0; i < n && name->buffer[1 + i] != 0; ++i) r[kObjName + i] = static_cast<std::uint8_t>(name->buffer[1 + i]);
    const bool wasRunaround = (r[kObjFlagsByte] & 0x02) != 0;
    const bool runaround = dialogItem(list, kRunaroundItem)->checked != 0;
    newRunaround = runaround && !wasRunaround;
    r[kObjFlagsByte] = static_cast<std::uint8_t>(runaround ? r[kObjFlagsByte] | 0x02 : r[kObjFlagsByte] & ~0x02);
    // For anything but a text frame this is false, so the bit is cleared.
    const bool placeholder = textFrame && dialogItem(list, kPlaceholderItem)->checked != 0;
    r[kObjFlagsByte] = static_cast<std::uint8_t>(placeholder ? r[kObjFlagsByte] | 0x80 : r[kObjFlagsByte] & ~0x80);
    if (type == static_cast<int>(ObjectType::Rectangle) || type == static_cast<int>(ObjectType::RoundedRectangle) ||
        type == static_cast<int>(ObjectType::Ellipse))
      r[kObjFill] = dialogItem(list, kKindItem)->checked ? 1 : 0;
    globalUnlock(object);
  }
  // The switches and the name are read from the list's items, so it is freed only after the record
  // is written.
  globalUnlockFree(listHandle);
  markPageModified();
  markModified();
  if (newRunaround) {
    rewrapAllFrames();
  } else {
    resizeSelectedObject(old);
  }
  showSelectionMarks();
  return 13;
}
