// Packed dialog items, the form of a dialog body in a resource file and of a dialog's element records.
//
// Byte 0 of an item is its type. Column and row offsets from the dialog's origin are signed bytes,
// except in the text field, where they are 16-bit words. Words are 16-bit little-endian. A pointer field
// is 4 bytes; in a resource it holds 0 and the item's text follows the fixed part, NUL-terminated.
//
//   type  item                size          fields (offset: meaning)
//   1     line                5             1 column1, 2 row1, 3 column2, 4 row2
//   2     framed box          10 + title    1 column1, 2 row1, 3 column2, 4 row2, 5 fill flag, 6 title ptr
//   3     static text         8 + text      1 column, 2 row, 3 text-mode flag, 4 text ptr
//   4     text field          19 + text     1 row, 3 column, 5 width, 7 first, 9 last, 11 caret (words),
//                                           13 kind (word), 15 buffer ptr; the text is the initial buffer
//   5     radio button        8 + label     1 column, 2 row, 3 selected flag, 4 label ptr
//   6     push button         10 + label    1 column, 2 row, 3 reserved, 4 result (word), 6 label ptr
//   7     check box           4             1 column, 2 row, 3 check-mark flag
//   10    custom element      16            1..3 owner's bytes, 4/8/12 draw, press, release handlers
//   11    labelled check box  8 + label     1 column, 2 row, 3 check-mark flag, 4 label ptr
//   22    framed box          as type 2 (a resource may use either number)
//
// A dialog holds at most 48 items (the Fill Pattern dialog's 32 swatches and its controls) and at most 64 active ones (types 4, 5, 6, 7, 10, 11).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class DialogItemType : std::uint8_t {
  Line = 1,
  Box = 2,
  StaticText = 3,
  TextField = 4,
  RadioButton = 5,
  PushButton = 6,
  CheckBox = 7,
  Custom = 10,
  LabelledCheckBox = 11,
  ResourceBox = 22,
};

inline constexpr std::size_t kMaxDialogItems = 48;
inline constexpr std::size_t kMaxActiveDialogItems = 64;

// Where an item type keeps its text: the fixed part's size and the pointer field's offset (0: no text).
struct DialogItemLayout {
  std::uint8_t fixedSize = 0;
  std::uint8_t textPointer = 0;
};

// The layout of a type byte; nullopt for a type that is not valid (8, 9 and every unlisted value).
std::optional<DialogItemLayout> dialogItemLayout(std::uint8_t type);

bool isActiveDialogItem(std::uint8_t type);
bool isFocusableDialogItem(std::uint8_t type);  // types 4, 6, 7 and 11 take the Tab focus

// One item found in a packed body.
struct PackedDialogItem {
  std::size_t offset = 0;      // of the type byte within the body
  std::size_t size = 0;        // fixed part, text and its NUL
  std::uint8_t type = 0;
  std::size_t textOffset = 0;  // of the inline text within the body (0 for types without text)
  std::size_t textLength = 0;  // without the NUL
};

// Walks `count` items of a packed body, never past its end. Fails with a message when an item has an
// invalid type or runs (with its text) past the body.
struct DialogWalk {
  std::vector<PackedDialogItem> items;
  std::string error;  // empty when the walk succeeded
};
DialogWalk walkPackedDialog(std::span<const std::uint8_t> body, std::size_t count);

// Everything a dialog body must satisfy before a dialog can run on it: the walk succeeds and uses the
// whole body, 1..48 items, at most 64 active, and each text field's first <= caret <= last and
// last + 1 <= the length of its text buffer. Empty when the body is sound, else what is wrong.
std::string checkDialogBody(std::span<const std::uint8_t> body, std::size_t count);
