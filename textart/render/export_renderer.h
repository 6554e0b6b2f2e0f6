// The export renderer: saving an image draws every effect object twice through the object renderer, once
// at screen resolution into one memory bitmap (the preview, which also finds the part of the page that
// holds ink) and once at the export resolution, band by band, into the strips of the .IKI file.
//
// What holds:
//  1. Every change it makes for a pass (render mode, view rectangle, scroll origin, the driver's draw
//     target, clip and resolution words, the scaler's resolution, the tool mode) is undone before
//     exportImage returns, whatever the result.
//  2. An empty list or a page without ink writes no file.
//  3. The preview bitmap and the band buffer are released before exportImage returns.
#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/memory/memory_manager.h"
#include "textart/math/fixed_point.h"

inline constexpr std::int32_t kPreviewBytes = 65000;
inline constexpr const char* kInsufficientMemoryText = "Insufficient memory available.";

// The boxes of the inked area that a save computes.
struct ExportBoxes {
  BoxRect clip;     // preview bytes (left, right) and rows
  BoxRect preview;  // preview pixels
  BoxRect dots;     // export dots
  BoxRect twips;
};
const ExportBoxes& exportBoxes();

std::int16_t getExportXRes();
std::int16_t getExportYRes();
void setExportXRes(int value);
void setExportYRes(int value);

// 0 written; 1 nothing to write (empty list, no preview bitmap, a blank page); else ikiWrite's result
// (-1 when the band buffer could not be had, after "Insufficient memory available.").
int exportImage(const char* path);
// True when the last exportImage found nothing to write (an empty list or a page without ink).
bool exportFoundNothing();
// 0, 1 (no preview bitmap) or 2 (blank page).
int prepareExportBox();
// The preview of the page at the top of the page: page width x as many rows as fit `maxBytes`.
Handle renderPreview(std::int32_t maxBytes);
// The clip box of a 1-bit bitmap (BitmapHeader, 1 = white): 0, or 1 when it holds no ink.
int clipSubimage(Handle bitmap, BoxRect& box);
int firstNonBlankByte(const std::uint8_t* row, int length);
int lastNonBlankByte(const std::uint8_t* row, int length);
