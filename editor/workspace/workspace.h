// The workspace between the menu bar and the status line: the toolbox band, the rulers along the top
// and left edges of the page view, the page view cleared with its background and grid dots, and the
// grid settings of the document.
//
// Rulers are drawn from two cached 1-bit bitmaps, 15 inches long, built for the measurement unit in
// force with ticks and digits (resource 301); they are rebuilt when the unit changes and freed when the
// view scale changes. The bitmaps are drawn into through the driver's memory target, which clips.
#pragma once

#include <cstdint>

#include "editor/state/editor_state.h"

inline constexpr std::uint16_t kRulerDigitsResource = 301;

// The bands.
void showToolbox();
void hideToolbox();
int toggleToolboxCommand();
void showRulers();
void hideRulers();
int toggleRulersCommand();

// Drawing.
void redrawWorkspace();
void redrawPageView();  // the full redraw: rulers, background and grid, the page's objects, the marks
void clearPageView();
void fillViewArea(int x1, int y1, int x2, int y2);
void drawRulers(int flag);
void drawHorizontalRuler(int flag);
void drawVerticalRuler(int flag);
void redrawRulersIfShown();
// The marks of a box's edges on the rulers when they are shown (screen points, by exclusive-or: a second
// call removes them), and those of the selected object's box.
void markBoxOnRulers(int x1, int y1, int x2, int y2);
void markSelectionOnRulers();
void freeRulerBitmaps();
void resetRulerCache();
// A ruler bitmap of 16 x length pixels (length x 16 when horizontal): `ticks` ticks a unit of
// resolution / numerator pixels, every labelEvery-th unit labelled n x labelStep; 0 when it cannot be
// allocated.
Handle buildRulerBitmap(int numerator, int resolution, int ticks, int labelEvery, int labelStep, int length,
                        bool vertical);

// The grid.
void storeGridSettings();
void setGridStep(int twips);
int snapToGridCommand();
// A coordinate on the grid of `step` (view units); a step of 0 or less leaves it as it is.
int snapToGrid(int v, int step);
// A screen coordinate snapped to the page's grid, for the view's origin `scroll` and its edge `edge`.
int snapScreenToGrid(int v, int step, int scroll, int edge);

// Scroll-bar track spans: rows y1..y2 of x1..x2 in the scroll-bar colour, one pattern byte a row, from
// byte y1 mod 8 of the 16-byte pattern (the 8-byte track pattern stored twice) onwards.
void drawPatternSpan(int x1, int y1, int x2, int y2, const std::uint8_t* pattern);

// What the workspace needs of the program; each slot left empty does nothing.
struct WorkspaceHooks {
  void (*drawToolbox)() = nullptr;
  void (*updateToolboxCheck)() = nullptr;
  void (*updateRulersCheck)() = nullptr;
  void (*updateSnapCheck)() = nullptr;
  void (*updatePageIndicator)() = nullptr;
  void (*showSelectionMarks)() = nullptr;
};
void setWorkspaceHooks(const WorkspaceHooks& hooks);
