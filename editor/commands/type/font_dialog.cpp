// The Choose Font dialog 701 and the application of its choice.
#include "editor/commands/type/font_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/fonts/font_layer.h"
#include "document/fonts/scalable_fonts.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pagenumbers/page_numbers.h"
#include "document/printer/printer_driver.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "editor/commands/pages/headers_footers.h"
#include "editor/commands/search/search_replace.h"
#include "editor/commands/styles/style_sheet.h"
#include "editor/commands/type/frame_attributes.h"
#include "editor/interaction/selection.h"
#include "editor/objects/object_drawing.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/state/editor_state.h"
#include "editor/stories/story_edit.h"
#include "editor/text/text_entry.h"
#include "editor/workspace/workspace.h"
#include "foundation/debug/debug.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/dialogs/text_field.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/listbox/list_box.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "foundation/tables/block_access.h"
#include "foundation/video/video_binding.h"

namespace {

// Lets the user pick a font, a size and styles in a dialog and applies the choice. The lists are
// built from the scalable and driver fonts, the starting look is selected in them, and a loop runs
// until OK or Cancel. List changes arrive through callbacks without arguments, so the dialog's
// state sits in gDialog; both callbacks go through updateFontSizeList, which acts on differences
// from what was last shown. After OK the dialog is closed and freed before the choice goes to an
// object, the defaults, the pending look or story text.
constexpr int kFirstBox = 8;  // elements 8..15: the style boxes; regions 1..8, OK 9, Cancel 10
// Focus values 1..10 equal the region numbers of the boxes and buttons, so a pressed region can be
// taken over as the focus unchanged. The two lists have no such region and take 11 and 12.
constexpr int kFocusOk = 9, kFocusCancel = 10, kFocusFonts = 11, kFocusSizes = 12;

struct FontDialog {
  std::vector<FontEntry> fonts;
  DialogItemList list = nullptr;
  // What the chosen size allows, against what the screen shows; applyAttributeEnables repaints
  // only where the two differ. Entry 0 stays true in both, so the first box can always take over
  // when the others are cleared.
  bool enabled[8] = {true, true, true, true, true, true, true, true};
  bool drawn[8] = {true, true, true, true, true, true, true, true};
  // font and size count from 0, while a ListBox counts its current and first rows from 1. The -1
  // values match no index and so force the first updateFontSizeList to fill everything.
  int font = 0, size = 0, previousFont = -1, previousSize = -1;
  // True only inside selectFontAndSize: a size change then also resets the boxes to the first one
  // alone. Otherwise the user's checks survive as far as the new size allows them.
  bool setUp = false;
  ListBox fontBox, sizeBox;
  // Each list's thumb position as drawn (0: none yet); the list box code keeps only the running list's.
  int fontThumb = 0, sizeThumb = 0;
  const ListBox* running = nullptr;
  Handle names = kNoHandle, sizeTexts = kNoHandle;
  int focus = 9;  // kFocusOk
} gDialog;

// Box n counts from 0 and elements from 1, so box 0 is element 8, held at list[7].
DialogItem* box(int n) { return gDialog.list[kFirstBox - 1 + n]; }

void readChecks(bool checked[8]) {
  for (int n = 0; n < 8; ++n) checked[n] = box(n)->checked != 0;
}

// setCheckBox redraws a box as the focused one (its cell inverted); the others are inverted around it.
void showChecks(const bool checked[8]) {
  for (int n = 0; n < 8; ++n) {
    if ((box(n)->checked != 0) == checked[n]) continue;
    const bool focused = gDialog.focus == n + 1;
    if (!focused) invertCheckBoxCell(box(n));
    setCheckBox(box(n), checked[n] ? 1 : 0);
    if (!focused) invertCheckBoxCell(box(n));
  }
}

// First repaints the boxes whose availability changed, then removes checks the chosen size does
// not allow. gDialog.enabled must be up to date before the call.
void applyAttributeEnables() {
  const DialogState& ds = dialogState();
  bool checked[8];
  readChecks(checked);
  for (int n = 1; n < 8; ++n) {
    if (gDialog.enabled[n] == gDialog.drawn[n]) continue;
    gDialog.drawn[n] = gDialog.enabled[n];
    DialogItem* item = box(n);
    const int row = ds.originRow + item->row, column = ds.originColumn + item->column;
    if (gDialog.enabled[n]) {
      drawLabelledCheckBox(row, column, item, 0);
      // The hit region goes on and off together with the drawing, so an erased box cannot be
      // clicked. Region numbers are one above the box index.
      enableRegion(ds.regions, n + 1);
    } else {
      const std::uint16_t kept = videoGetColor();
      videoSetColor(7);
      videoSetFillPattern(kSolidPattern);
      HitRegion r;
      // The region's own rectangle is painted over, which erases just the area that would have
      // reacted to the mouse.
      if (copyRegion(ds.regions, n + 1, r)) videoDrawBox(kShapeFilled, r.x1, r.y1, r.x2, r.y2);
      videoSetColor(kept);
      disableRegion(ds.regions, n + 1);
    }
  }
  for (int n = 1; n < 8; ++n)
    if (!gDialog.enabled[n]) checked[n] = false;
  bool any = false;
  for (int n = 1; n < 8; ++n) any = any || checked[n];
  // At least one box stays checked: if box 2 was the only one and the new size does not offer it,
  // box 0 is checked instead.
  if (!any) checked[0] = true;
  showChecks(checked);
}

// A list's rows drawn from `from`, its thumb moved from where that list shows it: the list box code's
// one thumb position belongs to the list that runs.
void drawRows(ListBox& b, Handle items, int count, int from) {
  if (gDialog.running == &b) {
    drawListBoxRows(items, count, &b, from);
    return;
  }
  int& own = &b == &gDialog.fontBox ? gDialog.fontThumb : gDialog.sizeThumb;
  // Happens, for example, when a move in the font list redraws the size list. The running list's
  // thumb is put back afterwards, or its next move would start from the other list's position.
  const int kept = listBoxThumb();
  setListBoxThumb(own);
  drawListBoxRows(items, count, &b, from);
  own = listBoxThumb();
  setListBoxThumb(kept);
}

// The chosen font's sizes into the size list; the boxes follow the chosen size.
void updateFontSizeList() {
  // A new font also sets size to 0 and previousSize to -1, so the second half below runs in the
  // same call. Callers wanting another size set it afterwards and call again.
  if (gDialog.font != gDialog.previousFont) {
    gDialog.size = 0;
    gDialog.previousSize = -1;
    if (gDialog.sizeTexts != kNoHandle) globalUnlockFree(gDialog.sizeTexts);
    const FontEntry& f = gDialog.fonts[static_cast<std::size_t>(gDialog.font)];
    gDialog.sizeTexts = globalAlloc(0, static_cast<std::uint32_t>(4 * std::max<std::size_t>(f.sizes.size(), 1)));
    auto* p = gDialog.sizeTexts != kNoHandle ? static_cast<char*>(globalLock(gDialog.sizeTexts)) : nullptr;
    if (p != nullptr) {
      // Rows are 4 bytes wide without a terminator, row n at offset 4 * n. The copy relies on
      // getFonts having made every size text exactly 4 characters long.
      for (std::size_t n = 0; n < f.sizes.size(); ++n) std::memcpy(p + 4 * n, f.sizes[n].data(), 4);
      globalUnlock(gDialog.sizeTexts);
    }
    gDialog.sizeBox.current = 1;
    gDialog.sizeBox.first = 1;
    gDialog.sizeBox.previous = 0;
    drawRows(gDialog.sizeBox, gDialog.sizeTexts, static_cast<int>(f.sizes.size()), 1);
    gDialog.previousFont = gDialog.font;
  }
  if (gDialog.size != gDialog.previousSize) {
    const FontEntry& f = gDialog.fonts[static_cast<std::size_t>(gDialog.font)];
    // Each size carries its own mask of available styles, since a driver font may offer a style at
    // one size and not at another. Without masks every bit counts as set.
    const std::uint16_t mask = f.masks.empty() ? 0xFFFF : f.masks[static_cast<std::size_t>(gDialog.size)];
    for (int n = 1; n < 8; ++n) gDialog.enabled[n] = (mask & kFontStyleBits[n]) != 0;
    gDialog.previousSize = gDialog.size;
    applyAttributeEnables();
    if (gDialog.setUp) {
      bool normal[8] = {true};
      showChecks(normal);
    }
  }
}

int sizeCount() { return static_cast<int>(gDialog.fonts[static_cast<std::size_t>(gDialog.font)].sizes.size()); }

// Shows item `index` (0-based) of a list highlighted: from index 8 on as its bottom row.
void scrollTo(ListBox& b, Handle items, int count, int index) {
  b.current = index + 1;
  // In the nine-row list index 10 gives current 11 and first 3, so items 3..11 show with the
  // chosen one at the bottom. Up to index 8 the list starts at item 1.
  b.first = index >= 8 ? index - 7 : 1;
  b.previous = 0;
  drawRows(b, items, count, b.first);
  if (count > 0) highlightListBoxCurrent(&b);
}

// Keeps the point size as near as possible when the font changes. The old size must be read before
// updateFontSizeList, which resets the size index and overwrites previousFont.
void fontListChanged() {
  gDialog.font = gDialog.fontBox.current - 1;
  const FontEntry& old = gDialog.fonts[static_cast<std::size_t>(gDialog.previousFont < 0 ? 0 : gDialog.previousFont)];
  const int points = gDialog.previousFont >= 0 ? sizeValueOf(old.sizes[static_cast<std::size_t>(gDialog.size)]) : 12;
  updateFontSizeList();
  gDialog.size = nearestSize(gDialog.fonts[static_cast<std::size_t>(gDialog.font)], points);
  scrollTo(gDialog.sizeBox, gDialog.sizeTexts, sizeCount(), gDialog.size);
  // The first call filled the list and left size 0 chosen; this one brings the style boxes in line
  // with the size picked by nearestSize.
  updateFontSizeList();
}

// The font is unchanged here, so only the style half of updateFontSizeList can run.
void sizeListChanged() {
  gDialog.size = gDialog.sizeBox.current - 1;
  updateFontSizeList();
}

void makeScrollBar(ListBox& b) {
  clearScrollBarParts();
  b.scrollBarRegions = createRegionList(kScrollBarSlots);
  // Cells count from 1, so a list at column 13 with width 28 ends after 40 cells; the bar starts
  // one cell and one pixel further right. It also reaches one row above and one below the list's
  // rows.
  const int x = (b.leftColumn + b.width) * cellWidth() + 1;
  const int y = (b.topRow - 2) * cellHeight();
  // The bars lie outside the dialog's text area: drawn with the whole screen as the clip.
  ClipKeeper clip;
  setFullScreenClip();
  hideMouse();
  drawScrollBar(x, y, x, y + (b.visibleRows + 2) * cellHeight() - 1, 0);
  showMouse();
  registerScrollBarParts(b.scrollBarRegions);
}

// Runs one list until a key leaves it; the key.
int runList(bool fonts) {
  ListBox& b = fonts ? gDialog.fontBox : gDialog.sizeBox;
  int& thumb = fonts ? gDialog.fontThumb : gDialog.sizeThumb;
  // The thumb must be loaded before the list runs and saved after it, because both lists share the
  // one position in the list box code. While running is set, drawRows leaves that position alone
  // for this list.
  setListBoxThumb(thumb);
  setListBoxNotify(fonts ? fontListChanged : sizeListChanged);
  gDialog.running = &b;
  const int key = fonts ? runListBox(gDialog.names, static_cast<int>(gDialog.fonts.size()), &b)
                        : runListBox(gDialog.sizeTexts, sizeCount(), &b);
  gDialog.running = nullptr;
  setListBoxNotify(nullptr);
  thumb = listBoxThumb();
  return key;
}

// Inverting twice restores the picture, so the same call shows and hides the focus. Calls must
// stay paired: once for the old focus before it changes, once for the new one. For the lists it
// does nothing.
void toggleFocus(int focus) {
  if (focus >= 1 && focus <= 8) invertCheckBoxCell(box(focus - 1));
  if (focus == kFocusOk || focus == kFocusCancel) invertDialogRegion(focus);
}

int nextFocus(int focus, int step) {
  for (int n = 0; n < 12; ++n) {
    // Moves round the ring 1..12 in either direction: from 12 forward, 24 % 12 + 1 gives 1; from 1
    // backward, 11 % 12 + 1 gives 12. Disabled boxes are passed over, while 9..12 are accepted
    // whatever the size allows.
    focus = (focus - 1 + step + 12) % 12 + 1;
    if (focus > 8 || gDialog.enabled[focus - 1]) return focus;
  }
  return focus;
}

bool inList(const ListBox& b, int x, int y) {
  const int cw = cellWidth(), ch = cellHeight();
  // The area takes in the scroll bar to the right and the rows above and below, so a press on the
  // bar also starts the list.
  const int x1 = (b.leftColumn - 1) * cw, x2 = (b.leftColumn + b.width) * cw + 2 * cw;
  const int y1 = (b.topRow - 2) * ch, y2 = (b.topRow + b.visibleRows + 1) * ch;
  return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

void selectFontAndSize(int font, int size, std::uint16_t style) {
  gDialog.setUp = true;
  const int scalable = ifFontList({}, 0, 0);
  int fontIndex = 0, sizeIndex = 0;
  // Numbers from 256 up are scalable typefaces, whose size rows run in single points from 6: 12
  // points is row 6. Lower numbers are driver fonts and are looked up by font, size and style
  // together.
  if (font >= 256) {
    const int entry = ifFontList({}, font, 1);
    fontIndex = std::clamp(entry, 0, static_cast<int>(gDialog.fonts.size()) - 1);
    sizeIndex = size - 6;
  } else {
    int position = 0, driverSize = 0;
    findDriverFontIndex(font, size, style, position, driverSize);
    // Driver fonts follow the scalable ones and position counts from 1: with 3 scalable fonts,
    // position 2 is index 4. A font that is not found falls back to the first entry.
    fontIndex = position > 0 ? scalable + position - 1 : 0;
    sizeIndex = std::max(driverSize, 0);
  }
  fontIndex = std::clamp(fontIndex, 0, static_cast<int>(gDialog.fonts.size()) - 1);
  gDialog.font = fontIndex;
  // The font's sizes must be in place before the size index can be limited to them; the second
  // call then takes up the size's styles.
  updateFontSizeList();
  gDialog.size = std::clamp(sizeIndex, 0, std::max(sizeCount() - 1, 0));
  updateFontSizeList();
  scrollTo(gDialog.fontBox, gDialog.names, static_cast<int>(gDialog.fonts.size()), gDialog.font);
  scrollTo(gDialog.sizeBox, gDialog.sizeTexts, sizeCount(), gDialog.size);
  gDialog.setUp = false;
  bool checked[8];
  checksFromStyle(checked, style);
  // Comes after the updates above, which reset the boxes during set-up. The last call then drops
  // any requested style the chosen size does not have.
  showChecks(checked);
  applyAttributeEnables();
}

// The dialog's loop: 13 OK, 27 Cancel.
int runFontLoop() {
  // A reference, so showChecks and toggleFocus work with the same focus this loop changes.
  int& focus = gDialog.focus;
  focus = kFocusOk;
  toggleFocus(focus);
  bool held = false;
  const Handle regions = dialogState().regions;
  for (;;) {
    if (focus == kFocusFonts || focus == kFocusSizes) {
      // While a list has the focus it reads the input itself and returns only with the key that
      // left it. Enter and Esc end the dialog from there just as they do from the boxes.
      const int key = runList(focus == kFocusFonts);
      if (key == kKeyEnter) return 13;
      if (key == kKeyEsc) return 27;
      if (key == kKeyTab || key == kKeyShiftTab) {
        focus = nextFocus(focus, key == kKeyTab ? 1 : -1);
        toggleFocus(focus);
      } else {
        focus = kFocusOk;  // a press outside the list: taken up below
        toggleFocus(focus);
        held = false;
      }
      continue;
    }
    pollInput(0);
    MouseState m;
    getMouseEvent(&m);
    EventRecord e;
    if (getEvent(&e) != 0 && e.type == kEventKey) {
      const int code = e.code;
      if (code == kKeyEnter) return 13;
      if (code == kKeyEsc) return 27;
      if (code == kKeyTab || code == kKeyShiftTab) {
        toggleFocus(focus);
        focus = nextFocus(focus, code == kKeyTab ? 1 : -1);
        if (focus <= kFocusCancel) toggleFocus(focus);
      } else if ((code == kKeyUp || code == kKeyDown) && focus <= 8) {
        bool checked[8];
        readChecks(checked);
        // Up checks the focused box and Down clears it; a box already in that state is left alone.
        const bool want = code == kKeyUp;
        if (checked[focus - 1] != want) {
          checked[focus - 1] = want;
          drawAttributeChecks(checked, focus - 1);
          showChecks(checked);
        }
      }
      continue;
    }
    const int region = pressedRegion(regions, m, held);
    if (region < 0) continue;
    if (region >= 1 && region <= 8) {
      toggleFocus(focus);
      // The focus moves before the check is redrawn, because showChecks treats the focused box
      // differently from the others.
      focus = region;
      toggleFocus(focus);
      bool checked[8];
      readChecks(checked);
      checked[region - 1] = !checked[region - 1];
      drawAttributeChecks(checked, region - 1);
      showChecks(checked);
    } else if (region == kFocusOk || region == kFocusCancel) {
      waitButtonRelease();
      return region == kFocusOk ? 13 : 27;
    } else if (inList(gDialog.fontBox, m.x, m.y) || inList(gDialog.sizeBox, m.x, m.y)) {
      toggleFocus(focus);
      focus = inList(gDialog.fontBox, m.x, m.y) ? kFocusFonts : kFocusSizes;
      // This loop has already taken the press, so it is queued again for the list that runList
      // starts on the next pass.
      queueEvent(kEventButtonDown, 0, m.y, m.x, 0);
      held = false;
    }
  }
}

// May be called more than once: each handle is cleared after freeing. It also empties fonts, so
// references to a FontEntry are dead afterwards.
void freeDialog() {
  for (Handle* h : {&gDialog.names, &gDialog.sizeTexts, &gDialog.fontBox.scrollBarRegions, &gDialog.sizeBox.scrollBarRegions,
                    &gDialog.fontBox.rowRegions, &gDialog.sizeBox.rowRegions}) {
    if (*h != kNoHandle) globalUnlockFree(*h);
    *h = kNoHandle;
  }
  gDialog.fonts.clear();
}

// The frame's inner height in points, plus one: the largest size it takes is one less.
int countFrameLines(std::uint16_t frameId) {
  const tables::BlockAccess bytes(getFrameRecord(frameId));
  if (!bytes) return 0;
  const std::uint8_t* f = bytes.bytes().data();
  // The box edges are both inclusive, hence the + 1, and the insets are taken off. With 20 twips
  // to the point, 2400 twips of inner height give 121; a missing frame record gives 0.
  const int height = doc::i16At(f, kFrameBox + 6) - doc::i16At(f, kFrameBox + 2) + 1 - doc::i16At(f, kFrameTopInset) -
                     doc::i16At(f, kFrameBottomInset);
  return height / 20 + 1;
}

void reportTextTooLarge(int lines) {
  // The message names the largest size that fits, so 121 is reported as 120. At 5 or less the
  // frame itself is called too small.
  if (lines > 5) {
    const std::string text = std::to_string(lines - 1);
    showErrorMessage(lytres::kTextTooLarge, text.c_str());
  } else {
    showErrorMessage(lytres::kFrameTooSmall);
  }
}

// The character runs of s..e given the look; the text after e keeps its own.
void applyRunToRange(std::uint16_t storyId, std::uint16_t frameId, std::uint32_t s, std::uint32_t e, const StyleRun& look) {
  std::vector<StyleRun> runs = readStoryRuns(storyId);
  StyleRun after{0, 0, 12, e};
  {
    const Handle sh = getStoryRecord(storyId), fh = getFrameRecord(frameId);
    const auto* sp = sh != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(sh)) : nullptr;
    const auto* fp = fh != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(fh)) : nullptr;
    std::uint32_t length = 0;
    if (sp != nullptr && fp != nullptr) {
      // The look in force at e has to be read before the runs inside the range are erased, since
      // one of them may be what sets it.
      const RunLook l = lookAt(sp, fp, static_cast<std::int32_t>(e));
      after = {l.flags, l.font, l.size, e};
      length = doc::u32At(sp, kStoryLength);
    }
    if (fp != nullptr) globalUnlock(fh);
    if (sp != nullptr) globalUnlock(sh);
    // With runs at 0, 12 and 25 and a range of 10..20, the run at 12 goes, the new look starts at
    // 10, the old look of 12 resumes at 20, and 25 stays. Marker runs are kept wherever they
    // stand.
    std::erase_if(runs, [&](const StyleRun& r) { return !r.isMarker() && r.start > s && r.start < e; });
    insertRun(runs, {look.word0, look.word1, look.word2, s});
    // A range reaching the end of the story has no text after it, so no closing run is needed. The
    // length is also 0 when the records could not be locked, which keeps the placeholder look out.
    if (e < length) insertRun(runs, after);
  }
  writeStoryRuns(storyId, runs);
  markModified();
}

