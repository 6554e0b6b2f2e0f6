// The paragraph dialogs 901 to 904.
#include "editor/commands/paragraph/paragraph_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/stories/story_records.h"
#include "editor/commands/document/new_document.h"
#include "editor/commands/type/frame_attributes.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/state/editor_state.h"
#include "editor/toolbox/icon_file.h"
#include "editor/workspace/workspace.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/devices.h"
#include "foundation/listbox/list_box.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/tables/block_access.h"
#include "foundation/video/video_binding.h"

namespace {

// The selected text frame with its record; a message and 0 when there is none.
std::uint16_t frameForCommand() {
  // Callers treat 0 as the end of the command; the message has been shown by then.
  const std::uint16_t id = selectedFrameId();
  if (id == 0 || getFrameRecord(id) == kNoHandle) {
    reportNoTextFrame();
    return 0;
  }
  return id;
}

// Calls fn with the record's bytes while the block is held, so the pointer must not be kept
// afterwards. If the record cannot be accessed fn does not run, which is why callers give their
// variables defaults first.
template <typename Fn>
void withFrameRecord(std::uint16_t id, Fn fn) {
  if (const tables::BlockAccess f(getFrameRecord(id)); f) fn(f.bytes().data());
}

// Opens, runs and closes a resource dialog; `prepare` fills it, `read` takes its values after a run that
// was not cancelled. The dialog's answer (27 when it could not be opened).
template <typename Prepare, typename Read>
int runResourceDialog(const ResourceUse& use, int row, int column, int width, int height, Prepare prepare, Read read) {
  // The element list belongs to listHandle and is released on the way out. So `read` must copy
  // values out of it and not keep pointers into it.
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(use.id, &listHandle);
  if (list == nullptr) return 27;
  prepare(list);
  int answer = 27;
  if (openDialog(row, column, width, height, list) == 0) {
    answer = runDialog(list, use.focus);
    closeDialog();
    // The dialog is closed by now, but the list is still held, so its fields can be read.
    if (answer != 27) read(list);
  }
  globalUnlockFree(listHandle);
  return answer;
}

// Justify Text: seven icon choices in two groups.
constexpr char kAlignLetters[] = "LRCFTBC";
// Parallel to kAlignLetters, both indexed by region - 3. Regions 3 to 6 are the horizontal letters
// L, R, C, F and regions 7 to 9 the vertical T, B, C.
constexpr int kAlignIcons[] = {11, 27, 12, 28, 45, 46, 47};
constexpr int kFirstChoiceItem = 15;  // elements 15..21 are regions 3..9
// State shared by the handlers of the Justify dialog, which take no arguments. It is reset at the
// start of each run, and the two regions hold the result when the dialog closes.
struct JustifyState {
  int horizontal = 3, vertical = 7;  // the chosen regions
  std::uint32_t pressTick = 0, releaseTick = 0;
  bool pressed = false, released = false;
} gJustify;

// Seven cells apart, so that each label under a choice ends before the next one starts.
int choiceColumn(int region) { return region <= 6 ? 3 + 7 * (region - 3) : 3 + 7 * (region - 7); }
// The horizontal choices stand on row 3 and the vertical ones on row 7, relative to the dialog.
int choiceRow(int region) { return region <= 6 ? 3 : 7; }

// Draws one choice and registers its hit region. The number that addDialogRegion returns is not
// kept: the other functions count on the choices becoming regions 3 to 9 in list order, so
// elements or regions added before them would shift every choice.
void drawChoice() {
  const DialogState& ds = dialogState();
  // Element 15 has list index 14, which gives 14 - 14 + 3 = region 3.
  const int region = ds.exchange - (kFirstChoiceItem - 1) + 3;  // from the list index of the element drawn
  const int cw = cellWidth(), ch = cellHeight();
  const int x = (ds.originColumn + choiceColumn(region)) * cw;
  const int y = (ds.originRow + choiceRow(region)) * ch + (videoMode() == 6 ? 0 : ch);
  const std::uint16_t kept = videoGetColor(), keptStyle = videoGetLineStyle();
  videoSetColor(0);
  videoSetLineStyle(kLineStyleSolid);
  videoDrawBox(kShapeOutline, x, y, x + 31, y + 31);
  videoSetLineStyle(keptStyle);
  videoSetColor(kept);
  drawIcon(x, y, kAlignIcons[region - 3]);
  // Outside mode 6 the region reaches 4 pixels beyond the 32-pixel icon on each side, so inverting
  // it also marks a border around the icon.
  const int grow = videoMode() == 6 ? 0 : 4;
  addDialogRegion(x - grow, y - grow, x + 31 + grow, y + 31 + grow);
}

// Selects the pressed choice within its own group, or ends the dialog on a double click on the
// choice already selected. Here exchange holds the region pressed, whereas in drawChoice it holds
// a list index.
void pressChoice() {
  DialogState& ds = dialogState();
  const int region = ds.exchange;
  int& group = region <= 6 ? gJustify.horizontal : gJustify.vertical;
  std::uint32_t now = 0;
  getTicks(&now);
  if (group != region) {
    // Inverting the old region again takes its mark off; inverting the new one puts the mark on.
    // Exactly one region in each group must stay inverted, or later inversions would show the
    // marks the wrong way round.
    invertDialogRegion(group);
    invertDialogRegion(region);
    group = region;
    // The press that changes the choice is not recorded as a first click, so a double click takes
    // two further presses on the same icon.
    gJustify.pressed = gJustify.released = false;
    return;
  }
  // Needs an earlier press and its release, both on the choice still selected; the present press
  // is the second click.
  if (gJustify.pressed && gJustify.released && isDoubleClick(gJustify.pressTick, gJustify.releaseTick, now)) {
    ds.exchange = -1;  // ends the run as OK
    return;
  }
  gJustify.pressed = true;
  gJustify.pressTick = now;
  gJustify.released = false;
}

// Together with the press time this lets the next pressChoice test for a double click.
void releaseChoice() {
  getTicks(&gJustify.releaseTick);
  gJustify.released = true;
}

// Left and Right step the horizontal alignment, round its four choices.
void stepHorizontal(int step) {
  // Adding 4 keeps the dividend from going negative. From region 3 a step of -1 gives (0 - 1 + 4)
  // % 4 + 3 = 6, and from region 6 a step of 1 gives 8 % 4 + 3 = 3.
  const int next = (gJustify.horizontal - 3 + step + 4) % 4 + 3;
  invertDialogRegion(gJustify.horizontal);
  invertDialogRegion(next);
  gJustify.horizontal = next;
}
void previousHorizontal() { stepHorizontal(-1); }
void nextHorizontal() { stepHorizontal(1); }

// Takes regions, not letters, and stores the letters in the one frame. An unchanged pair writes
// nothing and leaves the document's modified state alone.
void applyFrameAlignment(std::uint16_t frameId, int horizontal, int vertical) {
  bool changed = false;
  withFrameRecord(frameId, [&](std::uint8_t* f) {
    const auto h = static_cast<std::uint8_t>(kAlignLetters[horizontal - 3]);
    const auto v = static_cast<std::uint8_t>(kAlignLetters[vertical - 3]);
    if (f[kFrameAttrs + kAttrAlignment] != h || f[kFrameVerticalAlign] != v) {
      f[kFrameAttrs + kAttrAlignment] = h;
      f[kFrameVerticalAlign] = v;
      // The frame's lines were set with the old alignment, so it must no longer count as composed.
      doc::putU16(f, kFrameFlags, doc::u16At(f, kFrameFlags) & ~kFrameComposed);
      changed = true;
    }
  });
  if (changed) markModified();
}

// Any unit other than picas and centimetres is labelled as inches.
const char* unitLabel() {
  switch (editorState().workspace.measureUnit) {
    case kUnitPicas: return "(picas)";
    case kUnitCentimetres: return "(cm)";
    default: return "(inches)";
  }
}

void setMarginField(DialogItem* field, int twips) {
  if (field->buffer != nullptr) formatNumberField(field->buffer, twips / twipsPerUnit(), 8);
}

}  // namespace

