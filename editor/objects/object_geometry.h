// The geometry of page objects that needs nothing but numbers: boxes read from and written into object
// records, the click test of one object, the box a drag by one handle gives, and the ratio scaling of
// coordinates. The page-view interaction (editor/interaction) builds on these.
#pragma once

#include <cstdint>

struct ObjectBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ObjectBox&) const = default;
};

ObjectBox readObjectBox(const std::uint8_t* record);
void writeObjectBox(std::uint8_t* record, const ObjectBox& box);
// Left <= right and top <= bottom.
ObjectBox normalisedBox(const ObjectBox& box);

// Whether the page point (x, y) hits an object with this box: a box edges included; a line (whose box
// holds its end points in drawing order) within 3 units, the slanted line inside its box grown by 5.
bool objectHitAt(const ObjectBox& box, bool isLine, int x, int y);

// The box after a drag of selection handle `handle` by (dx, dy): for a box object 1..8 clockwise from
// the top-left corner and 9 the whole box; for a line 1 the start, 2 the end, 3 the whole line. A box
// comes back normalised, a line in its drawing order.
ObjectBox draggedBox(int handle, bool isLine, const ObjectBox& box, int dx, int dy);

// value x numerator / denominator in 32 bits, truncated, clamped to the 16-bit signed range; a zero
// denominator gives value x numerator (clamped).
int scaleByRatio(int value, int numerator, int denominator);

// Whether the box lies on a page of width x height view units: every coordinate 0 or more, x below the
// width and y below the height.
bool boxOnPage(const ObjectBox& box, int width, int height);