// The font of a page-number or header/footer object: a header/footer's entry takes it; the page number
// takes it unless its text would then be wider than the page, which 2403 refuses with the old font kept.
// A changed object is refitted to its text.
void setObjectFont(Handle object, int font, int size, std::uint16_t style) {
  const auto* r = static_cast<const std::uint8_t*>(globalLock(object));
  if (r == nullptr) return;
  const auto type = static_cast<ObjectType>(r[kObjType]);
  globalUnlock(object);
  const auto put = [](std::uint8_t* at, std::size_t fontAt, std::size_t sizeAt, std::size_t flagsAt, int f, int s,
                      std::uint16_t flags) {
    doc::putU16(at, fontAt, static_cast<std::uint16_t>(f));
    doc::putU16(at, sizeAt, static_cast<std::uint16_t>(s));
    doc::putU16(at, flagsAt, flags);
  };
  tables::BlockAccess header(getDocHeader());
  std::uint8_t* h = headerBytesForEdit(header);
  if (type == ObjectType::HeaderFooter) {
    std::uint8_t* entry = getHeaderFooterText(object);
    if (entry != nullptr) put(entry, kEntryFont, kEntryPointSize, kEntryFlags, font, size, style);
    header.release();
    if (entry == nullptr) return;
  } else {
    // Kept for putting back, because the new font has to be written to the header before the page
    // number can be measured with it.
    const int oldFont = doc::u16At(h, kHdrPageNumberFont), oldSize = doc::u16At(h, kHdrPageNumberSize);
    const std::uint16_t oldFlags = doc::u16At(h, kHdrPageNumberFlags);
    put(h, kHdrPageNumberFont, kHdrPageNumberSize, kHdrPageNumberFlags, font, size, style);
    header.release();
    std::int16_t box[4] = {};
    // The measured text is the number shown on the current page: page 3 of a document starting at
    // 10 is measured as 12.
    measurePageNumber(box, documentState().currentPage + documentState().firstPageNumber - 1);
    if (getPageNumberWidth() > documentWord(kHdrPageWidth, 12240)) {
      tables::BlockAccess again(getDocHeader());
      put(headerBytesForEdit(again), kHdrPageNumberFont, kHdrPageNumberSize, kHdrPageNumberFlags, oldFont, oldSize, oldFlags);
      again.release();
      showErrorMessage(lytres::kPageNumberTooWide);
      // Leaves before markModified and the refit, as the header holds its old values again.
      return;
    }
  }
  markModified();
  fitTextObject(object);
}

