// The style dialogs: the list dialogs 702 and 1502 and Create Style, dialog 1501.
#include "editor/commands/styles/style_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/fonts/font_layer.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "document/stories/text_attrs.h"
#include "editor/commands/styles/style_sheet.h"
#include "editor/commands/type/frame_attributes.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_entry.h"
#include "editor/workspace/workspace.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/input/devices.h"
#include "foundation/listbox/list_box.h"
#include "foundation/screen/cell_screen.h"

namespace {

// Each list row takes exactly this many characters, padded with spaces and without a terminating
// zero.
constexpr int kNameWidth = 20;

// The list rows: "< No Style >" first when asked, then every style's name, 20 characters each.
Handle styleList(bool withNone, int* count) {
  const int styles = countStyles();
  *count = styles + (withNone ? 1 : 0);
  // Room for at least one row, so that an empty style table does not ask for a block of 0 bytes.
  const Handle h = globalAlloc(0, static_cast<std::uint32_t>(kNameWidth * std::max(*count, 1)));
  auto* rows = h != kNoHandle ? static_cast<char*>(globalLock(h)) : nullptr;
  if (rows == nullptr) return kNoHandle;
  std::memset(rows, ' ', static_cast<std::size_t>(kNameWidth * std::max(*count, 1)));
  int row = 0;
  if (withNone) std::memcpy(rows, "< No Style >", 12), ++row;
  for (int n = 0; n < styles; ++n, ++row) {
    std::uint8_t record[kStyleRecordSize];
    // A style that cannot be read leaves a blank row, since the loop still advances `row`. Rows
    // and style indexes stay in step, which the callers rely on when they turn a row back into an
    // index.
    if (!readStyle(n, record)) continue;
    const char* name = reinterpret_cast<const char*>(record + kStyleName);
    std::memcpy(rows + kNameWidth * row, name, std::min<std::size_t>(strnlen(name, kStyleNameSize), kNameWidth));
  }
  globalUnlock(h);
  return h;
}

// Returns the chosen row counted from 1, or 0 when the dialog was cancelled or memory ran out. The
// caller must allow for the extra first row when `withNone` is set.
int chooseFromList(const ResourceUse& dialog, bool withNone) {
  int count = 0;
  const Handle rows = styleList(withNone, &count);
  if (rows == kNoHandle) {
    reportInsufficientMemory();
    return 0;
  }
  const int answer = runListDialog(dialog.id, adjustDialogRow(6), 20, rows, count);
  globalUnlockFree(rows);
  // The row is in the part above the low byte: 781, which is 3 * 256 + 13, gives row 3.
  return answer == 27 ? 0 : answer / 256;
}

std::string styleName(int index) {
  std::uint8_t record[kStyleRecordSize];
  // An unreadable style gives an empty name, the same as a style without one.
  if (!readStyle(index, record)) return {};
  return std::string(reinterpret_cast<const char*>(record + kStyleName), strnlen(reinterpret_cast<const char*>(record + kStyleName), kStyleNameSize - 1));
}

// The defined-field check boxes of Create Style: element, record offset, size.
struct StyleField {
  int element;
  std::size_t at, size;
};
// One table serves three steps of Create Style: ticking the boxes from an existing style, drawing
// the values, and blanking the unticked fields. Elements count from 1, so the item is list[element
// - 1].
constexpr StyleField kFields[] = {{5, kAttrFont, 2},         {6, kAttrSize, 2},         {7, kAttrFlags, 2},
                                  {8, kAttrAlignment, 1},    {9, kAttrCharSpacing, 2},  {10, kAttrLineSpacing, 2},
                                  {11, kAttrParaSpacing, 2}, {12, kAttrLeftMargin, 2},  {13, kAttrRightMargin, 2},
                                  {14, kAttrFirstIndent, 2}, {15, kAttrTabPositions, 48}};

bool isDefined(const std::uint8_t* record, const StyleField& f) {
  // A field is undefined when all its bytes are 0xFF. A word of 0x00FF is therefore defined, and
  // one other byte is enough to define the whole tab block. A spacing or margin of -1 cannot be
  // told from an undefined one.
  if (f.size == 2 && (f.at == kAttrFont || f.at == kAttrSize || f.at == kAttrFlags)) return doc::u16At(record, f.at) != 0xFFFF;
  for (std::size_t n = 0; n < f.size; ++n)
    if (record[f.at + n] != 0xFF) return true;
  return false;
}

// The dots come on top of the 21 characters, so a cut text is 24 long.
std::string cut21(std::string text) { return text.size() > 21 ? text.substr(0, 21) + "..." : text; }

// The value shown beside element f.element.
std::string fieldText(const std::uint8_t* a, const StyleField& f) {
  char text[48];
  switch (f.element) {
    case 5: return cut21(fontName(doc::u16At(a, kAttrFont)));
    case 6: std::snprintf(text, sizeof text, "%d points", doc::u16At(a, kAttrSize)); return text;
    case 7: {
      static constexpr struct {
        std::uint16_t bit;
        const char* word;
      } kWords[] = {{0x80, "Bold "},       {0x40, "Italics "},   {0x100, "Small caps "}, {0x20, "Superscript "},
                    {0x10, "Subscript "},  {0x08, "Underlined "}, {0x04, "Monospaced"}};
      // The words follow the table's order, not that of the bits. Bold, italics and small caps
      // together make 24 characters and come out as "Bold Italics Small ca...".
      std::string words;
      for (const auto& w : kWords)
        if (doc::u16At(a, kAttrFlags) & w.bit) words += w.word;
      return words.empty() ? "Plain" : cut21(words);
    }
    case 8: {
      const std::uint8_t c = a[kAttrAlignment];
      return c == 'C' ? "Center" : c == 'F' ? "Full" : c == 'L' ? "Left" : c == 'R' ? "Right" : "None";
    }
    case 9:
    case 10:
    case 11: {
      // Stored in twentieths of a point, and the division drops the rest: 39 shows as "1 point",
      // 19 as "no points".
      const int points = doc::i16At(a, f.at) / 20;
      if (points == 0) return "no points";
      if (points == 1) return "1 point";
      std::snprintf(text, sizeof text, "%d points", points);
      return text;
    }
    case 12:
    case 13:
    case 14: {
      static const char* const kUnits[] = {"inches", "picas", "cm"};
      const int unit = editorState().workspace.measureUnit;
      // Any unit other than picas and centimetres is labelled inches. At 1440 twips to the inch, a
      // margin of 720 reads "0.5000 inches".
      std::snprintf(text, sizeof text, "%.4f %s", doc::i16At(a, f.at) / twipsPerUnit(),
                    kUnits[unit == kUnitPicas ? 1 : unit == kUnitCentimetres ? 2 : 0]);
      return text;
    }
    // The tab positions, element 15, end up here: their box has no value drawn beside it.
    default: return {};
  }
}

// The attributes at the selection start or the cursor, and the style in force there (1-based, 0 none).
bool attrsAtCursor(std::uint8_t* attrs, int* style) {
  // The frame being edited goes before the one merely selected.
  const std::uint16_t frameId = editedFrameId() != 0 ? editedFrameId() : selectedFrameId();
  const Handle fh = getFrameRecord(frameId);
  const auto* f = fh != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(fh)) : nullptr;
  if (f == nullptr) return false;
  const Handle sh = getStoryRecord(doc::u16At(f, kFrameStory));
  const auto* s = sh != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(sh)) : nullptr;
  // Outside text editing the start of the story is used; inside it, the start of a selection goes
  // before the cursor.
  const std::int32_t offset = isEditingText() ? (hasTextSelection() ? editState().selStart : textCursor().offset) : 0;
  // Cleared first, so that what getCurrentStyle returns below comes from this lookup and not an
  // earlier one. If it is still 0, the frame's own paragraph style is taken.
  clearCurrentStyle();
  if (s != nullptr) {
    getAttrsAtOffset(s, f, attrs, offset);
    globalUnlock(sh);
  } else {
    // Without a readable story the frame's attributes stand in for those of the text.
    loadFrameAttrs(attrs, f);
  }
  *style = getCurrentStyle() != 0 ? getCurrentStyle() : f[kFrameParagraphStyle];
  globalUnlock(fh);
  return true;
}

}  // namespace

