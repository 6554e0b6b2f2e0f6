// Page objects on screen: each object of the current page drawn into the page view by the routine of its
// type, in list order; pictures through a scaled screen copy kept with the object; the placeholder of a
// picture when pictures are off; the selection handles and their hit regions; the overflow mark of a
// frame whose story does not fit its chain.
//
// What drawing keeps true:
//  1. Nothing is drawn outside the work area, and with a partial redraw (fullRedraw 0) nothing outside
//     the redraw rectangle.
//  2. An object whose flags share layer bit 14 or 15 with the document's layer word is not drawn.
//  3. A kept screen copy has exactly the box's size at the scale in force; it is dropped on a change of
//     scale or picture.
#pragma once

#include <cstdint>

#include "foundation/input/events.h"
#include "foundation/memory/memory_manager.h"

// What drawing needs of the rest of the editor; each slot left empty does nothing.
struct ObjectViewHooks {
  void (*updateCursorScreenPos)() = nullptr;  // the text cursor of the edited frame, before a redraw
  void (*showWaitCursor)() = nullptr;
  void (*restoreToolCursor)() = nullptr;
  FatalHandler programFatal = nullptr;  // the memory manager's fatal handler, put back after a scaling
  int (*errorBox)(const char* text) = nullptr;  // default: the error box
};
void setObjectViewHooks(const ObjectViewHooks& hooks);

// Services the shared code relies on.
void putMonoImage(int x, int y, const void* image, std::uint16_t mode);
void redrawPageContents();
void reloadCurrentPage();

// Drawing.
void drawPageObjects();
void drawObject(Handle object);
void drawOverflowMark(Handle frame);
// The handles by exclusive-or, in the view or only where they meet `within` (screen pixels).
void xorSelectionHandles(Handle object, const PageViewRect* within = nullptr);
int createHandleRegions();
bool isObjectInView(const std::uint8_t* object);
bool isObjectInRedrawRect(const std::uint8_t* object);
// True when an object drawn on the current page, other than `except`, meets the screen rectangle.
bool otherObjectMeets(Handle except, const PageViewRect& rect);
bool inRange(int v, int low, int high);
void clipToRedrawRect();
void setObjectPen(const std::uint8_t* object);
void resetFill();
void showStatusText(const char* text);

// The checkerboard of a picture shown as a placeholder.
inline constexpr std::uint8_t kPlaceholderPattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
inline constexpr int kOverflowIcon = 44;
