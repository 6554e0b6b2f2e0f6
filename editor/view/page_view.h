// The page view: page-to-screen conversions, the visible area, the page size in view units, the three
// view scales with their Page menu commands and F2 / Shift+F2 steps, and the services the shared code
// of the toolkit and the document engine calls for the page view.
//
// A scale change goes through twips: every object of the page and of the clipboard is converted to
// twips, the video driver is told the new scale (it doubles its resolution and halves its dot size for
// the enlarged view, and the reverse for the condensed one), and the objects come back to view units
// at the new scale. Conversions truncate toward zero, so a box survives a round trip within one unit.
//
// What this module keeps true:
//  1. A scale change to the scale in force changes nothing: no conversion, no redraw, Undo kept.
//  2. After a recentre the view never shows past the page's last row or column, and a page smaller
//     than the view keeps the origin at 0.
#pragma once

#include <cstdint>

#include "editor/state/editor_state.h"
#include "foundation/services/program_services.h"
#include "foundation/input/events.h"
#include "foundation/scrollbars/view_scrolling.h"

// Conversions between page coordinates (view units) and screen pixels.
int pageToScreenX(int x);
int pageToScreenY(int y);
int screenToPageX(int x);
int screenToPageY(int y);
void setPoint(std::int16_t* point, int x, int y);

// The view rectangle on screen (pixels, inclusive); the band and ruler changes of the workspace move it.
void setPageViewRect(int top, int left, int bottom, int right);
// The rectangle of the screen frame, before the toolbox band and the rulers take their room: top R + 1,
// left 0, bottom H - R - 17, right W - 16 for a W x H screen with cells R pixels high.
void initPageViewRect();
void updateVisibleArea();
void clipToView();
void computePageExtent();
int getPageWidth();
int getPageHeight();
int getViewScale();
void resetScrollOrigin();
// The top of another page of the document, at the same horizontal origin (within the page).
void scrollToPageTop();

// Zoom. item is the Page menu item that takes the check mark: 1 Zoom In, 2 Actual Size, 3 Zoom Out.
void setViewScale(ViewScale scale, int item);
int zoomInCommand();
int actualSizeCommand();
int zoomOutCommand();
void zoomOutStep();  // F2
void zoomInStep();   // Shift+F2
void recentreView(int x, int y);

// Unit conversion of objects: to twips (toTwips 1) or back to view units (0).
void convertObjectUnits(Handle object, int toTwips);
void convertPageObjects(int toTwips);
void convertClipboardObjects(int toTwips);

// What the scale change needs of the rest of the editor; each slot left empty does nothing.
struct PageViewHooks {
  void (*setPageMenuMark)(int item, int marked) = nullptr;  // the check marks of Page menu items 1..3
  void (*clearUndo)() = nullptr;
  Handle (*clipboardObject)() = nullptr;        // the clipboard's single object copy, 0 none
  const Handle* (*clipboardList)() = nullptr;   // else its 0-terminated object list, null none
  void (*hideEditMarks)() = nullptr;            // text cursor, highlight and object marks off
  void (*restoreEditMarks)() = nullptr;         // the text cursor back at its offset, shown
  bool (*cursorScreenPos)(int* x, int* y) = nullptr;  // the text cursor's screen position at the scale in
                                                      // force, false when no frame is edited
};
void setPageViewHooks(const PageViewHooks& hooks);

// The page view's slots of the program's services, of the scroll module and of the poller (which moves
// the pointer's ruler marks over the view), for the program to install.
void fillPageViewServices(ProgramServices& services);
ScrollViewServices pageViewScrollServices();
InputServices pageViewInputServices();
