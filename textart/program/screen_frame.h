// The text-art editor's screen: the menu bar (top cell row), the toolbox band of twelve 32 x 32 cells
// under it, the rulers along the top and left of the view, the view itself (the page on white, the desk
// around it grey), the scroll bars along the right and bottom with the corner box between them, and the
// status line (bottom cell row).
//
// What holds: the view rectangle of the view geometry is the rectangle drawn here; the seven work-area
// regions are, in order, the vertical bar's down arrow, up arrow and track, the horizontal bar's left
// arrow, right arrow and track, and the corner box; the selection marks are drawn by exclusive-or, so
// showing them twice removes them, and they are only ever shown once.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/memory/memory_manager.h"

inline constexpr int kToolCount = 12;
inline constexpr int kToolCellSize = 32;
inline constexpr int kToolCellPitch = 34;
inline constexpr int kRulerSize = 16;
inline constexpr int kWorkAreaRegions = 7;

struct ScreenLayout {
  int width = 640, height = 480, cell = 16;
  int toolboxTop = 0, toolboxLeft = 0, toolboxBottom = 0;
  int rulerTop = 0;  // horizontal ruler row; the vertical ruler is columns 0 .. kRulerSize + 7
};
const ScreenLayout& screenLayout();

// Lays the screen out from the driver's state table and sets the view rectangle.
void layoutScreen();
// The work area cleared, the toolbox, rulers, scroll bars and borders drawn.
void drawScreenFrame();
Handle workAreaRegions();

// Icons (QV.ICO, or QV.ICC on a colour display when it can be read) and fill patterns (QV.PAT); false
// when the file is missing or damaged, `*missing` naming it (the caller names it and ends).
bool loadIcons(const char** missing);
bool loadPatterns(const char** missing);
const std::uint8_t* fillPattern(int index);  // 0..31
// The 32 patterns replaced by a pattern file's 256 bytes; false for any other length.
bool replacePatterns(std::span<const std::uint8_t> bytes);
// Icon `number` (from 1) with its top-left corner at (x, y).
void drawIcon(int x, int y, int number);
void releaseScreenMemory();                   // the icons, the patterns and the region lists

// The toolbox: icon numbers of the twelve cells.
extern const std::uint8_t kToolIcons[kToolCount];
void drawToolbox();
int toolCellAt(int x, int y);  // 1..12, or 0
void pressToolCell(int cell);
void releaseToolCell();
int pressedToolCell();

void drawRulers();
void clearPageView();
// The thumbs of both bars moved to the scroll origin; the thumb of track region 3 or 6; the view
// scrolled to a thumb position (1..100) of one of them.
void updateScrollThumbs();
int scrollThumb(int region);
void scrollToThumb(int region, int position);
void showSelectionMarks();
void hideSelectionMarks();
