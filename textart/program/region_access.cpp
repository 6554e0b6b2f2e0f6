/*
 * Passes calls on to the toolkit's hit regions, turning x-first coordinates into the y-first order
 * that addRegion and packPoint are given.
 */
#include "textart/program/region_access.h"

#include "foundation/input/regions.h"

Handle makeRegionList(int count) { return createRegionList(count); }
void dropRegionList(Handle list) { freeRegionList(list); }
int addScreenRegion(Handle list, int x1, int y1, int x2, int y2) { return addRegion(list, y1, x1, y2, x2); }
void enableScreenRegion(Handle list, int n) { enableRegion(list, n); }
int regionAt(Handle list, int x, int y) { return hitRegion(list, packPoint(y, x)); }
