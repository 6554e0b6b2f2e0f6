// Perspective layout (shape type 6): the text runs inside a trapezoid across the object box, one end as
// tall as the box (at most 2880 twips), the other as tall as the object's size, so that the letters
// shrink or grow from left to right. Upright letters stand on the bottom edge; tilted ones lie along it.
#pragma once

#include "textart/math/fixed_point.h"
#include "textart/model/effect_object.h"

inline constexpr int kMaxPerspectiveSide = 2880;
inline constexpr int kMinPerspectiveSize = 7;

struct PerspectiveCorners {
  PointXY bottomLeft, bottomRight, topLeft, topRight;
};

// Mode 1: the layout's trapezoid; mode 0: the letter-body outline drawn while the object is dragged.
PerspectiveCorners perspectiveCorners(int direction, int size, PointXY boxTopLeft, PointXY boxBottomRight,
                                      int mode);
void layoutPerspective(EffectObjectRef object);
int clampSize(int size);
int threeQuarters(int value);
// The four corners of one character cell at (x, y), turned by minus the glyph rotation about (x, y).
void charCorners(PointXY (&corners)[4], int character, int x, int y);
