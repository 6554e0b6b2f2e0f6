#include "textart/math/view_geometry.h"

#include "textart/math/program_hooks.h"

namespace {

ViewState state;

// Twips per pixel of 0 or less would divide by zero: such a factor counts as 1.
int perPixel(int factor) { return factor > 0 ? factor : 1; }

// Render mode 2 converts by the device resolution; a resolution of 0 or less cannot, so the view scale
// serves then.
bool byResolution(int resolution) { return state.renderMode == kRenderModeDevice && resolution > 0; }

std::int16_t viewToTwips(int v, int resolution, int twipsPerPixel) {
  if (byResolution(resolution)) return static_cast<std::int16_t>(static_cast<std::int32_t>(v) * 1440 / resolution);
  return static_cast<std::int16_t>(v * perPixel(twipsPerPixel));
}

// The first v = t' x resolution / 1440 (t' = t, t + 1, ...) whose twips reach t.
std::int16_t twipsToView(int t, int resolution, int twipsPerPixel) {
  if (!byResolution(resolution)) return static_cast<std::int16_t>(t / perPixel(twipsPerPixel));
  for (std::int32_t probe = t;; ++probe) {
    std::int32_t v = probe * resolution / 1440;
    if (v * 1440 / resolution >= t) return static_cast<std::int16_t>(v);
  }
}

void call(void (*hook)()) {
  if (hook != nullptr) hook();
}

}  // namespace

ViewState& viewState() { return state; }

std::int16_t lfGetPageWidth() { return state.pageWidth; }
std::int16_t lfGetPageHeight() { return state.pageHeight; }
void lfSetPageWidth(int width) { state.pageWidth = static_cast<std::int16_t>(width); }
void lfSetPageHeight(int height) {
  state.pageHeight = static_cast<std::int16_t>(height > kMaxPageHeight ? kMaxPageHeight : height);
}

std::int16_t lfViewToTwipsX(int v) { return viewToTwips(v, state.resolutionX, state.twipsPerPixelX); }
std::int16_t lfViewToTwipsY(int v) { return viewToTwips(v, state.resolutionY, state.twipsPerPixelY); }
std::int16_t lfTwipsToViewX(int t) { return twipsToView(t, state.resolutionX, state.twipsPerPixelX); }
std::int16_t lfTwipsToViewY(int t) { return twipsToView(t, state.resolutionY, state.twipsPerPixelY); }

std::int16_t lfPageToScreenX(int x) { return static_cast<std::int16_t>(x - lfTwipsToViewX(state.originX) + state.viewLeft); }
std::int16_t lfPageToScreenY(int y) { return static_cast<std::int16_t>(y - lfTwipsToViewY(state.originY) + state.viewTop); }
std::int16_t lfScreenToPageX(int x) { return static_cast<std::int16_t>(x - state.viewLeft + lfTwipsToViewX(state.originX)); }
std::int16_t lfScreenToPageY(int y) { return static_cast<std::int16_t>(y - state.viewTop + lfTwipsToViewY(state.originY)); }

void lfUpdateVisibleArea() {
  state.visibleRight = static_cast<std::int16_t>(lfViewToTwipsX(state.viewRight - state.viewLeft - 1) + state.originX);
  state.visibleBottom = static_cast<std::int16_t>(lfViewToTwipsY(state.viewBottom - state.viewTop - 1) + state.originY);
}

void lfResetViewOrigin() {
  state.originX = 0;
  state.originY = 0;
  lfUpdateVisibleArea();
}

