// Cell screen primitives: drawing on the grid of character cells over the graphics screen, the one saved
// background under a dialog or pull-down menu, and a few pixel operations the page view shares.
//
// Rows and columns count from 1; cell (row r, column k) covers x = (k - 1) x cellWidth .. k x cellWidth - 1
// and y = (r - 1) x cellHeight .. r x cellHeight - 1. Within a text, characters are 8 pixels apart.
//
// What this module keeps true:
//  1. At most one background is held. saveCellRect refuses a second one (3) until the first is restored
//     or discarded, so no block is ever lost.
//  2. The mouse pointer is hidden around every screen read or write that could meet it, and the clip
//     rectangle the caller had is put back.
//  3. A background saved and restored at the same cell gives back the screen byte for byte, except a
//     rectangle strictly inside the work-area rows of a colour display, which is kept as one plane (the
//     page view's black on white).
//  4. Image transfers through the scratch image buffer never write past it.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

inline constexpr int kSaveDone = 0;
inline constexpr int kSaveNoMemory = 3;
inline constexpr int kSaveLockFailed = 4;

// The cell size and video mode, read from the driver's state table by the program's screen set-up.
void setupCellScreen();
int cellWidth();
int cellHeight();
int videoMode();                // 0: no graphics screen is active
void setVideoMode(int mode);    // from a resume record
bool isColourDisplay();         // colour class 3 or more

// Text.
void drawTextAt(const char* text, int x, int y, int flag);  // flag 255: inverse (8003h), else normal (3)
void drawCellText(int row, int column, const char* text);       // inverse: every dialog element's text
void drawCellTextNormal(int row, int column, const char* text);
int toScreenChar(int code);  // 128..255 become 4

// Boxes and runs.
void drawTitledBox(int column1, int row1, int column2, int row2, const char* title);
void invertCellRun(int row, int column, int count);
void highlightCellRun(int row, int column, int count, std::uint16_t colour);
void underlineHotLetter(int row, int column, const char* text, char letter);

// The saved background.
int saveCellRect(int column1, int row1, int column2, int row2);
void restoreCellRect(int column, int row);
void discardCellRect();
bool holdsSavedBackground();
int ensureCellSaveMemory(int columns, int rows);
std::uint32_t cellRectImageSize(int column1, int row1, int column2, int row2);

// Pixel operations.
void getScreenImage(int x1, int y1, int x2, int y2, void* buffer);
void putScreenImage(int x, int y, const void* image, std::uint16_t mode);
std::uint16_t imageBytes(int x1, int y1, int x2, int y2);
void setFullScreenClip();
void putImageExtended(int x, int y, const void* image, std::uint16_t mode);

// Inverts a pixel rectangle through the scratch image buffer (image read, put back inverted); a rectangle
// whose image does not fit the buffer is inverted with exclusive-or lines instead. Pointer hidden.
void invertPixelRect(int x1, int y1, int x2, int y2);

// Keeps the clip rectangle for a scope and puts it back at its end.
class ClipKeeper {
 public:
  ClipKeeper();
  ~ClipKeeper();
  ClipKeeper(const ClipKeeper&) = delete;
  ClipKeeper& operator=(const ClipKeeper&) = delete;

 private:
  std::int16_t clip_[4] = {};
};

// The scratch image buffer for one operation: locked for the scope, or used as it is when someone holds
// it locked already (then it stays locked). data() is null when it cannot be had.
class ScratchImage {
 public:
  ScratchImage();
  ~ScratchImage();
  ScratchImage(const ScratchImage&) = delete;
  ScratchImage& operator=(const ScratchImage&) = delete;
  void* data() const { return data_; }
  std::uint32_t size() const { return size_; }

 private:
  Handle handle_ = kNoHandle;
  void* data_ = nullptr;
  std::uint32_t size_ = 0;
  bool unlock_ = false;
};
