// The Align tool: the first click picks the reference (selected as by the pointer); a later click on
// another object opens the choice of 15 arrangements, and the clicked object moves into the chosen place
// against the reference. With Shift held at the click the tool stays for the next object.
#pragma once

#include "editor/objects/object_geometry.h"
#include "foundation/memory/memory_manager.h"

// `moved` placed against `reference` by arrangement 1..15 (its width and height kept).
ObjectBox alignedBox(const ObjectBox& reference, const ObjectBox& moved, int choice);

void runAlignDialog(Handle clicked, int keepTool);
