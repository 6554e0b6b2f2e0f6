// The bitmap scaler: one 1-bit picture to any width and height, a row at a time. Source rows come from
// a row source, so a picture never needs to be whole in memory; each finished output row can be drawn
// on screen, collected into a whole target bitmap, or both.
//
// Two modes. Merging (the default): every source pixel is visited, and an output pixel is black when
// any source pixel that maps to it is black, so thin lines survive a reduction. Sampling (kScaleSample):
// each output pixel takes one source pixel, nearest to the top left; faster, for the screen.
// Index mapping m(i) = i * ratio / 1024 (1024 = 1.0), with 64-bit products so no ratio overflows.
//
// What a call keeps true:
//  1. Output rows are emitted once each, in increasing order, and only those in firstRow .. lastRow; a
//     row that no source row maps to (a truncated ratio) is not emitted and stays white in the target.
//  2. A source row is fetched only when it differs from the row fetched last, and only for rows that
//     feed an output row in range.
//  3. On failure the result is 0, operationStatus says why, and no handle of the call is left.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

// Flags of scaleBitmap.
inline constexpr std::uint16_t kScaleWholeTarget = 0x0001;  // build the whole target and return it
inline constexpr std::uint16_t kScaleReplaceMode = 0x0002;  // draw with image mode 3 instead of 1
inline constexpr std::uint16_t kScaleIndexTables = 0x0004;  // precompute both index mappings
inline constexpr std::uint16_t kScaleSample = 0x8000;       // sampling mode

inline constexpr std::uint32_t kScaledTargetLimit = 65000;  // bytes of rows of a whole target

// operationStatus values the scaler writes.

// Copies source row `row` into the row of `buffer` (a one-row bitmap of the source width) and returns
// 0; any other value stops the scaler.
using ScalerRowSource = std::uint16_t (*)(int row, std::uint8_t* buffer);

// Rows go to the screen through the program's putMonoImage (ProgramServices) at (screenX, screenY + r),
// with image mode 3 (kScaleReplaceMode) or 1 and drawWord; screenX -1: nothing is drawn. Returns the whole target's handle (unlocked) with kScaleWholeTarget, else 0.
Handle scaleBitmap(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, int screenX, int screenY,
                   std::uint16_t drawWord, std::uint16_t flags, int firstRow, int lastRow, ScalerRowSource fetchRow);
// As scaleBitmap, with the rows of the bitmap in `bitmap` as the source. A 0 handle gives 0.
Handle scaleBitmapHandle(Handle bitmap, int targetWidth, int targetHeight, int screenX, int screenY,
                         std::uint16_t drawWord, std::uint16_t flags, int firstRow, int lastRow);
// The row source of scaleBitmapHandle.
std::uint16_t fetchBitmapRow(int row, std::uint8_t* buffer);

// A requested size within the tolerance of the source size is taken as the source size.
void setScaleTolerance(int widthTolerance, int heightTolerance);
void getScaleTolerance(int* widthTolerance, int* heightTolerance);

// Places the box (left, top, right, bottom) of a new header or footer: on entry right and bottom hold
// the text's extent in twips, on return the box is in view units, half an inch from the top or bottom
// edge of the page, and 1080 twips from the left or right edge or centred (alignment 0, 2, 1; any
// other value keeps left and converts right).
void placeHeaderFooter(std::int16_t* box, int atTop, int alignment);
