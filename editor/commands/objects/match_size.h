// The Match Size tool: the first click picks the reference (selected as by the pointer); each later click
// gives the clicked object the reference's width and height about its top-left corner, or, between a
// horizontal or vertical reference line and a clicked line, the reference's length from the clicked
// line's start. With Shift held at the click the tool stays for the next object.
#pragma once

#include "foundation/memory/memory_manager.h"

void matchSelectionSize(Handle clicked, int keepTool);