void lfScrollView(int direction, int amount) {
  const TextArtHooks& hooks = textArtHooks();
  state.damage = {state.viewLeft, state.viewTop, state.viewRight, state.viewBottom};
  const int pageBottom = lfViewToTwipsY(state.pageHeight);
  const int pageRight = lfViewToTwipsX(state.pageWidth);
  const bool wider = state.visibleRight - state.originX + 1 < pageRight;
  int step = 0;
  int screenDirection = 0;
  int screenStep = 0;

  switch (direction) {
    case 1:
      if (state.visibleBottom >= pageBottom) return;
      call(hooks.hideSelectionMarks);
      step = lfViewToTwipsY(amount);
      if (state.visibleBottom + step > pageBottom) step = pageBottom - state.visibleBottom;
      state.originY = static_cast<std::int16_t>(state.originY + step);
      state.visibleBottom = static_cast<std::int16_t>(state.visibleBottom + step);
      screenStep = lfTwipsToViewY(step);
      state.damage.top = static_cast<std::int16_t>(state.damage.bottom - screenStep);
      screenDirection = 2;
      break;
    case 2:
      if (state.originY <= 0) return;
      call(hooks.hideSelectionMarks);
      step = lfViewToTwipsY(amount);
      if (step > state.originY) step = state.originY;
      state.originY = static_cast<std::int16_t>(state.originY - step);
      state.visibleBottom = static_cast<std::int16_t>(state.visibleBottom - step);
      screenStep = lfTwipsToViewY(step);
      state.damage.bottom = static_cast<std::int16_t>(state.damage.top + screenStep);
      screenDirection = 1;
      break;
    case 4:
      if (!wider) return;
      step = lfViewToTwipsX(amount);
      if (state.originX <= step) {
        if (state.originX == 0) return;
        state.visibleRight = static_cast<std::int16_t>(state.visibleRight - state.originX);
        state.originX = 0;
        call(hooks.redrawView);
        return;
      }
      call(hooks.hideSelectionMarks);
      state.originX = static_cast<std::int16_t>(state.originX - step);
      state.visibleRight = static_cast<std::int16_t>(state.visibleRight - step);
      screenStep = lfTwipsToViewX(step);
      state.damage.right = static_cast<std::int16_t>(state.damage.left + screenStep);
      screenDirection = 5;
      break;
    case 5:
      if (!wider) return;
      step = lfViewToTwipsX(amount);
      if (state.visibleRight + step >= pageRight) {
        if (state.visibleRight == pageRight) return;
        state.originX = static_cast<std::int16_t>(pageRight - (state.visibleRight - state.originX));
        state.visibleRight = static_cast<std::int16_t>(pageRight);
        call(hooks.redrawView);
        return;
      }
      call(hooks.hideSelectionMarks);
      state.originX = static_cast<std::int16_t>(state.originX + step);
      state.visibleRight = static_cast<std::int16_t>(state.visibleRight + step);
      screenStep = lfTwipsToViewX(step);
      state.damage.left = static_cast<std::int16_t>(state.damage.right - screenStep);
      screenDirection = 4;
      break;
    default:
      return;
  }

  if (hooks.rulersShown != nullptr && hooks.rulersShown()) call(hooks.drawRulers);
  call(hooks.hidePointer);
  if (hooks.scrollRect != nullptr) {
    hooks.scrollRect(state.viewTop, state.viewLeft, state.viewBottom, state.viewRight, screenDirection, screenStep);
  }
  lfUpdateVisibleArea();
  call(hooks.redrawDamage);
  call(hooks.showSelectionMarks);
  call(hooks.showPointer);
}

void clipToDamageRect() {
  if (textArtHooks().setClip == nullptr) return;
  textArtHooks().setClip(state.damage.left, state.damage.top, state.damage.right, state.damage.bottom);
}

void stepWaitCursorHook() { call(textArtHooks().stepWaitCursor); }

PackedPoint twipsToViewPoint(PackedPoint p) { return packPoint(lfTwipsToViewX(pointX(p)), lfTwipsToViewY(pointY(p))); }
PackedPoint viewToTwipsPoint(PackedPoint p) { return packPoint(lfViewToTwipsX(pointX(p)), lfViewToTwipsY(pointY(p))); }
PackedPoint pageToScreenPoint(PackedPoint p) { return packPoint(lfPageToScreenX(pointX(p)), lfPageToScreenY(pointY(p))); }
PackedPoint screenToPagePoint(PackedPoint p) { return packPoint(lfScreenToPageX(pointX(p)), lfScreenToPageY(pointY(p))); }
