// The image page in the text-art editor's view: its size, the conversions between twips and view units
// (screen pixels, or export dots while an image is exported), the mapping between page view units and
// screen pixels through the scroll origin, and scrolling.
#pragma once

#include <cstdint>

#include "textart/math/fixed_point.h"

inline constexpr int kMaxPageHeight = 760;
inline constexpr int kRenderModeDevice = 2;  // conversions by the device (export) resolution

struct ViewState {
  std::int16_t pageWidth = 680;   // view pixels
  std::int16_t pageHeight = 760;
  // The view rectangle in screen pixels.
  std::int16_t viewTop = 0;
  std::int16_t viewLeft = 0;
  std::int16_t viewBottom = 0;
  std::int16_t viewRight = 0;
  // Scroll origin and visible area, twips.
  std::int16_t originX = 0;
  std::int16_t originY = 0;
  std::int16_t visibleRight = 0;
  std::int16_t visibleBottom = 0;
  // Damage rectangle, screen pixels.
  BoxRect damage;
  std::int16_t twipsPerPixelX = 18;
  std::int16_t twipsPerPixelY = 18;
  std::int16_t resolutionX = 300;  // dots per inch, read in render mode 2
  std::int16_t resolutionY = 300;
  std::int16_t renderMode = 0;
};

ViewState& viewState();

std::int16_t lfGetPageWidth();
std::int16_t lfGetPageHeight();
void lfSetPageWidth(int width);
void lfSetPageHeight(int height);  // above 760 becomes 760

std::int16_t lfViewToTwipsX(int v);
std::int16_t lfViewToTwipsY(int v);
std::int16_t lfTwipsToViewX(int t);
std::int16_t lfTwipsToViewY(int t);
std::int16_t lfPageToScreenX(int x);
std::int16_t lfPageToScreenY(int y);
std::int16_t lfScreenToPageX(int x);
std::int16_t lfScreenToPageY(int y);

void lfUpdateVisibleArea();
void lfResetViewOrigin();
// Direction 1 down, 2 up, 4 left, 5 right; `amount` in view units. Other directions do nothing.
void lfScrollView(int direction, int amount);
void clipToDamageRect();
void stepWaitCursorHook();

// The one-axis conversions applied to both halves of a packed point.
PackedPoint twipsToViewPoint(PackedPoint point);
PackedPoint viewToTwipsPoint(PackedPoint point);
PackedPoint pageToScreenPoint(PackedPoint point);
PackedPoint screenToPagePoint(PackedPoint point);
