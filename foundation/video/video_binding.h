// The video driver binding: the only code of the graphical programs that calls the resident video driver.
//
// Each drawing operation fills the one parameter block with its words in the driver's order, adds the
// binding's write mode where the driver wants one, and calls the driver entry with the function number.
// Clip, colour, line style, fill pattern and text cell are written straight into the driver's state table
// (VideoState), whose address the binding takes once from driver function 2.
//
// What the binding keeps true:
//  1. The colour 2A2Ah (the monochrome screen-colour word) is always stored as 7.
//  2. An exclusive-or line and an outline shape leave the state table's colour and fill pattern as they
//     found them; only the call itself sees colour 1 or no pattern.
//  3. View scale 0 gives back the display's own resolution and dot size exactly, whatever scale was set
//     before (also one left behind by an earlier program on the same screen).
//  4. The line-style and fill-pattern pointers in the state table point into the binding's own storage,
//     never into a caller's buffer.
//
// Not re-entrant: one thread, one parameter block.
#pragma once

#include <cstdint>

#include "platform/host/machine.h"
#include "platform/video/driver.h"

using VideoState = host::VideoState;
using DrawTarget = video::DrawTarget;
using VideoParamBlock = video::VideoParamBlock;

// The driver entry: function number and parameter block in, DX:AX out. Tests install a recording driver.
using VideoDriverEntry = std::uintptr_t (*)(std::uint16_t function, void* block);
void setVideoDriverEntry(VideoDriverEntry entry);  // null puts back the machine's driver

inline constexpr std::uint16_t kWriteModeNormal = 3;
inline constexpr std::uint16_t kWriteModeXor = 4;
inline constexpr std::uint16_t kModeInverse = 0x8000;  // image and text modes: invert the source first
inline constexpr std::uint16_t kLineStyleSolid = 0xFFFF;
inline constexpr std::uint16_t kMonoScreenColor = 0x2A2A;

inline constexpr int kShapeOutline = 2;  // shape styles of videoDrawBox, videoDrawEllipse, videoDrawArc
inline constexpr int kShapeFilled = 3;

// Scroll directions of videoScrollRect.
inline constexpr int kScrollDown = 1;
inline constexpr int kScrollUp = 2;
inline constexpr int kScrollLeft = 4;
inline constexpr int kScrollRight = 5;

// Driver calls.
void videoInit();
void videoTerminate();
VideoState* videoGetState();
void videoCacheTable();
void videoSetTarget(DrawTarget* target);
void videoBegin();
void videoEnd();
void videoLine(int x1, int y1, int x2, int y2);
void videoXorLine(int x1, int y1, int x2, int y2);
void videoMoveTo(int x, int y);
void videoLineTo(int x, int y);
void videoDrawEllipse(int style, int x1, int y1, int x2, int y2);
void videoDrawBox(int style, int x1, int y1, int x2, int y2);
void videoDrawArc(int style, int x1, int y1, int x2, int y2, int quadrants);
// Images: word width, word height, then the rows.
void videoPutImage(int x, int y, const void* image, std::uint16_t mode);
void videoGetImage(int x1, int y1, int x2, int y2, void* buffer);
std::uint32_t videoImageSize(int x1, int y1, int x2, int y2);
void videoScrollRect(int x1, int y1, int x2, int y2, int distance, int direction, int fill);
void videoDrawText(int x, int y, const char* text, std::uint16_t mode);
void videoDrawTextAtCell(const char* text);  // at the text cell of videoSetTextCell, in the text mode
void videoFillBar(int x1, int y1, int x2, int y2, int color, std::uint16_t pattern);
void videoPutBitImage(int x, int y, const void* image, std::uint16_t mode);
void videoPutPixel(int x, int y);
void videoFillSpan(int x1, int y1, int x2, int y2);

// The state table and the binding's own state.
void videoAttach();  // instead of videoInit when the driver is already in graphics mode
void videoResetClip();
void videoSetClip(int x1, int y1, int x2, int y2);
void videoGetClip(std::int16_t* buffer);  // x1, y1, x2, y2
void videoSetColor(std::uint16_t color);
std::uint16_t videoGetColor();
void videoSetWriteMode(std::uint16_t mode);
std::uint16_t videoGetWriteMode();
void videoSetLineStyle(std::uint16_t style);
std::uint16_t videoGetLineStyle();
void videoSetFillPattern(const std::uint8_t* pattern);  // 8 rows of 8 pixels; null = no pattern
std::uint8_t* videoGetPatternBuffer();
void videoSetTextCell(int row, int column);  // counted from 1
void videoSetTextMode(std::uint16_t mode);
// 0: the display's own scale; 1: twice the resolution, half the dot size; other: half and twice.
void videoSetViewScale(int kind);
