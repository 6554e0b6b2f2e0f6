// Framed boxes at absolute places.
#include "printutils/glyphset/screen_boxes.h"

void useWholeScreen() { setTextWindow(0, 0, 79, 24); }

void putAt(const char* text, int column, int row, std::uint8_t attribute) {
  useWholeScreen();
  putTextString(text, column, row, attribute);
}

TextBox::TextBox(const BoxPlace& place, std::initializer_list<const char*> lines, int firstRow) : place_(place) {
  useWholeScreen();
  saved_ = openTextWindow(place.x, place.y, place.width, place.height, place.style, place.attribute, place.shadow);
  open_ = true;
  useWholeScreen();
  int row = firstRow;
  for (const char* line : lines) put(line, 2, row++, place_.attribute);
}

void TextBox::setLines(std::initializer_list<const char*> lines, int firstRow) {
  for (int row = 1; row < place_.height - 1; ++row) {
    useWholeScreen();
    putTextField(place_.x + 1, place_.y + row, place_.width - 2, place_.attribute, nullptr, textDisplayType());
  }
  int row = firstRow;
  for (const char* line : lines) put(line, 2, row++, place_.attribute);
}

void TextBox::setTitle(const char* title, std::uint8_t attribute) { put(title, 1, 0, attribute); }

void TextBox::put(const char* text, int column, int row, std::uint8_t attribute) {
  putAt(text, place_.x + column, place_.y + row, attribute);
}

void TextBox::close() {
  if (!open_) return;
  open_ = false;
  useWholeScreen();
  restoreTextRect(place_.x, place_.y, saved_.get());
  saved_.reset();
}
