// Choose Font: the IF.LST typefaces and the sizes 6 to 144 in two list panels, and the eight attribute
// boxes, run by the dialog's own event loop.
//
// Template 401: item 1 the frame, items 2..9 the attribute boxes 0..7, item 10 OK, item 11 Cancel, item 12
// and 13 the frames of the typeface and the size list. Focus numbers of the loop: 1..8 the boxes, 9 OK,
// 10 Cancel, 11 the typeface list, 12 the size list.
#include <algorithm>
#include <cstring>
#include <vector>

#include "document/fonts/font_layer.h"
#include "document/fonts/scalable_fonts.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/listbox/list_box.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "textart/attributes/text_attribute_rules.h"
#include "textart/attributes/dialog_frame.h"
#include "textart/attributes/text_dialogs.h"

namespace {

// Bytes per row in the two list texts, which are fixed-width rows laid end to end without
// terminators.
constexpr int kNameWidth = 28, kSizeWidth = 4;
constexpr int kSizeCount = kLastFontSize - kFirstFontSize + 1;  // 139
constexpr int kFirstBoxItem = 2, kOkItem = 10, kCancelItem = 11, kFaceFrameItem = 12, kSizeFrameItem = 13;
constexpr int kFocusOk = 9, kFocusCancel = 10, kFocusFaces = 11, kFocusSizes = 12, kFocusCount = 12;

// A memory block freed when it goes.
struct OwnedBlock {
  Handle handle = kNoHandle;
  OwnedBlock() = default;
  // A copy would free the same handle a second time.
  OwnedBlock(const OwnedBlock&) = delete;
  OwnedBlock& operator=(const OwnedBlock&) = delete;
  ~OwnedBlock() {
    if (handle != kNoHandle) globalFree(handle);
  }
  // Fills the block with `fill`. A size of 0 is raised to 1 for the request. If locking fails, the
  // handle stays set and the destructor frees it. Call it once per block, since it overwrites the
  // handle.
  bool allocate(std::uint32_t bytes, char fill) {
    handle = globalAlloc(0, bytes ? bytes : 1);
    auto* p = static_cast<char*>(handle ? globalLock(handle) : nullptr);
    if (p == nullptr) return false;
    std::memset(p, fill, bytes);
    globalUnlock(handle);
    return true;
  }
};

// The lists of one run.
struct FontLists {
  int count = 0;
  OwnedBlock names, sizes;
  // Ids in the order of the name rows: list item n, counted from 1, belongs to typefaces[n - 1].
  std::vector<std::int16_t> typefaces;
};

// Does nothing on purpose: the lists need no reaction while they are being moved, as the choice is
// read from `current` after OK.
void noChange() {}

// State of one run. Keys and clicks change `boxes` through setBox and `focus` through moveFocus,
// which keep the screen in step; the chosen rows live in the two list boxes.
struct ChooseFont {
  ResourceDialog& dialog;
  FontLists& lists;
  ListBox faces, sizes;
  AttributeBoxes boxes{};
  int focus = 1;

  DialogItem* boxItem(int box) const { return dialog.item(kFirstBoxItem + box); }

  // Compares the wanted state with item->checked, which setBoxMark updates, and redraws just the
  // boxes that differ.
  void showBoxes() {
    for (int box = 0; box < 8; ++box)
      if (DialogItem* item = boxItem(box); item && item->checked != (boxes[static_cast<std::size_t>(box)] ? 1 : 0))
        setBoxMark(item, boxes[static_cast<std::size_t>(box)], focus == box + 1);
  }
  // One press may change several boxes, for example plain clearing the rest, so the whole set is
  // compared with the screen afterwards.
  void setBox(int box, bool on) {
    setAttributeBox(boxes, box, on);
    showBoxes();
  }

  // The focus mark: a box's mark cell or a button's region inverted; the lists show their highlight.
  void toggleMark(int f) {
    if (f >= 1 && f <= 8) {
      if (DialogItem* item = boxItem(f - 1)) invertCheckBoxCell(item);
    } else if (f == kFocusOk || f == kFocusCancel) {
      invertDialogRegion(f);
    }
  }
  // toggleMark inverts, so a second call undoes the first. The mark must be taken off the old
  // focus before `focus` changes, and an unchanged focus must not be toggled at all.
  void moveFocus(int f) {
    if (f == focus) return;
    toggleMark(focus);
    focus = f;
    toggleMark(focus);
  }
  // Wraps round at both ends and skips boxes that are not available. The loop ends because box 0
  // and the numbers above 8 always qualify.
  int stepFocus(int step) const {
    int f = focus;
    do {
      f = f + step > kFocusCount ? 1 : f + step < 1 ? kFocusCount : f + step;
    } while (f <= 8 && !attributeBoxAvailable(f - 1));
    return f;
  }

