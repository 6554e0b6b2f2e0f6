// The rulers: 1-bit bitmaps of ticks and digits built once per unit and scale, put into the bands.
#include <algorithm>

#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/pictures/bitmap.h"
#include "editor/objects/page_objects_view.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/resources/resource_file.h"
#include "foundation/services/program_services.h"
#include "foundation/video/video_binding.h"

namespace {

WorkspaceSettings& ws() { return editorState().workspace; }

// The tick coordinates in buildRulerBitmap count from pixel 15, so they depend on this thickness.
constexpr int kBand = 16;
constexpr int kDigitImageBytes = 11;  // width, height, seven rows
constexpr int kDigitRows = 7;

// The ruler's layout for a unit: ticks per unit, label step, and the tick index of a pixel position
// K = s * ticks * numerator / resolution.
struct RulerScale {
  int numerator = 0, resolution = 0, ticks = 0, labelStep = 0;
};

// A unit is resolution / numerator pixels long. Centimetres use r x 100 / 254, so 96 dots an inch
// give 37.8 pixels. Picas keep the inch as the unit with 6 ticks and labels 6, 12, 18, which makes
// each tick one pica. An unknown unit leaves out untouched.
bool rulerScale(int unit, int r, int d, RulerScale& out) {
  switch (unit) {
    case kUnitInches: out = {1, r, d < 30 ? 4 : d >= 60 ? 16 : 8, 1}; return true;
    case kUnitPicas: out = {1, r, 6, 6}; return true;
    case kUnitCentimetres: out = {254, r * 100, 2, 1}; return true;
    default: return false;
  }
}

// The ten digit images of resource 301, inverted to ink 0 on paper 1.
struct Digits {
  std::uint8_t image[10][kDigitImageBytes] = {};
  bool loaded = false;
};

// If the resource is missing or short, loaded stays false and the rulers get ticks without
// numbers.
Digits loadDigits() {
  Digits digits;
  std::uint16_t count = 0, length = 0;
  int error = 0;
  const Handle h = getResource(kRulerDigitsResource, &count, &length, &error);
  if (h == 0) return digits;
  if (const auto* bytes = static_cast<const std::uint8_t*>(globalLock(h)); bytes && length >= 2 + 10 * kDigitImageBytes) {
    for (int d = 0; d < 10; ++d) {
      std::copy_n(bytes + 2 + d * kDigitImageBytes, kDigitImageBytes, digits.image[d]);
      // The seven rows follow four bytes of size, which must stay as they are.
      for (int row = 0; row < kDigitRows; ++row) digits.image[d][4 + row] ^= 0xFF;
    }
    digits.loaded = true;
  }
  globalUnlock(h);
  globalFree(h);
  return digits;
}

void putDigit(const Digits& digits, int d, int x, int y) {
  if (digits.loaded) videoPutBitImage(x, y, digits.image[d % 10], 1);
}

// Fills the band, and with a nonzero flag stops there. Otherwise it builds the cached bitmap when
// needed and puts it at the scroll position.
void drawRuler(bool vertical, int flag) {
  const PageView& v = pageView();
  if (vertical) {
    // The clip ends one pixel short of the view, so the long bitmap cannot spill over the page.
    videoSetClip(v.viewLeft - kBand, v.viewTop, v.viewLeft - 1, v.viewBottom);
  } else {
    videoSetClip(v.viewLeft, v.viewTop - kBand, v.viewRight, v.viewTop - 1);
  }
  videoSetColor(kMonoScreenColor);
  videoSetFillPattern(kSolidPattern);
  const int x1 = vertical ? v.viewLeft - kBand : v.viewLeft, y1 = vertical ? v.viewTop : v.viewTop - kBand;
  const int x2 = vertical ? v.viewLeft - 1 : v.viewRight, y2 = vertical ? v.viewBottom : v.viewTop - 1;
  videoDrawBox(kShapeFilled, x1, y1, x2, y2);
  if (flag != 0) return;

  const VideoState* video = videoGetState();
  if (!video) return;
  Handle& cached = vertical ? ws().vRulerBitmap : ws().hRulerBitmap;
  int& cachedUnit = vertical ? ws().vRulerUnit : ws().hRulerUnit;
  // The scale is not compared here; whoever changes it must call freeRulerBitmaps. A failed build
  // leaves 0 in the cache, so the next draw tries again.
  if (cached == 0 || cachedUnit != ws().measureUnit) {
    const int r = vertical ? video->resolutionY : video->resolutionX;
    // The lower resolution decides the tick density, so both rulers are divided alike even when
    // pixels are not square.
    const int d = std::min(video->resolutionX, video->resolutionY);
    RulerScale scale;
    if (rulerScale(ws().measureUnit, r, d, scale)) {
      if (cached != 0) globalFree(cached);
      int length = vertical ? twipsToViewY(21600) : twipsToViewX(21600);
      // On a wide view the ruler must still reach the right edge when it is longer than 15 inches.
      if (!vertical) length = std::max(length, v.viewRight);
      cached = buildRulerBitmap(scale.numerator, scale.resolution, scale.ticks, 1, scale.labelStep, length,
                                vertical);
      cachedUnit = ws().measureUnit;
    }
  }
  if (cached == 0) return;
  const auto* bitmap = static_cast<const std::uint8_t*>(globalLock(cached));
  if (!bitmap) return;
  // With the view at 16 and the origin at 100 the bitmap starts at -84, which brings its column
  // 100 to the view's edge.
  const int x = vertical ? v.viewLeft - kBand : v.viewLeft - v.visible.left;
  const int y = vertical ? v.viewTop - v.visible.top : v.viewTop - kBand;
  // Has to precede the image, or the fill would cover the ticks.
  if (video->colorClass >= 3) {
    videoSetColor(programServices().screenColor(ScreenColor::Rulers));
    videoDrawBox(kShapeFilled, x1, y1, x2, y2);
  }
  putMonoImage(x, y, bitmap, 3);
  globalUnlock(cached);
}

}  // namespace