// The selected page-number or header/footer object while no text is being edited, else none.
Handle selectedTextObject() {
  const Handle object = editorState().selectedObject;
  // While text is being edited the font choice belongs to the text, even if an object is still
  // selected.
  if (object == kNoHandle || isEditingText() || editState().editMode == kModeWholeStory) return kNoHandle;
  const tables::BlockAccess r(object);
  if (!r) return kNoHandle;
  const auto type = static_cast<ObjectType>(r.bytes()[kObjType]);
  return type == ObjectType::PageNumber || type == ObjectType::HeaderFooter ? object : kNoHandle;
}

void applyFontChoice(int font, int size, std::uint16_t style) {
  EditState& es = editState();
  // Any earlier pending look is dropped first, so it cannot outlive a choice that goes elsewhere;
  // a pendingSize of 0 means none is waiting.
  es.pendingFont = es.pendingSize = 0;
  if (const Handle object = selectedTextObject(); object != kNoHandle) {
    setObjectFont(object, font, size, style);
    redrawPageView();
    return;
  }
  const std::uint16_t frameId = editedFrameId();
  if (frameId == 0 || !isEditingText()) {
    if (es.editMode != kModeWholeStory) {
      // New text takes the choice when nothing or a text frame is selected; any other object keeps the
      // defaults as they are.
      const Handle selected = editorState().selectedObject;
      const bool nothing = selected == kNoHandle && !hasMultiSelection();
      if (!nothing && textFrameIdOf(selected) == 0) return;
      es.defaultFont = font;
      es.defaultSize = size;
      es.defaultFlags = style;
      return;
    }
  }
  const int lines = frameId != 0 ? countFrameLines(frameId) : 0;
  const StyleRun look{style, static_cast<std::uint16_t>(font), static_cast<std::uint16_t>(size), 0};
  if (es.editMode == kModeWholeStory) {
    const Handle sh = getStoryRecord(es.editStory);
    const auto* sp = sh != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(sh)) : nullptr;
    const std::uint32_t length = sp != nullptr ? doc::u32At(sp, kStoryLength) : 0;
    const std::uint16_t first = sp != nullptr ? doc::u16At(sp, kStoryFirstFrame) : 0;
    if (sp != nullptr) globalUnlock(sh);
    // The whole story is restyled without a check against the frame height. With no edited frame,
    // the story's first frame supplies the record applyRunToRange needs.
    applyRunToRange(es.editStory, frameId != 0 ? frameId : first, 0, length, look);
    invalidateStoryFrames(es.editStory);
    redrawPageView();
    return;
  }
  if (!hasTextSelection()) {
    // lines is one more than the largest size that fits: a frame with 120 points of height gives
    // 121, so 120 passes and 121 is refused.
    if (size >= lines) {
      reportTextTooLarge(lines);
      return;
    }
    // Without a selection there is no text to restyle, so the look waits here; chooseFontCommand
    // offers it as the starting look next time.
    es.pendingFont = font;
    es.pendingSize = size;
    es.pendingFlags = style;
    return;
  }
  if (size > lines) {
    reportTextTooLarge(lines);
    return;
  }
  // A selection may have been made backwards, so its ends are put in order first.
  const auto s = static_cast<std::uint32_t>(std::min(es.selStart, es.selEnd));
  const auto e = static_cast<std::uint32_t>(std::max(es.selStart, es.selEnd));
  applyRunToRange(es.editStory, frameId, s, e, look);
  invalidateStoryFrames(es.editStory);
  composeThroughFrame(frameId);
  redrawPageView();
}

}  // namespace

