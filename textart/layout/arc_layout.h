// Arc layout (shape types 4 and 5): the text runs along part of the ellipse inscribed in the object box,
// shrunk by half an em; type 5 along the lower part, type 4 mirrored upward. The walk is in whole twips:
// x moves in steps of 4 (1 near the vertical axis and the ends), y follows from the ellipse equation,
// and lengths are sums of chords. Positions written are the centres of the characters.
#pragma once

#include <cstdint>

#include "textart/math/fixed_point.h"
#include "textart/model/effect_object.h"
#include "textart/layout/text_layout.h"

// The ellipse of one layout, relative to its centre (y down, the lower half has y >= 0).
struct ArcEllipse {
  int a = 0;
  int b = 0;
  std::int64_t a2 = 0;
  std::int64_t b2 = 0;
};

// A point walking along the ellipse: the sign of `step` is the direction of x, `lower` the half it is on.
struct ArcWalker {
  int x = 0;
  int y = 0;
  int step = 4;
  bool lower = true;
};

void layoutArc(EffectObjectRef object);
int arcMaxSize(const BoxRect& box);
// b^2 - x^2 b^2 / a^2, negative for |x| > a.
std::int64_t ellipseYSquared(int x, std::int64_t a2, std::int64_t b2);
// Walks `distance` along the ellipse, counting chords of at least `minimumChord`.
void walkArc(ArcWalker& walker, std::int32_t distance, std::int32_t minimumChord, const ArcEllipse& e);
// The length of the arc that `sweep` covers from the start point (x, y).
std::int32_t arcLength(int x, int y, const ArcEllipse& e, std::int32_t minimumChord, int sweep);
std::int32_t measureArcText(const PlacementText& text, int kern, int spacing, bool upright);
std::int32_t arcAdvance(const PlacementText& text, int position, int spacing, int extra, char justification,
                        int kern, bool upright);
// The character whose centre lies last before half of `total`, and how far before; false when none does.
bool findArcMiddle(int& index, std::int32_t& offset, const PlacementText& text, int kern, int spacing,
                   bool upright, int extra, std::int32_t total);
int arcTangentAngle(int x, int y, int type, std::int64_t a2, std::int64_t b2);
int isOutsideSweep(PointXY point, int startX, int sweep);
int normalizeDegrees(int angle);
// The angle of an entry at relative (x, y) moved into the range its quadrant asks for.
int correctArcQuadrant(int angle, int x, int y, int type);
