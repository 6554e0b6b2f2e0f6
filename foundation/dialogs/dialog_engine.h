// The dialog engine: dialogs laid out in character cells, run until the user ends them.
//
// A dialog is a DialogItemList: pointers to DialogItem records ending with a null pointer. A resource
// dialog is unpacked from its packed body (foundation/resources/dialog_template.h) into one memory block
// that holds the pointers, the records and the copied texts; the records' text pointers point into that
// block, so the list is valid while the block stays locked. Built-in dialogs are static lists.
//
// A caller opens a dialog at a cell (the screen under it is saved), runs it, possibly again, reads the
// records' state (selected and checked flags, text buffers), then closes it (the screen comes back).
// One dialog is open at a time.
//
// What the engine keeps true:
//  1. Every active item (types 4, 5, 6, 7, 10, 11) has exactly one hit region, in list order: region n
//     belongs to the n-th active item.
//  2. A run ends with 27, 13, a push button's result word or a custom item's value; after 27 the radio
//     selection and the focus are those the run began with.
//  3. Unpacking never reads past the body: a body that is not sound gives no list.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

using DialogHandler = void (*)();

enum DialogItemKind : std::uint8_t {
  kItemLine = 1,
  kItemBox = 2,
  kItemStaticText = 3,
  kItemTextField = 4,
  kItemRadioButton = 5,
  kItemPushButton = 6,
  kItemCheckBox = 7,
  kItemCustom = 10,
  kItemLabelledCheckBox = 11,
};

// Text field kinds.
inline constexpr std::uint16_t kFieldAnyCharacter = 0;
inline constexpr std::uint16_t kFieldDigits = 1;
inline constexpr std::uint16_t kFieldAboveColon = 2;
inline constexpr std::uint16_t kFieldDisplayOnly = 4;

// One element of a dialog in memory. Positions are cell offsets from the dialog's origin; each type uses
// the fields its packed form has (line and box: column, row, column2, row2).
struct DialogItem {
  std::uint8_t type = 0;
  std::int16_t column = 0, row = 0;
  std::int16_t column2 = 0, row2 = 0;
  std::uint8_t fill = 0;      // box: fill the interior
  std::uint8_t textMode = 0;  // static text: non-zero inverse (8003h), zero normal (3)
  std::uint8_t selected = 0;  // radio button
  std::uint8_t reserved = 0;  // push button
  std::uint8_t checked = 0;   // check boxes
  std::uint16_t result = 0;   // push button
  std::uint16_t width = 0, first = 0, last = 0, caret = 0, kind = 0;  // text field
  const char* text = nullptr;  // box title, static text, radio, push button and check box labels
  char* buffer = nullptr;      // text field: at least last + 1 characters and a NUL
  std::uint8_t owner[3] = {};  // custom item: the owner's bytes
  DialogHandler draw = nullptr, press = nullptr, release = nullptr;
};

using DialogItemList = DialogItem**;
// Item n of a list, numbered from 1 as the dialog resources number them.
inline DialogItem* dialogItem(DialogItemList list, int n) { return list[n - 1]; }

inline constexpr int kMaxActiveItems = 64;

// The state of the one open dialog.
struct DialogState {
  int originRow = 0, originColumn = 0;
  Handle regions = kNoHandle;
  std::int16_t active[kMaxActiveItems] = {};  // list index of each active item, in list order
  int activeCount = 0;
  int focus = 0;           // list index of the item with the focus
  int selectedRadio = -1;  // list index of the selected radio button; -1 none
  bool hasRadio = false, hasCustom = false;
  int exchange = 0;        // custom items: see runDialog
  DialogHandler left = nullptr, right = nullptr;
  DialogItemList list = nullptr;
};
DialogState& dialogState();

// Unpacks a packed body (the raw block `resource`, `length` bytes, `count` items) into a new block whose
// handle goes to `list`; returns the list, locked. Null (and handle 0) when the body is not sound (a
// debug line says why). No memory for the block: the program's fatal out-of-memory report.
DialogItemList unpackDialogResource(Handle resource, Handle* list, std::uint16_t length, std::uint16_t count);
// Loads dialog resource `id`, unpacks it and frees the raw body; the caller frees *list (globalUnlockFree)
// after closeDialog. Null when the resource is missing or not a sound dialog.
DialogItemList getDialogResource(std::uint16_t id, Handle* list);

// 0, or 27 when the dialog cannot be opened (no memory for its background or regions); the screen,
// clip rectangle and pointer are then as they were. The dialog covers cells column .. column + width
// and row .. row + height.
int openDialog(int row, int column, int width, int height, DialogItemList list);
// 27, 13, a push button's result word or a custom item's value. `initialFocus` counts from 1.
int runDialog(DialogItemList list, int initialFocus);
void closeDialog();

void setCustomItemHandlers(DialogHandler draw, DialogHandler press, DialogHandler release, DialogItem* item);
int addDialogRegion(int x1, int y1, int x2, int y2);
void invertDialogRegion(int n);
void setDialogLeftHandler(DialogHandler handler);
// Moves the focus mark of the running dialog to the next (step 1) or previous (-1) focusable item, as
// Tab and Shift-Tab do; for Left and Right handlers.
void stepDialogFocus(int step);
void setDialogRightHandler(DialogHandler handler);
// runDialog with Left and Right handed to `left` and `right` while it runs (choices drawn by the caller).
int runDialogStepping(DialogItemList list, int initialFocus, DialogHandler left, DialogHandler right);

void setCheckBox(DialogItem* item, int value);
void toggleCheckBox(DialogItem* item);
void invertCheckBoxCell(DialogItem* item);
void drawLabelledCheckBox(int row, int column, DialogItem* item, int addRegion);

// Sounds the speaker once.
void beep();
