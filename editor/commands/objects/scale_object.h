// Objects > Scale Object (also F9): the selected object's width and height scaled by a typed whole
// percentage about its top-left corner. Lines are refused; a percentage below 1, or a scaled box under the
// minimum size or off the page, is refused with a message and changes nothing. An accepted box is kept
// for Undo and set through setObjectBox, so frames recompose and pictures are marked as resized.
#pragma once

#include "editor/objects/object_geometry.h"

// The box `box` scaled by `percent` about its top-left corner (32-bit products, truncating division).
ObjectBox scaledObjectBox(const ObjectBox& box, int percent);

// 13 when the object was scaled, 27 when cancelled or refused; the menu handler.
int scaleObjectCommand();