// Lists the scalable fonts first and the driver fonts after them, an order selectFontAndSize
// depends on for its indices. The driver stays locked while it is queried, and both ways out
// unlock it.
bool getFonts(std::vector<FontEntry>& fonts) {
  fonts.clear();
  lockDriver();
  const int scalable = ifFontList({}, 0, 0);
  std::vector<char> driverNames(28 * 256, ' ');
  const int driver = std::max(listDriverFonts(driverNames, 28, 0), 0);
  const int total = scalable + driver;
  if (total > kMaxFonts) {
    debugPrintf("getFonts: numCGFonts = %d, numFonts = %d, maxfonts = %d", scalable, total, kMaxFonts);
    unlockDriver();
    showErrorMessage(lytres::kTooManyFonts);
    return false;
  }
  std::vector<char> names(static_cast<std::size_t>(28 * std::max(scalable, 1)), ' ');
  if (scalable > 0) ifFontList(names, 28, 0);
  std::vector<char> sizeRows(4 * 139, ' ');
  ifSizeList(sizeRows, 4);
  for (int n = 0; n < total; ++n) {
    FontEntry f{};
    std::memset(f.name, ' ', sizeof f.name);
    f.scalable = n < scalable;
    if (f.scalable) {
      std::memcpy(f.name, names.data() + 28 * n, 28);
      f.typeface = ifFontList({}, n, 1);
      // All scalable fonts share the same 139 size rows and offer every style at each of them.
      for (int k = 0; k < 139; ++k) {
        f.sizes.emplace_back(sizeRows.data() + 4 * k, 4);
        f.masks.push_back(0xFFFF);
      }
    } else {
      const int d = n - scalable;
      std::memcpy(f.name, driverNames.data() + 28 * d, 28);
      f.typeface = listDriverFonts({}, d, 1);
      // Called without a buffer it gives the number of sizes; the second call fills the texts.
      // Style masks are then asked for by a size number counting from 1.
      const int rows = listDriverSizes({}, d, 0);
      std::vector<char> texts(static_cast<std::size_t>(4 * std::max(rows, 1)), ' ');
      listDriverSizes(texts, d, 4);
      for (int k = 0; k < rows; ++k) {
        f.sizes.emplace_back(texts.data() + 4 * k, 4);
        f.masks.push_back(getDriverSizeStyles(d, k + 1));
      }
    }
    // Every entry must have at least one size, because the dialog indexes sizes and masks without
    // checking for an empty list.
    if (f.sizes.empty()) {
      f.sizes.emplace_back(" 12 ");
      f.masks.push_back(0xFFFF);
    }
    fonts.push_back(std::move(f));
  }
  unlockDriver();
  return true;
}

