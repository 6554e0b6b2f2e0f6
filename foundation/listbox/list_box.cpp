#include "foundation/listbox/list_box.h"

#include <algorithm>
#include <string>

#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/scrollbars/scroll_bar.h"

namespace {

constexpr int kTab = 9, kEnter = 13, kEsc = 27, kShiftTab = 0x0F00;
constexpr int kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00;
constexpr int kPgUp = 0x4900, kPgDn = 0x5100, kHome = 0x4700, kEnd = 0x4F00;

void doNothing() {}

int thumb = 0;
ListBoxNotify notify = &doNothing;

// An item block for the length of one operation; a block the caller holds locked stays locked.
class LockedItems {
 public:
  explicit LockedItems(Handle items) : handle_(items) {
    if (items == kNoHandle) return;
    if (globalFlags(items) & kMemLocked) {
      data_ = static_cast<const char*>(GlobalAddr(items));
      return;
    }
    data_ = static_cast<const char*>(globalLock(items));
    unlock_ = data_ != nullptr;
  }
  ~LockedItems() {
    if (unlock_) globalUnlock(handle_);
  }
  LockedItems(const LockedItems&) = delete;
  LockedItems& operator=(const LockedItems&) = delete;
  const char* data() const { return data_; }
  std::uint32_t size() const { return handle_ ? globalSize(handle_) : 0; }

 private:
  Handle handle_;
  const char* data_ = nullptr;
  bool unlock_ = false;
};

// The count of items that the block really holds, so that no read goes past it.
int itemsInBlock(const LockedItems& items, int count, int width) {
  if (!items.data() || width <= 0) return 0;
  return std::min(count, static_cast<int>(items.size() / static_cast<std::uint32_t>(width)));
}

int lastFirst(const ListBox& box, int count) { return std::max(count - box.visibleRows + 1, 1); }

int centredFirst(const ListBox& box, int count) {
  return std::clamp(box.current - box.visibleRows / 2, 1, lastFirst(box, count));
}

void invertRow(const ListBox& box, int row) {
  ClipKeeper clip;
  setFullScreenClip();
  invertRegion(box.rowRegions, row);
}

int upper(int code) { return code >= 'a' && code <= 'z' ? code - 32 : code; }

// The first item whose first letter (its second character when the first is a space) is not below the
// key; 0 when none is.
int findByLetter(Handle items, int count, int width, int key) {
  LockedItems locked(items);
  const int n = itemsInBlock(locked, count, width);
  for (int i = 1; i <= n; ++i) {
    const char* item = getListItem(locked.data(), i, width);
    const unsigned char letter = static_cast<unsigned char>(item[0] == ' ' && width > 1 ? item[1] : item[0]);
    if (upper(letter) >= key) return i;
  }
  return 0;
}

void redraw(Handle items, int count, ListBox& box) { drawListBoxRows(items, count, &box, box.first); }

void moveBy(Handle items, int count, ListBox& box, int step) {
  const int next = std::clamp(box.current + step, std::min(1, count), count);
  if (next == box.current) return;
  if (next < box.first || next > box.first + box.visibleRows - 1) {
    box.first += step;
    box.current = next;
    redraw(items, count, box);
    return;
  }
  invertRow(box, box.highlightedRow);
  box.current = next;
}

// Handles one key; true when it ends the run.
bool listKey(Handle items, int count, ListBox& box, int key) {
  const int startCurrent = box.current, startFirst = box.first;
  switch (key) {
    case kTab:
    case kEnter:
    case kEsc:
    case kShiftTab: return true;
    case 0: return false;
    case kUp:
    case kLeft: moveBy(items, count, box, -1); return false;
    case kDown:
    case kRight: moveBy(items, count, box, 1); return false;
    case kHome:
      if (count == 0) return false;
      box.first = box.current = 1;
      if (box.previous != 1) redraw(items, count, box);
      return false;
    case kEnd:
      if (count == 0) return false;
      box.current = count;
      box.first = lastFirst(box, count);
      if (box.previous != count) redraw(items, count, box);
      return false;
    case kPgUp: {
      if (count == 0) return false;
      const int n = box.current - box.visibleRows;
      if (n <= 0) return listKey(items, count, box, kHome);
      box.current = n;
      box.first = std::max(n - box.visibleRows + 1, 1);
      redraw(items, count, box);
      waitButtonRelease();
      return false;
    }
    case kPgDn:
      if (count == 0) return false;
      box.current = std::min(box.current + box.visibleRows, count);
      box.first = box.current + box.visibleRows > count ? box.current - box.visibleRows + 1 : box.current;
      box.first = std::max(box.first, 1);
      if (box.current != startCurrent || box.first != startFirst) {
        redraw(items, count, box);
        waitButtonRelease();
      }
      return false;
    default: {
      const int found = findByLetter(items, count, box.width, upper(key));
      if (found == 0) return false;
      box.current = found;
      box.first = centredFirst(box, count);
      box.previous = 0;
      redraw(items, count, box);
      return false;
    }
  }
}

struct ClickTiming {
  bool press = false, release = false;
  std::uint32_t pressTime = 0, releaseTime = 0;
};

}  // namespace

const char* getListItem(const char* items, int n, int width) { return items + width * (n - 1); }