void drawHorizontalRuler(int flag) { drawRuler(false, flag); }
void drawVerticalRuler(int flag) { drawRuler(true, flag); }

void freeRulerBitmaps() {
  for (Handle* h : {&ws().hRulerBitmap, &ws().vRulerBitmap}) {
    if (*h != 0) globalFree(*h);
    *h = 0;
  }
  ws().hRulerUnit = ws().vRulerUnit = 0;
}

// Forgets the handles without freeing them, so it suits only handles whose memory is already gone;
// live bitmaps would be lost.
void resetRulerCache() {
  ws().hRulerBitmap = ws().vRulerBitmap = 0;
  ws().hRulerUnit = ws().vRulerUnit = 0;
}

// Draws through the video driver into memory, then puts the screen target, clip and colour back.
// The caller owns the returned handle.
Handle buildRulerBitmap(int numerator, int resolution, int ticks, int labelEvery, int labelStep, int length,
                        bool vertical) {
  if (length <= 0 || resolution <= 0 || ticks <= 0 || labelEvery <= 0) return 0;
  const int width = vertical ? kBand : length, height = vertical ? length : kBand;
  const Handle h = createBitmap(width, height);
  if (h == 0) return 0;
  auto* bitmap = static_cast<std::uint8_t*>(globalLock(h));
  if (!bitmap) {
    globalFree(h);
    return 0;
  }
  std::int16_t clip[4];
  videoGetClip(clip);
  const std::uint16_t colour = videoGetColor();
  DrawTarget target{1, bitmap + kBitmapHeaderSize, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                    static_cast<std::uint16_t>(bitmapRowBytes(width))};
  videoSetTarget(&target);
  videoSetClip(0, 0, width - 1, height - 1);
  videoSetColor(0);
  videoSetLineStyle(kLineStyleSolid);
  videoDrawBox(kShapeOutline, 0, 0, width - 1, height - 1);

  const Digits digits = loadDigits();
  std::int64_t previous = -1;
  for (int s = 0; s < length; ++s) {
    // k is the tick index at pixel s, and a tick is drawn where it first changes. At 96 dots an
    // inch with 16 ticks, pixels 0 to 5 give 0 and pixel 6 gives 1. Starting previous at -1 lets
    // pixel 0 have its tick.
    const std::int64_t k = static_cast<std::int64_t>(s) * ticks * numerator / resolution;
    if (k == previous) continue;
    previous = k;
    const int p = static_cast<int>(k % ticks);
    // Whole units get 12 pixels, the half of a 16-tick unit 9, other even ticks 6 and odd ones 3.
    const int tick = p == 0 ? 12 : (p == 8 && ticks == 16) ? 9 : (p % 2) ? 3 : 6;
    if (vertical) {
      videoLine(15 - tick, s, 15, s);
    } else {
      videoLine(s, 15 - tick, s, 15);
    }
    // Whole units are labelled, every labelEvery-th of them.
    const int unit = static_cast<int>(k / ticks);
    if (p != 0 || unit % labelEvery != 0) continue;
    const int label = unit * labelStep;
    if (label == 0) continue;
    // Vertical labels sit above their tick, tens left of units. A single horizontal digit stands
    // left of the tick, while two digits straddle it at s - 5 and s + 1; horizontal labels of 100
    // or more are not drawn.
    if (vertical) {
      putDigit(digits, label % 10, 8, s - 9);
      if (label > 9) putDigit(digits, label / 10 % 10, 2, s - 9);
    } else if (label < 10) {
      putDigit(digits, label, s - 7, 2);
    } else if (label < 100) {
      putDigit(digits, label / 10, s - 5, 2);
      putDigit(digits, label % 10, s + 1, 2);
    }
  }
  // An empty target sends drawing back to the screen; only then is the saved screen clip put back.
  DrawTarget screen{};
  videoSetTarget(&screen);
  videoSetClip(clip[0], clip[1], clip[2], clip[3]);
  videoSetColor(colour);
  globalUnlock(h);
  return h;
}
