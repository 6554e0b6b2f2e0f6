// Band fillers of the text-art renderer. An outline is traced into a filler once per band (at most
// buffer bytes / 4 rows); the filler keeps the leftmost and rightmost point of each row and draws the
// rows as spans through the fillSpan hook when it moves to the next band.
//
// Every fill runs Begin, then NextBand repeatedly with the outlines traced again for the rows it returns,
// then End. Points outside the current band are dropped.
#pragma once

#include <cstdint>
#include <span>

// The leftmost and rightmost x collected on one row.
struct SpanEntry {
  std::int16_t minX;
  std::int16_t maxX;
};

// Two-edge filler: fills between edge 0 (outer) and edge 1 (inner), in the binding's write mode.
void edgeFillBegin(int edge, int firstRow, int lastRow, std::span<SpanEntry> buffer, int shapeType);
void edgeFillNextBand(int edge, int& bandFirstRow, int& bandLastRow);
void edgeFillAddPoint0(int x, int y);
void edgeFillAddPoint1(int x, int y);
void edgeFillAddPoint(int edge, int x, int y);
void edgeFillEnd(int flag);  // 0 fills the last band

// One-edge filler: fills the inside of one closed outline, in write mode 3 (replace).
void spanFillBegin(int firstRow, int lastRow, std::span<SpanEntry> buffer);
void spanFillNextBand(int& bandFirstRow, int& bandLastRow);
void spanFillAddPoint(int x, int y);
void spanFillEnd();

// ANDs `byteCount` bytes of bitmap rows with the 8 x 8 pattern, pattern row 0 on the first bitmap row,
// the next pattern row after every `bytesPerRow` bytes. Returns 0.
int andPatternRows(std::uint8_t* rows, const std::uint8_t* pattern, int byteCount, int bytesPerRow);
