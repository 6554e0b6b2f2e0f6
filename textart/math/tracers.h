// Scan conversion of the text-art renderer: an elliptical arc (or a whole ellipse) of a box between two
// angles, optionally rotated, and a straight line, each delivered point by point to a plot callback.
//
// Arc angles are whole degrees measured from straight up, growing counterclockwise on the screen (90 left,
// 180 down, 270 right); an arc runs counterclockwise from its start angle to its end angle, and start 0
// with end 360 (or equal angles) is the whole ellipse. Quadrants about the centre: 0 upper right,
// 1 lower right, 2 lower left, 3 upper left.
#pragma once

#include "textart/math/fixed_point.h"

using PlotFunction = void (*)(int x, int y);

// `corner1` and `corner2` are the box corners in screen pixels; `angles` holds the start angle in its low
// half and the end angle in its high half; `rotation` turns the ellipse (object angle convention) about
// the centre of the box taken to twips.
void traceArc(PackedPoint corner1, PackedPoint corner2, PackedPoint angles, int rotation, PlotFunction plot);
// traceArc onto the current target through the putPixel hook.
void drawArcPixels(PackedPoint corner1, PackedPoint corner2, PackedPoint angles, int rotation);
// Where the last trace crossed its end ray and its start ray (the middle of the box's right or left side
// when a ray was never crossed).
void getArcEndPoints(PointXY& endRayPoint, PointXY& startRayPoint);
// True when the last trace was too short to be an arc and came out as a cross mark.
bool lastArcWasCrossMark();

// Point 1, point 2, then the Bresenham walk from point 1 that stops one step short of point 2.
void traceLine(PackedPoint point1, PackedPoint point2, PlotFunction plot);