int runChooseStyleDialog() {
  const int mode = editState().editMode;
  const bool editing = isEditingText();
  // 2 means a selection or the whole story, 1 just a cursor in the text, and 0 nothing a style
  // could be applied to.
  const int kind = mode == kModeWholeStory || (editing && hasTextSelection()) ? 2 : editing ? 1 : 0;
  if (kind == 0) {
    showErrorMessage(lytres::kNoStyleTarget);
    return 0;
  }
  const int row = chooseFromList(lytres::kChooseStyleDialog, true);
  if (row == 0) return 0;
  const std::uint16_t frameId = editedFrameId() != 0 ? editedFrameId() : selectedFrameId();
  const std::uint16_t storyId = editState().editStory;
  const std::int32_t start = kind == 1 ? textCursor().offset : editState().selStart;
  // selEnd is one past the selection, while the range takes its last character: 10 to 15 gives 14.
  // The maximum keeps an empty selection at 10 from ending at 9, before its start.
  const std::int32_t end = kind == 1 ? textCursor().offset : std::max(editState().selStart, editState().selEnd - 1);
  ParagraphRange range;
  bool changed;
  if (row == 1) {
    // Offsets are raised to at least 0 before the cast, as -1 would turn into a huge unsigned
    // offset.
    changed = removeParagraphStyle(storyId, frameId, static_cast<std::uint32_t>(std::max(start, 0)),
                                   static_cast<std::uint32_t>(std::max(end, 0)), &range);
    if (!changed) {
      showErrorMessage(lytres::kNoStyleToRemove);
      return 0;
    }
  } else {
    // Row 1 is "< No Style >", so the styles begin at row 2: row 4 applies style index 2.
    changed = applyParagraphStyle(storyId, frameId, row - 2, static_cast<std::uint32_t>(std::max(start, 0)),
                                  static_cast<std::uint32_t>(std::max(end, 0)), &range);
  }
  if (!changed) return 0;
  composeThroughFrame(frameId);
  redrawPageView();
  // With only a cursor, it goes to the start of the styled paragraph, after composing and
  // redrawing have settled where that is shown. A selection is left alone.
  if (isEditingText() && kind == 1) placeCursor(static_cast<std::int32_t>(range.first));
  return 0;
}

