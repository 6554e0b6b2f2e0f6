// List boxes: a column of fixed-width text items in a number of rows, the current item highlighted and
// a vertical scroll bar beside it, run by keys, first letters, the mouse and the scroll bar; and the
// list dialog, one list with OK and Cancel.
//
// Items are one memory block of fixed-width records, `width` bytes each, not NUL-terminated; item n
// (from 1) starts at byte width x (n - 1).
//
// What a list box keeps true, after every move:
//  1. 1 <= first item, and with at least as many items as rows, first + rows - 1 <= item count.
//  2. No item past the count is read; rows past the last item are drawn blank.
//  3. With no items the current item stays 0 and nothing is highlighted.
//
// Only one list box runs at a time: the thumb position and the change callback are program-wide.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

// Owned by the caller while its dialog is open.
struct ListBox {
  int topRow = 0;          // cell row of the first visible row
  int leftColumn = 0;      // cell column of the items' first character
  int width = 0;           // item width in characters
  int visibleRows = 0;
  int first = 0;           // first item shown, from 1
  int current = 0;         // current item, from 1; 0 before the first run
  int setUpCount = 0;      // 0 until the set-up call
  int previous = 0;        // the item whose row is shown highlighted; 0 forces the highlight
  int highlightedRow = 0;  // from 1
  Handle scrollBarRegions = kNoHandle;  // regions 1..6 of the bar, created and registered by the caller
  Handle rowRegions = kNoHandle;        // one region per visible row, created by the set-up call
};

using ListBoxNotify = void (*)();

// The ending key: 9, 13, 27, 0F00h, or 0 when a press outside the list and its bar ended it (that press
// is put back in the queue). The first call on a ListBox only sets it up and returns 0.
int runListBox(Handle items, int count, ListBox* box);
void drawListBoxRows(Handle items, int count, ListBox* box, int from);
void updateListBoxThumb(ListBox* box, int count);
// The current item's row shown highlighted, when it is not already (a list opened on its chosen item
// shows it before the user reaches it).
void highlightListBoxCurrent(ListBox* box);
void jumpListBoxPercent(Handle items, ListBox* box, int count, int percent);
const char* getListItem(const char* items, int n, int width);
// Installs the callback run after each change of the current item (after the set-up call).
void setListBoxNotify(ListBoxNotify callback);
// The thumb position of the list box being run (1..100; 0 after a set-up call).
int listBoxThumb();
void setListBoxThumb(int position);

// 27 for cancel (also for an empty list), else 13 + 256 x the chosen item.
int runListDialog(std::uint16_t dialogId, int row, int column, Handle items, int count);

// 1 when the second press came 2 to 10 ticks after the first; the release time is not used.
int isDoubleClick(std::uint32_t firstPress, std::uint32_t release, std::uint32_t secondPress);
