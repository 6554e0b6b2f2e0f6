#include "textart/layout/polygon_shape.h"

#include <array>
#include <cstring>
#include <vector>

#include "foundation/video/video_binding.h"
#include "textart/layout/layout_hooks.h"
#include "textart/layout/text_layout.h"
#include "textart/math/program_hooks.h"
#include "textart/math/span_fill.h"
#include "textart/math/tracers.h"
#include "textart/math/view_geometry.h"

namespace {

constexpr std::uint16_t kDottedLine = 0xAAAA;
constexpr std::uint16_t kSolidLine = 0xFFFF;
constexpr std::uint16_t kFillColour = 0x2A2A;
constexpr int kSpanBufferBytes = 1024;
constexpr int kScanStep = 20;

std::int16_t s16At(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

PointXY toScreen(PointXY p) {
  const PackedPoint q = pageToScreenPoint(twipsToViewPoint(packPoint(p.x, p.y)));
  return {pointX(q), pointY(q)};
}

PointXY tenth(PointXY p) { return {static_cast<std::int16_t>(p.x / 10), static_cast<std::int16_t>(p.y / 10)}; }

}  // namespace

std::span<PointXY> outlinePoints(void* block) {
  auto* bytes = static_cast<std::uint8_t*>(block);
  const int count = s16At(bytes);
  return {reinterpret_cast<PointXY*>(bytes + 4), static_cast<std::size_t>(count < 0 ? 0 : count)};
}

int readPolygonOutline(int sides, std::span<PointXY> points, BoxRect& storedBox) {
  if (sides < kMinPolygonSides || sides > kMaxPolygonSides || points.size() < static_cast<std::size_t>(sides)) return -1;
  const Handle table = polygonTableHandle();
  if (!table) return -1;
  const auto* bytes = static_cast<const std::uint8_t*>(globalLock(table));
  if (!bytes) return -1;
  const std::uint32_t size = globalSize(table);
  std::uint32_t at = 2;
  for (int n = kMinPolygonSides; n < sides; ++n) at += 4 * static_cast<std::uint32_t>(n) + 12;
  const std::uint32_t length = 4 * static_cast<std::uint32_t>(sides) + 12;
  if (at + length > size || s16At(bytes + at) != sides) {
    globalUnlock(table);
    return -1;
  }
  for (int i = 0; i < sides; ++i) {
    const std::uint8_t* p = bytes + at + 4 + 4 * i;
    points[static_cast<std::size_t>(i)] = {s16At(p), s16At(p + 2)};
  }
  const std::uint8_t* b = bytes + at + 4 + 4 * sides;
  storedBox = {s16At(b), s16At(b + 2), s16At(b + 4), s16At(b + 6)};
  globalUnlock(table);
  return 0;
}

Handle buildPolygonOutline(int sides, int angle, const BoxRect& box, BoxRect& bounds) {
  if (sides < kMinPolygonSides || sides > kMaxPolygonSides) return kNoHandle;
  const Handle outline = globalAlloc(0, static_cast<std::uint32_t>(sides + 1) * 4);
  if (!outline) return kNoHandle;
  auto* block = static_cast<std::uint8_t*>(globalLock(outline));
  if (!block) {
    globalFree(outline);
    return kNoHandle;
  }
  block[0] = static_cast<std::uint8_t>(sides);
  block[1] = block[2] = block[3] = 0;
  std::span<PointXY> points = outlinePoints(block);
  BoxRect stored;
  if (readPolygonOutline(sides, points, stored) != 0) {
    globalUnlockFree(outline);
    return kNoHandle;
  }
  BoxRect own;
  pointListBounds(points, own);
  mapPointList(points, points, own, box);
  if (angle % 360 != 0) {
    const Fixed* sine = lockSineTable();
    rotatePointList(points, angle, points, sine);
    unlockSineTable();
  }
  pointListBounds(points, bounds);
  globalUnlock(outline);
  return outline;
}

void strokePolygon(std::span<const PointXY> points, int, std::uint16_t lineStyle) {
  // A dotted outline is a guide of the screen: the preview and the export leave it out.
  if (lineStyle == kDottedLine && viewState().renderMode != 0) return;
  if (points.empty()) return;
  videoSetLineStyle(lineStyle);
  const auto thickLine = layoutHooks().drawThickLine;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const PointXY from = toScreen(points[i]);
    const PointXY to = toScreen(points[(i + 1) % points.size()]);
    if (thickLine) thickLine(from.x, from.y, to.x, to.y, 1);
  }
  videoSetLineStyle(kSolidLine);
}

void drawPolygonOutline(Handle outline, int lineWidth, std::uint16_t lineStyle) {
  void* block = globalLock(outline);
  if (!block) return;
  strokePolygon(outlinePoints(block), lineWidth, lineStyle);
  globalUnlock(outline);
}