// Returns 1 when the fonts, the dialog resource or the name list cannot be had, and 0 otherwise,
// for Cancel as well as OK.
int runChooseFontDialog(int font, int size, std::uint16_t style) {
  fontCheck(font, size, style, 2);
  const int toolMode = getToolMode();
  const int row = adjustDialogRow(6) - (videoMode() == 6 ? 1 : 0);
  ensureCellSaveMemory(67, 16);
  gDialog = FontDialog{};
  if (!getFonts(gDialog.fonts) || gDialog.fonts.empty()) return 1;
  Handle listHandle = kNoHandle;
  gDialog.list = getDialogResource(lytres::kChooseFontDialog.id, &listHandle);
  if (gDialog.list == nullptr) {
    freeDialog();
    return 1;
  }
  gDialog.names = globalAlloc(0, static_cast<std::uint32_t>(28 * gDialog.fonts.size()));
  auto* names = gDialog.names != kNoHandle ? static_cast<char*>(globalLock(gDialog.names)) : nullptr;
  if (names == nullptr) {
    reportInsufficientMemory();
    globalUnlockFree(listHandle);
    freeDialog();
    return 1;
  }
  for (std::size_t n = 0; n < gDialog.fonts.size(); ++n) std::memcpy(names + 28 * n, gDialog.fonts[n].name, 28);
  globalUnlock(gDialog.names);
  int answer = 27;
  if (openDialog(row, 9, 67, 16, gDialog.list) == 0) {
    gDialog.fontBox = {row + 4, 13, 28, 9};
    gDialog.sizeBox = {row + 4, 47, 4, 9};
    makeScrollBar(gDialog.fontBox);
    makeScrollBar(gDialog.sizeBox);
    setListBoxNotify(nullptr);
    // The set-up calls draw each list and its thumb.
    runListBox(gDialog.names, static_cast<int>(gDialog.fonts.size()), &gDialog.fontBox);
    gDialog.fontThumb = listBoxThumb();
    // Fills sizeTexts, which the size list's set-up call below needs.
    updateFontSizeList();
    runListBox(gDialog.sizeTexts, sizeCount(), &gDialog.sizeBox);
    gDialog.sizeThumb = listBoxThumb();
    lockDriver();
    selectFontAndSize(font, size, style);
    unlockDriver();
    setArrowCursor();
    setToolMode(0);
    answer = runFontLoop();
    bool checked[8];
    // The checks live in the dialog's items, so they are read before the dialog is closed and its
    // list freed.
    readChecks(checked);
    closeDialog();
    if (answer == 13) {
      const FontEntry& f = gDialog.fonts[static_cast<std::size_t>(gDialog.font)];
      const int points = sizeValueOf(f.sizes[static_cast<std::size_t>(gDialog.size)]);
      globalUnlockFree(listHandle);
      listHandle = kNoHandle;
      // Size and typeface are copied out because freeDialog empties the vector f refers to.
      // Clearing listHandle above keeps the common exit from freeing the list twice.
      const int typeface = f.typeface;
      freeDialog();
      applyFontChoice(typeface, points, styleFromChecks(checked));
    }
  }
  if (listHandle != kNoHandle) globalUnlockFree(listHandle);
  freeDialog();
  setToolMode(toolMode);
  setToolCursor(toolMode);
  return 0;
}

// The starting look is the pending one if there is one, else that of the text at the cursor or the
// start of the selection. Outside text editing, or if the records cannot be locked, the defaults
// stand.
int chooseFontCommand() {
  int font = editState().defaultFont, size = editState().defaultSize;
  std::uint16_t style = editState().defaultFlags;
  if (isEditingText()) {
    if (editState().pendingSize != 0) {
      font = editState().pendingFont, size = editState().pendingSize, style = editState().pendingFlags;
    } else {
      const Handle sh = getStoryRecord(editState().editStory), fh = getFrameRecord(editedFrameId());
      const auto* sp = sh != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(sh)) : nullptr;
      const auto* fp = fh != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(fh)) : nullptr;
      if (sp != nullptr && fp != nullptr) {
        const std::int32_t at = hasTextSelection() ? std::min(editState().selStart, editState().selEnd) : textCursor().offset;
        const RunLook look = lookAt(sp, fp, at);
        font = look.font, size = look.size, style = look.flags;
      }
      if (fp != nullptr) globalUnlock(fh);
      if (sp != nullptr) globalUnlock(sh);
    }
  }
  return runChooseFontDialog(font, size, style);
}