// Works on twips before they are rounded. With width 5000 and margins of 500 each the text width
// is 4000, so an indent of 3500 just passes (3500 + 500) and 3600 fails. A negative indent passes
// as long as it does not exceed the left margin: -500 with a left margin of 500 starts at 0.
bool marginsFit(const FrameMargins& m, int width, int height) {
  if (m.indent > width) return false;
  if (m.right < 0 || m.left < 0 || m.top < 0 || m.bottom < 0) return false;
  if (width - (m.left + m.right) < 0 || height - (m.top + m.bottom) < 0) return false;
  const auto start = static_cast<int>(m.indent + m.left);
  return start >= 0 && start <= width - (m.left + m.right);
}

// The handlers change gJustify while the dialog runs, and the result is applied after it closes. A
// cancelled dialog or a cancelled scope leaves the frame as it was.
int runJustifyDialog() {
  const std::uint16_t frameId = frameForCommand();
  if (frameId == 0) return 0;
  gJustify = {};
  withFrameRecord(frameId, [](const std::uint8_t* f) {
    const std::uint8_t v = f[kFrameVerticalAlign], h = f[kFrameAttrs + kAttrAlignment];
    // A letter not listed here falls back to top, and in the next line to left, so there is a
    // valid region to mark in each group.
    gJustify.vertical = v == 'B' ? 8 : v == 'C' ? 9 : 7;
    gJustify.horizontal = h == 'C' ? 5 : h == 'F' ? 6 : h == 'R' ? 4 : 3;
  });
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kJustifyDialog.id, &listHandle);
  if (list == nullptr) return 0;
  // The handlers must be in place before openDialog, and list is 0-based while element numbers
  // start at 1.
  for (int n = kFirstChoiceItem; n < kFirstChoiceItem + 7; ++n) setCustomItemHandlers(drawChoice, pressChoice, releaseChoice, list[n - 1]);
  int answer = 27;
  if (openDialog(adjustDialogRow(6), 10, 42, 16, list) == 0) {
    // Possible only once the dialog is open, because drawChoice registers the regions.
    invertDialogRegion(gJustify.horizontal);
    invertDialogRegion(gJustify.vertical);
    answer = runDialogStepping(list, lytres::kJustifyDialog.focus, previousHorizontal, nextHorizontal);
    closeDialog();
  }
  globalUnlockFree(listHandle);
  if (answer == 27) return 0;
  const int scope = askAttributeScope();
  // Turns the regions into the stored letters, for example region 9 into kAlignLetters[6], 'C'.
  const int h = kAlignLetters[gJustify.horizontal - 3], v = kAlignLetters[gJustify.vertical - 3];
  // A single frame takes both letters in one write, through applyFrameAlignment; the wider scopes
  // take them as two attributes.
  if (scope == kScopeFrame) {
    applyFrameAlignment(frameId, gJustify.horizontal, gJustify.vertical);
    refreshAfterTextChange();
  } else if (scope == kScopeStory || scope == kScopeAllStories) {
    applyAttributeInScope(scope, frameId, FrameAttribute::VerticalAlignment, v);
    applyAttributeInScope(scope, frameId, FrameAttribute::Alignment, h);
    refreshAfterTextChange();
  }
  return 0;
}

