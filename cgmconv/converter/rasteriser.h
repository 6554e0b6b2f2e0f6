// The band rasteriser: an even-odd scanline fill over per-row lists of edge crossings, clipped to the
// band window and painted through the dither and hatch patterns; round-capped thick segments, dashes and
// markers built on it.
//
// What it keeps true:
//  1. A polygon edge gives one crossing in each row from its upper end point's row to the row before its
//     lower end point's, at an x computed from the edge's own end points, so that a picture cut into
//     bands fills the same pixels as one drawn whole.
//  2. Parts of an edge left or right of the window become crossings at the window's edge; nothing is
//     painted outside [window left, window right) or outside the window's rows.
//  3. No crossing is ever dropped: the node pool grows when a fill needs more than the scan buffer.
//  4. A thick segment fills the same pixels as its outline filled through the lists, whichever way it
//     is drawn: from the two sides of an outline that never turns back in y, through a few crossing
//     slots a row, or from the row spans kept for its pen and step when it is short and thin.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "cgmconv/converter/geometry.h"

namespace mfconv {

struct BandWindow {
  int left = 0, right = 0;  // columns [left, right)
  int top = 0, bottom = 0;  // rows [top, bottom)
};

extern BandWindow gWindow;

// Edge flags of a polygon set point.
struct FlaggedPoint {
  Point p;
  int flag = 1;  // 0 invisible, 1 visible, 2 close invisible, 3 close visible
};

// Allocates the crossing pool for the configured scan buffer and the row heads; false when refused.
bool allocScanBuffer();
void clearCrossingLists();
void insertCrossing(int row, std::int32_t x);
void clipEdgeToBand(Point top, Point bottom);
void paintCrossingsSolid(int grey);
void paintCrossingsPattern();

// Fill by gPaint, device points.
void fillPolygon(std::span<const Point> points);
void fillPolygonSet(std::span<const FlaggedPoint> points);

// The 18-point outline of a round-capped segment of diameter `pen`.
using SegmentOutline = std::array<Point, 18>;
SegmentOutline thickSegmentOutline(std::int32_t pen, Point a, Point b);
// A round-capped segment of diameter `pen` in gPaint's foreground, solid.
void drawThickSegment(std::int32_t pen, Point a, Point b);

// Dashing of line style `style` (0 solid .. 5) and width `width` in VDC; the phase runs on over the
// segments drawn until the next beginDashing.
void beginDashing(int style, std::int32_t width);
void drawDashedSegment(Point a, Point b);

// Markers of the current marker style at VDC points, in the marker colour.
void drawMarkers(std::span<Point> points);

}  // namespace mfconv