void setListBoxNotify(ListBoxNotify callback) { notify = callback ? callback : &doNothing; }

int listBoxThumb() { return thumb; }
void setListBoxThumb(int position) { thumb = position; }

int isDoubleClick(std::uint32_t firstPress, std::uint32_t, std::uint32_t secondPress) {
  const std::uint32_t gap = secondPress - firstPress;
  return gap >= 2 && gap <= 10 ? 1 : 0;
}

void drawListBoxRows(Handle items, int count, ListBox* box, int from) {
  {
    LockedItems locked(items);
    const int n = itemsInBlock(locked, count, box->width);
    const std::string blank(static_cast<std::size_t>(std::max(box->width, 0)), ' ');
    ClipKeeper clip;
    setFullScreenClip();
    hideMouse();
    for (int row = 0; row < box->visibleRows; ++row) {
      const int item = from + row;
      std::string text = blank;
      if (item >= 1 && item <= n) text.assign(getListItem(locked.data(), item, box->width), blank.size());
      for (char& c : text) {
        if (c == 0) c = ' ';
      }
      drawCellText(box->topRow + row, box->leftColumn, text.c_str());
    }
    showMouse();
  }
  box->previous = 0;
  updateListBoxThumb(box, count);
}

void updateListBoxThumb(ListBox* box, int count) {
  int position = count > 0 ? static_cast<int>(static_cast<std::int64_t>(box->current) * 100 / count) : 1;
  if (position < 1 || box->current == 1) position = 1;
  hideMouse();
  drawScrollThumb(box->scrollBarRegions, kRegionVerticalTrack, thumb, position);
  showMouse();
  thumb = position;
}

void highlightListBoxCurrent(ListBox* box) {
  if (box->current == box->previous || box->current < box->first || box->current >= box->first + box->visibleRows) return;
  box->highlightedRow = box->current - box->first + 1;
  invertRow(*box, box->highlightedRow);
  box->previous = box->current;
}

void jumpListBoxPercent(Handle items, ListBox* box, int count, int percent) {
  if (count <= 0) return;
  if (percent < 5) percent = 0;
  if (percent > 95) percent = 100;
  thumb = percent;
  int current = static_cast<int>(static_cast<std::int64_t>(count) * percent / 100);
  if (current > count || percent == 100) current = count;
  box->current = std::max(current, 1);
  box->first = centredFirst(*box, count);
  box->previous = 0;
  drawListBoxRows(items, count, box, box->first);
}

int runListBox(Handle items, int count, ListBox* box) {
  count = std::max(count, 0);
  if (box->setUpCount == 0) {
    thumb = 0;
    notify = &doNothing;
    box->current = 0;
    box->setUpCount = 1;
    box->first = 1;
    box->highlightedRow = 1;
    box->previous = 0;
    drawListBoxRows(items, count, box, 1);
    box->rowRegions = createRegionList(std::max(box->visibleRows, 1));
    for (int row = 0; row < box->visibleRows; ++row) {
      const int x = (box->leftColumn - 1) * cellWidth();
      const int y = (box->topRow + row - 1) * cellHeight();
      addRegion(box->rowRegions, y, x, y + cellHeight() - 1, x + 8 * box->width - 1);
    }
    return 0;
  }
  if (box->current == 0 && count > 0) box->current = 1;
  ClickTiming click;
  const int mouse = isMousePresent();
  showMouse();
  for (;;) {
    if (box->current != box->previous && box->current > 0) {
      highlightListBoxCurrent(box);
      updateListBoxThumb(box, count);
      const int kept = thumb;
      notify();
      thumb = kept;
    }
    EventRecord event;
    if (!getEvent(&event)) {
      pollInput(mouse);
      if (!getEvent(&event)) continue;
    }
    if (event.type == kEventButtonUp) {
      click.release = true;
      click.releaseTime = event.time;
      continue;
    }
    if (event.type == kEventKey) {
      click = {};
      if (listKey(items, count, *box, event.code)) return event.code;
      continue;
    }
    if (event.type != kEventButtonDown) continue;
    if (!click.press) {
      click.press = true;
      click.pressTime = event.time;
    }
    const std::uint32_t point = packPoint(event.y, event.x);
    if (const int row = hitRegion(box->rowRegions, point); row > 0) {
      if (box->first + row - 1 > count) continue;
      if (row != box->current - box->first + 1) invertRow(*box, box->highlightedRow);
      box->current = box->first + row - 1;
      if (!click.release) continue;
      if (isDoubleClick(click.pressTime, click.releaseTime, event.time)) {
        queueEvent(kEventKey, kEnter, 0, 0, 0);
      } else {
        click.pressTime = event.time;
        click.release = false;
      }
      continue;
    }
    switch (hitRegion(box->scrollBarRegions, point)) {
      case kRegionDownArrow:
        listKey(items, count, *box, kDown);
        waitTicks(1);
        continue;
      case kRegionUpArrow:
        listKey(items, count, *box, kUp);
        waitTicks(1);
        continue;
      case kRegionVerticalTrack: {
        const int position = trackScrollThumb(box->scrollBarRegions, &event, thumb, kRegionVerticalTrack);
        if (position > 0) jumpListBoxPercent(items, box, count, position);
        continue;
      }
      default: putBackEvent(&event); return 0;
    }
  }
}