// The check box and the size travel as one attribute value: the typed size when kerning is on, 0
// when it is off.
int runKerningDialog() {
  const std::uint16_t frameId = frameForCommand();
  if (frameId == 0) return 0;
  int on = 0, size = 12;
  withFrameRecord(frameId, [&](const std::uint8_t* f) {
    on = doc::u16At(f, kFrameAttrs + kAttrKerning) != 0;
    size = doc::u16At(f, kFrameAttrs + kAttrKernThreshold);
  });
  int value = 0;
  const int answer = runResourceDialog(
      lytres::kKerningDialog, adjustDialogRow(8), 10, 44, 7,
      [&](DialogItemList list) {
        list[3]->checked = static_cast<std::uint8_t>(on);
        char text[16];
        // Exactly two characters, left-aligned and padded with a blank: 7 becomes "7 ". The
        // remainder keeps a larger size from running over the field, so 112 shows as 12.
        std::snprintf(text, sizeof text, "%-2d", size % 100);
        // Starts at the second byte and copies no terminator, so the rest of the field's text
        // stays as the resource has it.
        if (list[4]->buffer != nullptr) std::memcpy(list[4]->buffer + 1, text, 2);
      },
      [&](DialogItemList list) {
        char digits[3] = {};
        // The third, zeroed byte ends the string for strtol. A blank field converts to 0, the same
        // value as kerning switched off.
        if (list[4]->buffer != nullptr) std::memcpy(digits, list[4]->buffer + 1, 2);
        value = list[3]->checked ? static_cast<int>(std::strtol(digits, nullptr, 10)) : 0;
      });
  if (answer == 27) return 0;
  const int scope = askAttributeScope();
  if (scope != kScopeCancelled) applyAttributeInScope(scope, frameId, FrameAttribute::Kerning, value);
  // The document counts as changed once the dialog was accepted, even when the scope was cancelled.
  markModified();
  if (scope != kScopeCancelled) refreshAfterTextChange();
  return 0;
}