void fillPolygonOutline(Handle outline, const BoxRect& bounds, const std::uint8_t* fillPattern) {
  void* block = globalLock(outline);
  if (!block) return;
  // The edges are traced from screen copies of the points, so the outline itself stays exact.
  std::vector<PointXY> screen;
  for (const PointXY p : outlinePoints(block)) screen.push_back(toScreen(p));
  globalUnlock(outline);
  if (screen.empty()) return;
  const PointXY topLeft = toScreen({bounds.left, bounds.top});
  const PointXY bottomRight = toScreen({bounds.right, bounds.bottom});

  const std::uint16_t colour = videoGetColor();
  videoSetColor(kFillColour);
  videoSetFillPattern(fillPattern);
  std::array<SpanEntry, kSpanBufferBytes / sizeof(SpanEntry)> spans{};
  spanFillBegin(topLeft.y, bottomRight.y, spans);
  int bandFirst = 0;
  int bandLast = topLeft.y - 1;
  do {
    spanFillNextBand(bandFirst, bandLast);
    for (std::size_t i = 1; i < screen.size(); ++i) {
      traceLine(packPoint(screen[i - 1].x, screen[i - 1].y), packPoint(screen[i].x, screen[i].y), spanFillAddPoint);
    }
    traceLine(packPoint(screen.front().x, screen.front().y), packPoint(screen.back().x, screen.back().y),
              spanFillAddPoint);
  } while (bandLast < bottomRight.y);
  spanFillEnd();
  videoSetColor(colour);
}

int drawPolygonShape(int sides, int angle, const BoxRect& box, const std::uint8_t* fillPattern, int lineWidth,
                     std::uint16_t lineStyle) {
  BoxRect bounds;
  const Handle outline = buildPolygonOutline(sides, angle, box, bounds);
  if (!outline) return -1;
  if (fillPattern) fillPolygonOutline(outline, bounds, fillPattern);
  drawPolygonOutline(outline, lineWidth, lineStyle);
  globalFree(outline);
  return 0;
}

int sideProduct(PointXY a, PointXY b, PointXY p, PointXY q) {
  const std::int64_t dx = b.x - a.x;
  const std::int64_t dy = b.y - a.y;
  const std::int64_t c1 = dx * (p.y - a.y) - dy * (p.x - a.x);
  const std::int64_t c2 = dx * (q.y - b.y) - dy * (q.x - b.x);
  const std::int64_t product = (c1 > 0) - (c1 < 0);
  const std::int64_t sign = product * ((c2 > 0) - (c2 < 0));
  return static_cast<int>(sign);
}

int segmentsIntersect(PointXY a, PointXY b, PointXY c, PointXY d) {
  if (sideProduct(a, b, c, d) > 0 || sideProduct(c, d, a, b) > 0) return 0;
  return 1;
}

void layoutPolygon(EffectObjectRef object) {
  const int sides = object.polygonSides();
  const BoxRect box = object.box();
  BoxRect bounds;
  const Handle outline = buildPolygonOutline(sides, 0, box, bounds);
  if (!outline) return;
  const Handle characters = object.characters();
  int size = 0;
  {
    LockedPlacements entries(characters);
    if (entries && entries.count() > 0) size = entries.get(0).size;
  }
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  const int e = size * 20 / 2 * 3 / 4;
  const int y1 = cy - e;
  const int y2 = cy + e;

  int x = box.left;
  if (void* block = globalLock(outline)) {
    const std::span<PointXY> points = outlinePoints(block);
    const PointXY centre = tenth({static_cast<std::int16_t>(cx), static_cast<std::int16_t>(cy)});
    const int lastEdge = std::min<int>(sides / 2 + 1, static_cast<int>(points.size()) - 1);
    auto crosses = [&](int atX) {
      const PointXY upper = tenth({static_cast<std::int16_t>(atX), static_cast<std::int16_t>(y1)});
      const PointXY lower = tenth({static_cast<std::int16_t>(atX), static_cast<std::int16_t>(y2)});
      for (int i = 0; i < lastEdge; ++i) {
        const PointXY p = tenth(points[static_cast<std::size_t>(i)]);
        const PointXY q = tenth(points[static_cast<std::size_t>(i + 1)]);
        if (segmentsIntersect(centre, upper, p, q) || segmentsIntersect(centre, lower, p, q)) return true;
      }
      return false;
    };
    while (x < cx && crosses(x)) x += kScanStep;
    globalUnlock(outline);
  }
  globalFree(outline);

  // A straight line over the band, turned with the object as a line stores its ends, sharing the text.
  std::array<std::uint8_t, kLineObjectSize> line{};
  std::memcpy(line.data(), object.bytes(), kPolygonObjectSize);
  EffectObjectRef temporary(line.data());
  const Fixed* sine = lockSineTable();
  const PackedPoint start = rotatePointInBox(x, y2, object.angle(), box, sine);
  const PackedPoint end = rotatePointInBox(2 * cx - x, y2, object.angle(), box, sine);
  unlockSineTable();
  temporary.setLineStart({pointX(start), pointY(start)});
  temporary.setLineEnd({pointX(end), pointY(end)});
  layoutBaselineText(temporary);
}