  void setUpList(ListBox& box, int frameItem, Handle items, int count) {
    const DialogItem& frame = *dialog.item(frameItem);
    const DialogState& state = dialogState();
    // The list fills the inside of its frame: a frame from row 4 to row 15 leaves 10 visible rows,
    // starting at row 5.
    box.topRow = state.originRow + frame.row + 1;
    box.leftColumn = state.originColumn + frame.column + 1;
    box.visibleRows = frame.row2 - frame.row - 1;
    box.width = frame.column2 - frame.column - 1;
    clearScrollBarParts();
    box.scrollBarRegions = createRegionList(kScrollBarSlots);
    const int x = (box.leftColumn + box.width) * cellWidth() + 1;
    // One row above the list, level with the frame's top border. The bar spans visibleRows + 2
    // rows, so it is as tall as the whole frame, in the column to the right of it.
    const int y = (box.topRow - 2) * cellHeight();
    drawScrollBar(x, y, x, y + (box.visibleRows + 2) * cellHeight() - 1, 0);
    registerScrollBarParts(box.scrollBarRegions);
    runListBox(items, count, &box);
  }
  // The list's current item moved to `item` (from 1) and shown highlighted.
  static void position(ListBox& box, Handle items, int count, int item) {
    // An empty list still gets item 1; the inner max keeps the clamp's upper bound from falling
    // below its lower one.
    box.current = std::clamp(item, 1, std::max(count, 1));
    // Puts the current item near the middle without scrolling past either end. With 10 visible
    // rows of 139, item 70 starts the view at 65 and item 139 at 130.
    box.first = std::clamp(box.current - box.visibleRows / 2, 1, std::max(count - box.visibleRows + 1, 1));
    box.previous = 0;
    drawListBoxRows(items, count, &box, box.first);
    if (count > 0) highlightListBoxCurrent(&box);
  }
  void freeLists() {
    for (ListBox* box : {&faces, &sizes}) {
      if (box->scrollBarRegions != kNoHandle) freeRegionList(box->scrollBarRegions);
      if (box->rowRegions != kNoHandle) freeRegionList(box->rowRegions);
      // Cleared so that a second call frees nothing twice.
      box->scrollBarRegions = box->rowRegions = kNoHandle;
    }
  }
  bool onList(const ListBox& box, std::uint32_t point) const {
    return hitRegion(box.rowRegions, point) > 0 || hitRegion(box.scrollBarRegions, point) > 0;
  }

  // Returns 13 for OK or 27 for Cancel. While the focus is on a list, runListBox handles the input
  // first, and what ended it is then dealt with by the common code below.
  int run() {
    const int mouse = isMousePresent();
    toggleMark(focus);
    for (;;) {
      if (focus == kFocusFaces || focus == kFocusSizes) {
        ListBox& box = focus == kFocusFaces ? faces : sizes;
        const int count = focus == kFocusFaces ? lists.count : kSizeCount;
        const int key = runListBox(focus == kFocusFaces ? lists.names.handle : lists.sizes.handle, count, &box);
        // The key that ended the list is handled below; a press that ended it waits in the queue.
        if (key != 0) queueEvent(kEventKey, key, 0, 0, 0);
      }
      EventRecord event;
      if (!getEvent(&event)) {
        pollInput(mouse);
        if (!getEvent(&event)) continue;
      }
      if (event.type == kEventKey) {
        switch (event.code) {
          case 13: return 13;
          case 27: return 27;
          case 9: moveFocus(stepFocus(1)); break;
          case 0x0F00: moveFocus(stepFocus(-1)); break;
          // Accepted without effect; without these cases they would reach the beep of the default.
          case 0x4700: case 0x4F00: case 0x4B00: case 0x4D00: break;
          case 0x4800:
          case 0x5000:
            // Code 0x4800 checks the focused box and 0x5000 unchecks it. The box is sure to be
            // available, since the focus starts on box 0 and neither stepFocus nor a click can
            // reach an unavailable one.
            if (focus <= 8) setBox(focus - 1, event.code == 0x4800);
            break;
          default: beep(); break;
        }
        continue;
      }
      if (event.type != kEventButtonDown) continue;
      const std::uint32_t point = packPoint(event.y, event.x);
      const int region = hitRegion(dialogState().regions, point);
      if (region >= 1 && region <= 8) {
        if (!attributeBoxAvailable(region - 1)) continue;
        // The focus moves first because showBoxes passes the focus on to setBoxMark when it draws.
        moveFocus(region);
        setBox(region - 1, !boxes[static_cast<std::size_t>(region - 1)]);
        continue;
      }
      if (region == kFocusOk) return 13;
      if (region == kFocusCancel) return 27;
      if (onList(faces, point) || onList(sizes, point)) {
        // The press is put back so that the list, run at the top of the loop once it has the
        // focus, receives it. Otherwise the click would just move the focus and select nothing.
        putBackEvent(&event);
        moveFocus(onList(faces, point) ? kFocusFaces : kFocusSizes);
      }
    }
  }
};

// The typeface names and the size texts of one run; 1 after the memory layer's report.
int lfGetFonts(FontLists& lists) {
  // The list is read when the scaler starts; before any text was drawn it is read here.
  if (ifFontList({}, 0, 0) == 0) ifLoadFontList();
  lists.count = ifFontList({}, 0, 0);
  lists.typefaces.clear();
  for (int i = 0; i < lists.count; ++i) lists.typefaces.push_back(static_cast<std::int16_t>(ifFontList({}, i, 1)));
  // At least one row, so that an empty typeface list still gets a real block.
  const auto nameBytes = static_cast<std::uint32_t>(std::max(lists.count, 1) * kNameWidth);
  if (!lists.names.allocate(nameBytes, ' ') || !lists.sizes.allocate(kSizeCount * kSizeWidth, ' ')) return 1;
  auto* names = static_cast<char*>(globalLock(lists.names.handle));
  ifFontList({names, nameBytes}, kNameWidth, 0);
  globalUnlock(lists.names.handle);
  auto* sizes = static_cast<char*>(globalLock(lists.sizes.handle));
  // Right-aligned four-character texts: the scaler's three digits after a blank.
  std::vector<char> three(kSizeCount * 3, ' ');
  ifSizeList({three.data(), three.size()}, 3);
  // Copies to offset 1 of each row; the blank before it is left from the fill. Size 100 is row 94,
  // so its digits go to bytes 377..379.
  for (int row = 0; row < kSizeCount; ++row) std::memcpy(sizes + row * kSizeWidth + 1, three.data() + row * 3, 3);
  globalUnlock(lists.sizes.handle);
  return 0;
}

}  // namespace

