// Polygon outlines and the polygon layout (shape type 3): a regular polygon of 3 to 30 sides from the
// shipped outline table, stretched over the object box and turned by its angle; its edges and inside
// drawn on the current target; and its text set on one horizontal baseline across the widest band inside
// the outline at the box's middle.
//
// A built outline is a PointList in a handle: a count word, a spare word, then (x, y) pairs in twips; the
// last edge runs from the last point back to the first.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/memory/memory_manager.h"
#include "textart/math/fixed_point.h"
#include "textart/model/effect_object.h"

inline constexpr int kMinPolygonSides = 3;
inline constexpr int kMaxPolygonSides = 30;

// The shipped points for `sides` (3..30) and the record's stored box; 0, or -1 when the table lacks them.
int readPolygonOutline(int sides, std::span<PointXY> points, BoxRect& storedBox);
// The outline stretched over `box` and turned by `angle`, and its bounds; 0 when it cannot be built.
Handle buildPolygonOutline(int sides, int angle, const BoxRect& box, BoxRect& bounds);
// Builds, fills (when `fillPattern` is not null), strokes and frees an outline; -1 when it cannot be built.
int drawPolygonShape(int sides, int angle, const BoxRect& box, const std::uint8_t* fillPattern, int lineWidth,
                     std::uint16_t lineStyle);
void drawPolygonOutline(Handle outline, int lineWidth, std::uint16_t lineStyle);
void strokePolygon(std::span<const PointXY> points, int lineWidth, std::uint16_t lineStyle);
void fillPolygonOutline(Handle outline, const BoxRect& bounds, const std::uint8_t* fillPattern);
void layoutPolygon(EffectObjectRef object);

// The sign of the product of the cross products telling on which side of line AB the points P and Q lie:
// positive when both lie strictly on the same side.
int sideProduct(PointXY a, PointXY b, PointXY p, PointXY q);
int segmentsIntersect(PointXY a, PointXY b, PointXY c, PointXY d);

// The points of a locked outline block.
std::span<PointXY> outlinePoints(void* block);
