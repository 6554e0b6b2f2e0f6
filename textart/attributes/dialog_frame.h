// What the attribute dialogs share: a QV.RES template opened, run and closed in one scope, number fields,
// and icon choices (custom items of which one is the current choice, shown inverted; a second press on
// it after a release, within the double-click time, ends the run as Enter).
#pragma once

#include <cstdint>

#include "foundation/dialogs/dialog_engine.h"

inline constexpr std::uint8_t kSolidFill[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// A box of pixels filled in `colour` with `pattern` (colour and pattern are restored).
void fillPixelBox(int x1, int y1, int x2, int y2, std::uint16_t colour, const std::uint8_t* pattern = kSolidFill);
// A dialog cell's top-left pixel (cells count from 1).
int cellPixelX(int column);
int cellPixelY(int row);
// A box's outline in `colour` (the colour is restored).
void outlinePixelBox(int x1, int y1, int x2, int y2, std::uint16_t colour);
// The top-left pixel of a custom item's icon: its column and row (cells from the dialog's corner) are
// the owner's first two bytes.
void customItemOrigin(const DialogItem& item, int& x, int& y);

class ResourceDialog {
 public:
  explicit ResourceDialog(std::uint16_t id);
  ~ResourceDialog();
  ResourceDialog(const ResourceDialog&) = delete;
  ResourceDialog& operator=(const ResourceDialog&) = delete;

  // False when the template is missing or the dialog cannot be opened; `row` goes through dialogTopRow.
  bool open(int row, int column, int width, int height);
  void close();
  // Item n of the template, from 1 (the focus numbering); null past the end.
  DialogItem* item(int n) const;
  int run(int focus) { return runDialog(list_, focus); }
  explicit operator bool() const { return list_ != nullptr; }

 private:
  Handle handle_ = kNoHandle;
  DialogItemList list_ = nullptr;
  bool opened_ = false;
};

// A check box set and its mark drawn; `focused` when its mark cell shows the focus (inverted).
void setBoxMark(DialogItem* box, bool on, bool focused);

int fieldNumber(const DialogItem* field);
// The number written into the field between its brackets and the field redrawn when the dialog is open.
void setFieldNumber(DialogItem* field, int value, bool redraw);
void redrawField(const DialogItem* field);
// A field's text without its opening bracket, its closing character and trailing spaces.
void readTextField(const DialogItem* field, char* buffer, int size);

// Icon choices of the open dialog. `first` is the region of the first choice; the custom items' draw
// procedures add their regions in order. The current choice is `current` (a region).
using ChoiceHighlight = void (*)(int region);
struct IconChoices {
  int first = 1, last = 1, current = 1;
  ChoiceHighlight highlight = nullptr;  // shows or hides a choice's mark; null inverts its region
  std::uint32_t lastPress = 0, lastRelease = 0;
  bool released = false;
};
IconChoices& iconChoices();
void beginIconChoices(int first, int last, int current, ChoiceHighlight highlight = nullptr);
void highlightIconChoice(int region);
// The press and release procedures of the custom items.
void iconChoicePress();
void iconChoiceRelease();
// Left and Right: the choice stepped, wrapping.
void previousIconChoice();
void nextIconChoice();
void moveIconChoice(int region);