// Fills five fields from the frame, reads all five back as twips, tests them together and then
// applies each as an attribute of its own.
int runFrameMarginsDialog() {
  const std::uint16_t frameId = frameForCommand();
  if (frameId == 0) return 0;
  int width = 0, height = 0, oldTop = 0;
  FrameMargins m{};
  withFrameRecord(frameId, [&](const std::uint8_t* f) {
    // Both edges belong to the box, hence the 1: edges at 1000 and 6039 make a width of 5040.
    width = doc::i16At(f, kFrameBox + 4) - doc::i16At(f, kFrameBox) + 1;
    height = doc::i16At(f, kFrameBox + 6) - doc::i16At(f, kFrameBox + 2) + 1;
    oldTop = doc::i16At(f, kFrameTopInset);
    m = {static_cast<double>(oldTop), static_cast<double>(doc::i16At(f, kFrameBottomInset)),
         static_cast<double>(doc::i16At(f, kFrameAttrs + kAttrLeftMargin)),
         static_cast<double>(doc::i16At(f, kFrameAttrs + kAttrRightMargin)),
         static_cast<double>(doc::i16At(f, kFrameAttrs + kAttrFirstIndent))};
  });
  const int answer = runResourceDialog(
      lytres::kMarginsDialog, adjustDialogRow(8), 10, 42, 9,
      [&](DialogItemList list) {
        list[5]->text = unitLabel();
        // The order top, bottom, left, right, indent matches elements 8 to 12 of the list and must
        // be the same in the reading function below.
        const double values[] = {m.top, m.bottom, m.left, m.right, m.indent};
        for (int n = 0; n < 5; ++n) setMarginField(list[8 + n], static_cast<int>(values[n]));
      },
      [&](DialogItemList list) {
        double* values[] = {&m.top, &m.bottom, &m.left, &m.right, &m.indent};
        for (int n = 0; n < 5; ++n) *values[n] = parseNumberField(list[8 + n]->buffer) * twipsPerUnit();
      });
  if (answer == 27) return 0;
  // Values that do not fit are dropped as a whole with a beep; the dialog is not opened again.
  if (!marginsFit(m, width, height)) {
    beep();
    return 0;
  }
  const int scope = askAttributeScope();
  // Fractions of a twip are cut off after the test, so 566.9 is stored as 566.
  const auto top = static_cast<int>(m.top), bottom = static_cast<int>(m.bottom), left = static_cast<int>(m.left),
             right = static_cast<int>(m.right), indent = static_cast<int>(m.indent);
  // Lists the accepted scopes, so that a cancelled one changes nothing.
  if (scope == kScopeFrame || scope == kScopeStory || scope == kScopeAllStories) {
    applyAttributeInScope(scope, frameId, FrameAttribute::LeftMargin, left);
    applyAttributeInScope(scope, frameId, FrameAttribute::RightMargin, right);
    applyAttributeInScope(scope, frameId, FrameAttribute::FirstIndent, indent);
    applyAttributeInScope(scope, frameId, FrameAttribute::TopInset, top);
    applyAttributeInScope(scope, frameId, FrameAttribute::BottomInset, bottom);
    // Called once after all five attributes, so the text is not refreshed between them.
    refreshAfterTextChange();
  }
  return 0;
}

// The variable `on` first carries the frame's setting into the check box, then the answer back out
// as 0 or 1.
int runHyphenationDialog() {
  const std::uint16_t frameId = frameForCommand();
  if (frameId == 0) return 0;
  int on = 0;
  withFrameRecord(frameId, [&](const std::uint8_t* f) { on = f[kFrameAttrs + kAttrHyphenation] != 0; });
  const int answer = runResourceDialog(
      lytres::kHyphenationDialog, adjustDialogRow(8), 50, 20, 6,
      [&](DialogItemList list) { list[1]->checked = static_cast<std::uint8_t>(on); },
      [&](DialogItemList list) { on = list[1]->checked != 0; });
  if (answer == 27) return 0;
  const int scope = askAttributeScope();
  if (scope == kScopeCancelled) return 0;
  applyAttributeInScope(scope, frameId, FrameAttribute::Hyphenation, on);
  refreshAfterTextChange();
  return 0;
}
