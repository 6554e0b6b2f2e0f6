#include "foundation/screen/cell_screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/input/devices.h"
#include "foundation/services/program_services.h"
#include "foundation/video/video_binding.h"

namespace {

constexpr std::uint8_t kSolidPattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr int kTextPitch = 8;
constexpr int kMaxLineCells = 80;

struct CellScreen {
  int cellWidth = 8;
  int cellHeight = 16;
  int videoMode = 0;
};
CellScreen screen;

// The driver's image calls with the depth word forced to one plane for the call.
template <class Call>
void withOnePlane(Call call) {
  VideoState* state = videoGetState();
  if (!state || !isColourDisplay()) {
    call();
    return;
  }
  const std::uint16_t depth = state->colorDepth;
  state->colorDepth = 1;
  call();
  state->colorDepth = depth;
}

}  // namespace

ClipKeeper::ClipKeeper() { videoGetClip(clip_); }
ClipKeeper::~ClipKeeper() { videoSetClip(clip_[0], clip_[1], clip_[2], clip_[3]); }

ScratchImage::ScratchImage() {
  handle_ = programServices().scratchImageBuffer();
  if (handle_ == kNoHandle) return;
  size_ = globalSize(handle_);
  if (globalFlags(handle_) & kMemLocked) {
    data_ = GlobalAddr(handle_);
    return;
  }
  data_ = globalLock(handle_);
  unlock_ = data_ != nullptr;
}

ScratchImage::~ScratchImage() {
  if (unlock_) globalUnlock(handle_);
}

void setupCellScreen() {
  const VideoState* state = videoGetState();
  if (!state) return;
  if (state->cellWidth) screen.cellWidth = state->cellWidth;
  if (state->cellHeight) screen.cellHeight = state->cellHeight;
  screen.videoMode = state->displayMode;
}

int cellWidth() { return screen.cellWidth; }
int cellHeight() { return screen.cellHeight; }
int videoMode() { return screen.videoMode; }
void setVideoMode(int mode) { screen.videoMode = mode; }

bool isColourDisplay() {
  const VideoState* state = videoGetState();
  return state && state->colorClass >= 3;
}

void drawTextAt(const char* text, int x, int y, int flag) {
  if (!text) return;
  videoDrawText(x, y, text, flag == 255 ? kModeInverse | kWriteModeNormal : kWriteModeNormal);
}

void drawCellText(int row, int column, const char* text) {
  drawTextAt(text, (column - 1) * screen.cellWidth, (row - 1) * screen.cellHeight, 255);
}

void drawCellTextNormal(int row, int column, const char* text) {
  drawTextAt(text, (column - 1) * screen.cellWidth, (row - 1) * screen.cellHeight, 0);
}

int toScreenChar(int code) { return (code & 0x80) ? 4 : code; }

void drawTitledBox(int column1, int row1, int column2, int row2, const char* title) {
  const int cw = screen.cellWidth, ch = screen.cellHeight;
  const std::uint16_t kept = videoGetColor();
  videoSetColor(0);
  videoDrawBox(kShapeOutline, (column1 - 1) * cw, (row1 - 1) * ch, column2 * cw - 1, row2 * ch - 1);
  if (title) {
    // The title line is one cell row of the box, cut to the driver's 80-cell text line; a title keeps
    // at least one blank cell of the row.
    const int width = std::clamp(column2 - column1 + 1, 1, kMaxLineCells);
    std::string line(static_cast<std::size_t>(width), ' ');
    const int length = std::min(static_cast<int>(std::strlen(title)), width - 1);
    const int start = std::max((column2 - column1) / 2 - length / 2, 0);
    line.replace(static_cast<std::size_t>(std::min(start, width - length)), static_cast<std::size_t>(length), title,
                 static_cast<std::size_t>(length));
    const std::uint16_t band = programServices().screenColor(ScreenColor::TitleBands);
    const VideoState* state = videoGetState();
    if (isColourDisplay() && band != 15 && band != 7 && state) {
      const int y = (row1 - 1) * ch;
      videoFillBar((column1 - 1) * cw, y, column2 * cw - 1, y + ch - 1, band, 0xFFFF);
      videoDrawText(0, 0, line.c_str(), 0);
      videoPutBitImage((column1 - 1) * cw, y, state->textBuffer, kModeInverse | 1);
    } else {
      drawCellTextNormal(row1, column1, line.c_str());
    }
  }
  videoSetColor(kept);
}

void invertPixelRect(int x1, int y1, int x2, int y2) {
  ScratchImage scratch;
  hideMouse();
  if (scratch.data() && videoImageSize(x1, y1, x2, y2) <= scratch.size()) {
    videoGetImage(x1, y1, x2, y2, scratch.data());
    videoPutImage(x1, y1, scratch.data(), kModeInverse | kWriteModeNormal);
  } else {
    for (int y = y1; y <= y2; ++y) videoXorLine(x1, y, x2, y);
  }
  showMouse();
}

