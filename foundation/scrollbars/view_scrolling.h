// Scrolling the program's page view: by the arrows (a real scroll of the screen with a redraw of the
// uncovered strip, or a jump to an edge with a full redraw), to a thumb position, and the two page-view
// thumbs kept in step with the view's origin.
//
// The page view belongs to the program; it lends its visible area and its services through one record.
// Every slot left empty does nothing (the sizes are 0), so the code also runs with no view at all.
//
// What this module keeps true:
//  1. The visible area never leaves the page: top >= 0 and bottom <= page height after a scroll down, and
//     the same across.
//  2. A page that fits in the view in one direction shows no thumb there, and nothing divides by zero.
#pragma once

#include "foundation/memory/memory_manager.h"

// The visible part of the page, in view units (screen pixels at the current zoom), inclusive.
struct ViewArea {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct ScrollViewServices {
  ViewArea* (*visibleArea)() = nullptr;  // the program's own record, changed in place
  int (*pageWidth)() = nullptr;          // view units
  int (*pageHeight)() = nullptr;
  void (*updateVisibleArea)() = nullptr;
  void (*redrawView)() = nullptr;
  void (*redrawRulersIfShown)() = nullptr;
  // Object marks: hidden before the screen moves, shown again afterwards when an object is selected.
  void (*hideObjectMarks)() = nullptr;
  void (*showObjectMarks)() = nullptr;
  bool (*objectSelected)() = nullptr;
  // Text editing: the edit mode (0 none, 1 with a selection), its highlight and selection extent.
  int (*editMode)() = nullptr;
  void (*toggleTextHighlight)() = nullptr;
  void (*updateSelectionExtent)() = nullptr;
  int (*pageToScreenX)(int x) = nullptr;
  int (*pageToScreenY)(int y) = nullptr;
  void (*fillViewArea)(int x1, int y1, int x2, int y2) = nullptr;  // screen pixels
  // Redraws the objects that meet the strip (view units); it ends with updateScrollThumbs.
  void (*redrawPageContents)(int left, int top, int right, int bottom) = nullptr;
  // The work area on screen, moved by a scroll; false while there is none.
  bool (*workArea)(int* x1, int* y1, int* x2, int* y2) = nullptr;
  // The region list whose regions 1..6 are the view's scroll-bar parts; 0 while there is none.
  Handle (*scrollBarRegions)() = nullptr;
  int (*horizontalPageStep)() = nullptr;  // 16 normal, 8 enlarged, 32 condensed
};

void setScrollViewServices(const ScrollViewServices& services);

// Directions: the arrow region numbers.
inline constexpr int kScrollViewDown = 1;
inline constexpr int kScrollViewUp = 2;
inline constexpr int kScrollViewLeft = 4;
inline constexpr int kScrollViewRight = 5;

// 1 when the screen was scrolled, else 0 (nothing to scroll, or a jump to an edge with a full redraw).
int scrollView(int direction, int amount);
// Region 3 or 6 and a thumb position; region 6 with -4 or -5 scrolls by the horizontal page step.
void scrollViewToPosition(int n, int position);
void updateScrollThumbs();
void resetScrollBars();

int verticalThumbPosition();
int horizontalThumbPosition();
