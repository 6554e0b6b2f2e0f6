// The toolkit's hit regions for the text-art editor's code, whose point packing (x low) differs from the
// regions' own (y low): one file holds the regions header, the rest ask through these calls.
#pragma once

#include "foundation/memory/memory_manager.h"

Handle makeRegionList(int count);
void dropRegionList(Handle list);
int addScreenRegion(Handle list, int x1, int y1, int x2, int y2);
void enableScreenRegion(Handle list, int n);
int regionAt(Handle list, int x, int y);  // the first enabled region holding the point, or 0