int runCreateStyleDialog() {
  std::uint8_t attrs[kWorkingAttrsSize];
  int current = 0;
  if (!attrsAtCursor(attrs, &current)) {
    reportNoTextFrame();
    return 0;
  }
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kCreateStyleDialog.id, &listHandle);
  if (list == nullptr) return 0;
  std::uint8_t preset[kStyleRecordSize];
  // `current` counts from 1, with 0 for no style, while the style functions take an index from 0.
  // Without a style the name and the ticks stay as the dialog resource has them.
  if (current > 0 && readStyle(current - 1, preset)) {
    const std::string name = styleName(current - 1);
    DialogItem* field = list[2];
    // buffer[0] holds the field's bracket, so the name starts at 1. All 19 places are written,
    // with blanks after a short name, so nothing of an earlier text remains.
    if (field->buffer != nullptr)
      for (int n = 0; n < 19; ++n) field->buffer[1 + n] = n < static_cast<int>(name.size()) ? name[static_cast<std::size_t>(n)] : ' ';
    for (const StyleField& f : kFields) list[f.element - 1]->checked = isDefined(preset, f) ? 1 : 0;
  }
  // The index of a redefined style; it stays -1 for a new one, which no text uses yet.
  int replaced = -1;
  // Opens the dialog again after an empty name, a declined replacement or a style that could not
  // be added; cancelling or success leaves the loop.
  for (;;) {
    if (openDialog(adjustDialogRow(4), 20, 50, 18, list) != 0) break;
    hideMouse();
    const DialogState& ds = dialogState();
    // The values are those at the cursor, which the new style will take, even where the ticks came
    // from the existing style. They are drawn on the open dialog, so each round must draw them
    // again.
    for (const StyleField& f : kFields) {
      const DialogItem* e = list[f.element - 1];
      drawCellTextNormal(ds.originRow + e->row, ds.originColumn + e->column + 24, fieldText(attrs, f).c_str());
    }
    showMouse();
    const int answer = runDialog(list, lytres::kCreateStyleDialog.focus);
    closeDialog();
    if (answer == 27) break;
    // The name: the field's text after its bracket, at most 19 characters, trailing blanks cut.
    char name[kStyleNameSize] = {};
    if (list[2]->buffer != nullptr) std::strncpy(name, list[2]->buffer + 1, 19);
    // The closing bracket ends the name, so a name cannot contain one.
    for (char* p = name; *p; ++p)
      if (*p == ']') *p = 0;
    // A field of blanks only becomes an empty name here and is refused below.
    for (int n = static_cast<int>(std::strlen(name)) - 1; n >= 0 && name[n] == ' '; --n) name[n] = 0;
    if (name[0] == 0) {
      showErrorMessage(lytres::kEmptyStyleName);
      continue;
    }
    std::uint8_t record[kStyleRecordSize] = {};
    std::memcpy(record, attrs, kTextAttrsSize);
    std::memset(record + kStyleName, 0, kStyleNameSize);
    std::memcpy(record + kStyleName, name, std::strlen(name));
    // Fields without a tick are filled with 0xFF, the mark isDefined looks for when the style is
    // next loaded into this dialog.
    for (const StyleField& f : kFields)
      if (!list[f.element - 1]->checked) std::memset(record + f.at, 0xFF, f.size);
    const int existing = findStyleByName(name);
    // The result counts from 1, so 1 is taken off for the index.
    if (existing > 0) {
      beep();
      char question[80];
      std::snprintf(question, sizeof question, "Style '%s' already in use, replace?", name);
      if (showWarningBox(question) == 27) continue;
      replaceStyle(existing - 1, record);
      replaced = existing - 1;
    } else if (!addStyle(record)) {
      beep();
      continue;
    }
    markModified();
    break;
  }
  globalUnlockFree(listHandle);
  // Only a redefined style can already be in use, and the page is redrawn only if refreshing its
  // users reports a change.
  if (replaced >= 0 && refreshStyleUsers(replaced)) redrawPageView();
  return 0;
}

int runDeleteStyleDialog() {
  if (documentState().styleTable == kNoHandle) return 0;
  // The last remaining style cannot be deleted.
  if (countStyles() <= 1) {
    showErrorMessage(lytres::kLastStyle);
    return 0;
  }
  // Without the "< No Style >" row, row 1 is style index 0.
  const int row = chooseFromList(lytres::kDeleteStyleDialog, false);
  if (row == 0) return 0;
  char question[80];
  std::snprintf(question, sizeof question, "OK to delete style '%s'?", styleName(row - 1).c_str());
  // Only 13 deletes; any other answer keeps the style. The replace question in Create Style works
  // the other way round and goes ahead on anything but 27.
  if (showWarningBox(question) != 13) return 0;
  deleteStyle(row - 1);
  redrawPageView();
  return 0;
}
