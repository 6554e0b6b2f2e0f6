// Run-around: the text of a frame gives way to another object of its page, the obstacle. Each composed
// line of the frame gets a left or right run-around indent (twips, inwards from the frame's edges) that
// keeps its text clear of the obstacle: of its box, of a line's course, or, for pictures, of the black
// pixels of each row; composition then breaks the lines inside the narrowed widths. Obstacles carry a
// mark (bit 1 of record byte 1) that the page-wide rewrap looks for.
//
// What run-around keeps true: for box shapes and pictures an indent only grows; a picture's rows and
// bytes are never read beyond its bitmap; an obstacle spanning a line's whole band leaves that line as
// it was.
#pragma once

#include <cstdint>

#include "editor/stories/frame_attributes.h"
#include "foundation/memory/memory_manager.h"

// The white pixels (1 bits) before the first black one, from the high bit (direction 1) or the low bit.
int countWhiteBits(std::uint8_t byte, int direction);
// Raises the indents of line `line` of the locked frame record `frame` for obstacle `obstacle`, whose
// band (view units) is left..right, top..bottom.
void indentLineForObstacle(int left, int top, int right, int bottom, Handle obstacle, std::uint8_t* line,
                           const std::uint8_t* frame);
// Wraps the text frame of page object `frameObject` around `obstacle`; with `defer` the frame is
// composed only when next drawn; with `redraw` it is drawn again.
void wrapFrameAroundObject(Handle frameObject, Handle obstacle, int defer, int redraw);
// Every text frame of the page whose box meets the obstacle's.
void wrapFramesAroundObject(Handle obstacle);
// The page's run-around built afresh: every frame cleared, then wrapped around every marked obstacle.
void rewrapAllFrames();
// The run-around tool's click on `object` (Shift held: composition deferred); its two clicks.
void runaroundClick(Handle object, int shift);
