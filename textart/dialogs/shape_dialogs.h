// The shape option dialogs of the text-art editor: the sides of a polygon (3..30), the sweep of an arc
// (15..360 in steps of 5) and the direction of a perspective object, each with its exclusive-or preview,
// and the placement rules every dialog of the editor follows.
//
// What holds: each dialog returns 13 (the value handed back) or 27 (the value left as it was); a value out
// of range is corrected with a beep, never refused; the preview is drawn an even number of times, so none
// of it stays behind when the dialog closes.
#pragma once

#include "foundation/resources/resource_use.h"
#include "textart/math/fixed_point.h"

inline constexpr ResourceUse kSidesDialog = dialogResource(1201, 6);
inline constexpr ResourceUse kSweepDialog = dialogResource(1301, 6);
inline constexpr ResourceUse kDirectionDialog = dialogResource(2001, 5);

// `row` + 3 on a text screen of 26 rows or more; the left column of a dialog `width` wide at the right edge.
int dialogTopRow(int row);
int dialogRightColumn(int width);
// The characters between the first and the last of a field such as "[120]" (at most 20), as a number.
int parseBracketNumber(const char* text);

int polygonSidesDialog(int& sides);
int arcSweepDialog(int& sweep, int shapeType);
int perspectiveDirectionDialog(int& direction);

// The tracer's angles of the sweep preview: an upper arc (type 4) from 360 - s/2 to s/2, others from
// 180 - s/2 to 180 + s/2.
PackedPoint sweepPreviewAngles(int sweep, int shapeType);
