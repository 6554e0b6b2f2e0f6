/*
 * Supplies what the attribute dialogs share: pixel boxes, cell positions, number and text fields,
 * and a row of icons of which one is current. ResourceDialog owns a dialog template from loading
 * to release, and the items it hands out point into that template, so they must not outlive it.
 * The icon functions work on one shared state: beginIconChoices sets it up, and the press, release
 * and step handlers then move the highlight. A double click is passed on through the dialog
 * state's exchange value.
 */
#include "textart/attributes/dialog_frame.h"

#include <cstring>

#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/listbox/list_box.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/video/video_binding.h"
#include "platform/bios/bios.h"
#include "textart/attributes/attribute_rules.h"
#include "textart/dialogs/shape_dialogs.h"

// The colour in force before is put back, but the fill pattern is reset to null, not to an earlier
// pattern.
void fillPixelBox(int x1, int y1, int x2, int y2, std::uint16_t colour, const std::uint8_t* pattern) {
  const std::uint16_t kept = videoGetColor();
  videoSetColor(colour);
  videoSetFillPattern(pattern);
  videoDrawBox(kShapeFilled, x1, y1, x2, y2);
  videoSetFillPattern(nullptr);
  videoSetColor(kept);
}

// Cells count from 1 and pixels from 0, hence the - 1.
int cellPixelX(int column) { return (column - 1) * cellWidth(); }
int cellPixelY(int row) { return (row - 1) * cellHeight(); }

void outlinePixelBox(int x1, int y1, int x2, int y2, std::uint16_t colour) {
  const std::uint16_t kept = videoGetColor();
  videoSetColor(colour);
  videoDrawBox(kShapeOutline, x1, y1, x2, y2);
  videoSetColor(kept);
}

// The item's owner data holds column, then row, relative to the dialog's origin.
void customItemOrigin(const DialogItem& item, int& x, int& y) {
  const DialogState& state = dialogState();
  x = cellPixelX(state.originColumn + item.owner[0]);
  y = cellPixelY(state.originRow + item.owner[1]);
}

ResourceDialog::ResourceDialog(std::uint16_t id) { list_ = getDialogResource(id, &handle_); }

ResourceDialog::~ResourceDialog() {
  // Closes first, because the open dialog was given the list that lies in the block freed next.
  close();
  if (handle_ != kNoHandle) globalUnlockFree(handle_);
}

bool ResourceDialog::open(int row, int column, int width, int height) {
  if (list_ == nullptr) return false;
  opened_ = openDialog(dialogTopRow(row), column, width, height, list_) == 0;
  return opened_;
}

// The flag makes a repeated call harmless, so the destructor may follow an explicit close.
void ResourceDialog::close() {
  if (opened_) closeDialog();
  opened_ = false;
}

DialogItem* ResourceDialog::item(int n) const {
  if (list_ == nullptr || n < 1) return nullptr;
  // The list ends at a null entry, so it is walked from the start; a number past the end gives
  // null instead of reading beyond the list.
  for (int i = 0; i < n; ++i)
    if (list_[i] == nullptr) return nullptr;
  return list_[n - 1];
}

void setBoxMark(DialogItem* box, bool on, bool focused) {
  if (focused) {
    setCheckBox(box, on ? 1 : 0);
    return;
  }
  box->checked = on ? 1 : 0;
  const DialogState& state = dialogState();
  hideMouse();
  drawCellText(state.originRow + box->row, state.originColumn + box->column + 1, on ? "X" : " ");
  showMouse();
}

int fieldNumber(const DialogItem* field) { return field && field->buffer ? parseBracketNumber(field->buffer) : 0; }

void setFieldNumber(DialogItem* field, int value, bool redraw) {
  if (field == nullptr || field->buffer == nullptr) return;
  writeBracketNumber(field->buffer, value);
  if (redraw) redrawField(field);
}

void redrawField(const DialogItem* field) {
  const DialogState& state = dialogState();
  hideMouse();
  drawCellText(state.originRow + field->row, state.originColumn + field->column, field->buffer);
  showMouse();
}

// Strips the brackets and the trailing blanks: "[AB  ]" gives "AB". The buffer is zeroed first, so
// a missing field reads as empty, and at most size - 1 characters are copied, which keeps a final
// zero.
void readTextField(const DialogItem* field, char* buffer, int size) {
  std::memset(buffer, 0, static_cast<std::size_t>(size));
  if (field == nullptr || field->buffer == nullptr) return;
  const int length = static_cast<int>(std::strlen(field->buffer));
  int end = length - 1;  // the closing character
  while (end > 1 && field->buffer[end - 1] == ' ') --end;
  const int count = end - 1 < size - 1 ? end - 1 : size - 1;
  if (count > 0) std::memcpy(buffer, field->buffer + 1, static_cast<std::size_t>(count));
}

// ---- Icon choices ------------------------------------------------------------------------------------

namespace {
IconChoices choices;
}

IconChoices& iconChoices() { return choices; }

// A current choice outside first..last falls back to first. `released` starts false, so the first
// press on the icon already chosen cannot count as the second half of a double click.
void beginIconChoices(int first, int last, int current, ChoiceHighlight highlight) {
  choices = IconChoices{first, last, current < first || current > last ? first : current, highlight, 0, 0, false};
}

void highlightIconChoice(int region) {
  if (choices.highlight) {
    choices.highlight(region);
  } else {
    invertDialogRegion(region);
  }
}

void moveIconChoice(int region) {
  // Unchanged or foreign regions are ignored. By default the highlight is an inversion, so
  // toggling the same icon twice would corrupt it.
  if (region == choices.current || region < choices.first || region > choices.last) return;
  highlightIconChoice(choices.current);
  choices.current = region;
  highlightIconChoice(region);
}

// A double click needs a press, a release and another press on the same icon in time; it then
// leaves -13 in `exchange`. A press on another icon moves the choice and starts the timing afresh.
void iconChoicePress() {
  DialogState& state = dialogState();
  const int region = state.exchange;
  const std::uint32_t now = bios::readTicks();
  if (region == choices.current) {
    if (choices.released && isDoubleClick(choices.lastPress, choices.lastRelease, now)) {
      state.exchange = -13;
      return;
    }
  } else {
    moveIconChoice(region);
  }
  choices.lastPress = now;
  choices.released = false;
}

void iconChoiceRelease() {
  choices.lastRelease = bios::readTicks();
  choices.released = true;
}

// Wraps from the first icon to the last, and nextIconChoice does the reverse.
void previousIconChoice() {
  moveIconChoice(choices.current > choices.first ? choices.current - 1 : choices.last);
}

void nextIconChoice() { moveIconChoice(choices.current < choices.last ? choices.current + 1 : choices.first); }