// Returns 13 after OK, 27 after Cancel or when the dialog cannot be opened, and 1 when the lists
// got no memory. The three references are written after 13 alone.
int lfRunChooseFontDialog(int& font, int& size, std::uint16_t& style) {
  int id = font, points = size;
  std::uint16_t flags = style;
  // Works on copies, so the caller's values stay untouched if the dialog is cancelled.
  fontCheck(id, points, flags, 0);
  FontLists lists;
  if (lfGetFonts(lists) != 0) return 1;
  ResourceDialog dialog(attrres::kChooseFont.id);
  // Item 13 is the highest number used, and item() gives null if any earlier entry is missing.
  // This one test therefore covers the frames that setUpList dereferences unchecked.
  if (!dialog || dialog.item(kSizeFrameItem) == nullptr) return 27;
  const int toolMode = getToolMode();
  const int row = videoMode() == 6 ? 5 : 6;
  if (!dialog.open(row, 9, 67, 16)) return 27;
  setArrowCursor();
  setToolMode(0);

  ChooseFont run{dialog, lists, {}, {}, attributeBoxesOf(flags), 1};
  hideMouse();
  run.setUpList(run.faces, kFaceFrameItem, lists.names.handle, lists.count);
  run.setUpList(run.sizes, kSizeFrameItem, lists.sizes.handle, kSizeCount);
  setListBoxNotify(noChange);
  // A typeface that is not in the list starts at the first row.
  const auto at = std::find(lists.typefaces.begin(), lists.typefaces.end(), id);
  ChooseFont::position(run.faces, lists.names.handle, lists.count,
                       at == lists.typefaces.end() ? 1 : static_cast<int>(at - lists.typefaces.begin()) + 1);
  ChooseFont::position(run.sizes, lists.sizes.handle, kSizeCount, std::clamp(points, kFirstFontSize, kLastFontSize) -
                                                                      kFirstFontSize + 1);
  run.showBoxes();
  showMouse();
  // Drops input from before the dialog was ready, so that an earlier Enter cannot close it at
  // once.
  clearEventQueue();
  const int result = run.run();
  if (result == 13) {
    // With no typefaces listed the caller's font is kept. The size follows from the row: row 7
    // gives 6 + 7 - 1 = 12.
    if (lists.count > 0) font = lists.typefaces[static_cast<std::size_t>(std::max(run.faces.current, 1) - 1)];
    size = kFirstFontSize + std::max(run.sizes.current, 1) - 1;
    style = attributeStyleWord(run.boxes);
  }
  run.freeLists();
  dialog.close();
  // Undoes the switch to mode 0 made after opening. The returns further up happen before that
  // switch and have nothing to restore.
  setToolMode(toolMode);
  if (toolMode != 0) setToolCursor(toolMode);
  return result;
}
