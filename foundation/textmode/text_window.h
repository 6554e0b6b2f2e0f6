// The text-mode window library on the 80 x 25 text screen: output relative to the current window, saved
// screen rectangles, framed windows with an optional shadow, a one-line field editor, key reading and a
// scrolling pick list.
//
// Output positions are relative to the current window (setTextWindow) and cells beyond its right or
// bottom edge are dropped; reading cells (getTextCell, readTextRect) takes absolute positions. Every
// output call uses the display type stored by detectTextDisplay.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/textmode/text_primitives.h"

// Key codes as readTextKey gives them: a key with a character code gives it in the high byte (Enter
// 0D00h, Esc 1B00h), an extended key its scan code in the low byte (F10 0044h, Up 0048h).
namespace textkey {
inline constexpr std::uint16_t kBackspace = 0x0800, kTab = 0x0900, kEnter = 0x0D00, kEsc = 0x1B00,
                               kSpace = 0x2000;
inline constexpr std::uint16_t kShiftTab = 0x000F, kF1 = 0x003B, kF10 = 0x0044, kHome = 0x0047, kUp = 0x0048,
                               kPgUp = 0x0049, kLeft = 0x004B, kRight = 0x004D, kEnd = 0x004F, kDown = 0x0050,
                               kPgDn = 0x0051, kIns = 0x0052, kDel = 0x0053;
}  // namespace textkey

// The five text attributes a program chooses for colour or monochrome displays.
struct ColourSet {
  std::uint8_t normal, highlight, message, dialog, title;
};

// The saved contents of a screen rectangle: width x height cells (attribute << 8 | character), row by row.
struct TextWindowSave {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::vector<std::uint16_t> cells;
};
using TextWindowHandle = std::unique_ptr<TextWindowSave>;

// Frame characters: top edge, left edge, top-left, top-right, bottom-left, bottom-right corners, bottom
// edge, right edge.
using TextFrameStyle = std::array<std::uint8_t, 8>;
inline constexpr int kFrameSingle = 0, kFrameDouble = 1, kFrameSolid = 2, kFrameHalfBlock = 3;
inline constexpr TextFrameStyle kTextFrameStyles[4] = {
    {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
    {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
    {0xDF, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDC, 0xDB},
    {0xDF, 0xDE, 0xDE, 0xDD, 0xDE, 0xDD, 0xDC, 0xDD},
};

inline constexpr std::uint8_t kShadowAttribute = 0x08;

// Start-up: the whole screen as the current window, and detectTextDisplay.
void initTextScreen();
void detectTextDisplay();
int textDisplayType();

// Output, window-relative.
void putTextChar(std::uint8_t character, int column, int row, std::uint8_t attribute);
void putTextString(const char* text, int column, int row, std::uint8_t attribute);
void putTextStringMode(const char* text, int column, int row, std::uint8_t attribute, int displayType);
// Exactly `width` cells: the text's characters, then blanks (a null text: blanks only).
void putTextField(int column, int row, int width, std::uint8_t attribute, const char* text, int displayType);

// An absolute cell: attribute << 8 | character.
std::uint16_t getTextCell(int column, int row);

// Saved rectangles. readTextRect sorts the corners and reads absolute cells; writeTextRect writes the
// block back window-relative. saveTextRect gives null when the block cannot be allocated, and restoring
// a null block does nothing.
void readTextRect(int x1, int y1, int x2, int y2, TextWindowSave& block);
void writeTextRect(int column, int row, const TextWindowSave& block);
TextWindowHandle saveTextRect(int x1, int y1, int x2, int y2);
void restoreTextRect(int column, int row, const TextWindowSave* block);

// Frames, window-relative. A style outside 0..3 draws no frame.
void drawTextFrame(int x, int y, int width, int height, const TextFrameStyle& frame, std::uint8_t attribute);
void drawTextFrameStyle(int x, int y, int width, int height, int style, std::uint8_t attribute);

// Opens a window at absolute (x, y): saves what it covers (with a shadow two columns wider and one row
// taller), clears it in `attribute`, shades the shadow cells, draws the frame and makes the window's
// rectangle, frame included, the current window with the cursor parked off the screen. The caller closes
// it: whole screen current, restoreTextRect(x, y, saved), then releases the block. Null when the block
// cannot be allocated (the window is still drawn).
TextWindowHandle openTextWindow(int x, int y, int width, int height, int style, std::uint8_t attribute, bool shadow);

// Waits for a key without echo; the key code above.
std::uint16_t readTextKey();

// Edits the NUL-terminated text in `buffer` (at least width + 1 bytes) in a field of `width` cells at
// window-relative (x, y), starting with the cursor at `position`. Ends with Tab, Enter, Esc, Shift-Tab,
// F1, F10, and with Up and Down when `upDown` is set; returns that key's character code, or its scan code
// when it has none (0 at once for a null buffer). Del and Backspace move the rest of the text left and
// put `pad` in the last place (a NUL pad shortens the text). The text never grows beyond `width`.
int editTextLine(int x, int y, int width, std::uint8_t editAttribute, char* buffer, std::uint8_t doneAttribute,
                 bool upDown, int position, char pad);
// The variant without a pad: Del and Backspace shorten the text, which holds at most width - 1
// characters; End and Right go to the place behind the last character; F1 does not end editing.
int editTextLineNoPad(int x, int y, int width, std::uint8_t editAttribute, char* buffer,
                      std::uint8_t doneAttribute, bool upDown, int position);

// Pick lists: `count` items of `stride` bytes, each a NUL-terminated text; bit 7 of an item's first byte
// is its mark.
inline constexpr std::uint16_t kPickArrows = 0x8000;     // scroll arrows in the highlighted row's right cell
inline constexpr std::uint16_t kPickWrap = 0x4000;       // Down on the last item goes to the first
inline constexpr std::uint16_t kPickEnterMarks = 0x2000; // Enter acts as Space
inline constexpr std::uint16_t kPickMarking = 0x1000;    // Space, '+' and '-' mark items and groups
inline constexpr std::uint16_t kPickNoEscape = 0x0800;   // Esc is ignored
inline constexpr std::uint8_t kPickMarked = 0x80;

// Called with the highlighted item (1-based) before every key.
using PickMoveCallback = void (*)(int item);
void defaultPickMove(int item);

// Runs the list at window-relative (x, y) with `rows` visible rows, starting at item `first` (1-based);
// returns the chosen item (1-based), or 0 for Esc (and at once for an empty list).
int runPickList(char* items, int count, int stride, int rows, int x, int y, std::uint8_t markCharacter,
                std::uint8_t normal, std::uint8_t highlight, int first, std::uint16_t flags, PickMoveCallback callback);
// One row: the mark character or a blank, the item's text (its first byte without the mark) padded with
// blanks to stride - 1 cells, then `rightCharacter`.
void drawPickItem(int x, int y, const char* item, int stride, std::uint8_t attribute, std::uint8_t markCharacter,
                  std::uint8_t rightCharacter);
// Draws the list with `top` on the first row and the highlight on row `cursor`, redrawing only the two
// changed rows while `top` stays; null items forget what was drawn and draw nothing.
void drawPickList(const char* items, int count, int stride, int rows, int top, int cursor, int x, int y,
                  std::uint8_t markCharacter, std::uint8_t normal, std::uint8_t highlight, bool arrows);