void invertCellRun(int row, int column, int count) {
  if (count <= 0) return;
  const int x1 = (column - 1) * screen.cellWidth;
  const int y1 = (row - 1) * screen.cellHeight;
  invertPixelRect(x1, y1, x1 + count * screen.cellWidth - 1, y1 + screen.cellHeight - 1);
}

void highlightCellRun(int row, int column, int count, std::uint16_t colour) {
  if (count <= 0) return;
  const int x1 = (column - 1) * screen.cellWidth;
  const int x2 = (column + count - 1) * screen.cellWidth - 1;
  const int y1 = (row - 1) * screen.cellHeight;
  const int y2 = y1 + screen.cellHeight - 1;
  ScratchImage scratch;
  if (!scratch.data() || videoImageSize(x1, y1, x2, y2) > scratch.size()) return;
  hideMouse();
  videoGetImage(x1, y1, x2, y2, scratch.data());
  videoSetColor(colour);
  videoSetFillPattern(kSolidPattern);
  videoDrawBox(kShapeFilled, x1, y1, x2, y2);
  videoPutImage(x1, y1, scratch.data(), kWriteModeXor);
  showMouse();
}

void underlineHotLetter(int row, int column, const char* text, char letter) {
  videoSetColor(0);
  if (!text) return;
  const char* found = std::strchr(text, letter);
  if (!found || letter == 0) return;
  const int i = static_cast<int>(found - text);
  const int x = column * screen.cellWidth + kTextPitch * i - kTextPitch;
  int y = row * screen.cellHeight - 1;
  if (row == 1 && screen.videoMode != 6) --y;
  videoLine(x, y, x + kTextPitch - 1, y);
}

namespace {

struct PixelRect {
  int x1, y1, x2, y2;
};

// The saved area of a cell rectangle: one pixel wider and taller than the cells.
PixelRect saveArea(int column1, int row1, int column2, int row2) {
  return {(column1 - 1) * screen.cellWidth, (row1 - 1) * screen.cellHeight, column2 * screen.cellWidth,
          row2 * screen.cellHeight};
}

// The screen under a dialog or menu is kept whole, every plane: over the page of a colour screen it holds
// the coloured selection marks and highlight as well as the black and white page, and one plane would
// put those back as paper.
struct SavedBackground {
  Handle handle = kNoHandle;
};
SavedBackground saved;

}  // namespace

std::uint32_t cellRectImageSize(int column1, int row1, int column2, int row2) {
  const PixelRect r = saveArea(column1, row1, column2, row2);
  return videoImageSize(r.x1, r.y1, r.x2, r.y2);
}

int saveCellRect(int column1, int row1, int column2, int row2) {
  if (saved.handle != kNoHandle) return kSaveNoMemory;  // the one slot is taken
  const PixelRect r = saveArea(column1, row1, column2, row2);
  const Handle block = globalAlloc(0, cellRectImageSize(column1, row1, column2, row2));
  if (block == kNoHandle) return kSaveNoMemory;
  void* image = globalLock(block);
  if (!image) {
    globalFree(block);
    return kSaveLockFailed;
  }
  {
    ClipKeeper clip;
    setFullScreenClip();
    hideMouse();
    videoGetImage(r.x1, r.y1, r.x2, r.y2, image);
    globalUnlock(block);
    showMouse();
  }
  saved = {block};
  return kSaveDone;
}

void restoreCellRect(int column, int row) {
  ClipKeeper clip;
  setFullScreenClip();
  hideMouse();
  const int x = (column - 1) * screen.cellWidth;
  const int y = (row - 1) * screen.cellHeight;
  if (saved.handle != kNoHandle) {
    if (const void* image = globalLock(saved.handle)) {
      videoPutImage(x, y, image, kWriteModeNormal);
      globalUnlockFree(saved.handle);
      saved = {};
    }
  }
  showMouse();
}

void discardCellRect() {
  if (saved.handle == kNoHandle) return;
  globalFree(saved.handle);
  saved = {};
}

bool holdsSavedBackground() { return saved.handle != kNoHandle; }

int ensureCellSaveMemory(int columns, int rows) {
  int top = 0, left = 0, bottom = 0, right = 0;
  programServices().workArea(&top, &left, &bottom, &right);
  const int column1 = left / screen.cellWidth + 2;
  const int row1 = top / screen.cellHeight + 2;
  const std::uint32_t size = cellRectImageSize(column1, row1, column1 + columns, row1 + rows);
  return globalMakeRoom(kMemCon, size) ? 1 : 0;
}

void getScreenImage(int x1, int y1, int x2, int y2, void* buffer) {
  withOnePlane([&] { videoGetImage(x1, y1, x2, y2, buffer); });
}

void putScreenImage(int x, int y, const void* image, std::uint16_t mode) {
  withOnePlane([&] { videoPutImage(x, y, image, mode); });
}

std::uint16_t imageBytes(int x1, int y1, int x2, int y2) {
  return static_cast<std::uint16_t>((std::abs(x1 - x2) + 1 + 7) / 8 * (std::abs(y1 - y2) + 1) + 4);
}

void setFullScreenClip() { videoResetClip(); }

void putImageExtended(int x, int y, const void* image, std::uint16_t mode) { videoPutBitImage(x, y, image, mode); }
