// What every driver function works with, and the functions by concern (one file each).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/host/machine.h"
#include "platform/video/clip.h"
#include "platform/video/driver.h"
#include "platform/video/raster.h"

namespace video {

struct Context {
  host::MachineSegment& machine;
  host::VideoState& state;
  Surface surface;  // the framebuffer, or the current DrawTarget's bitmap
  bool onScreen;
};

using Handler = std::uintptr_t (*)(Context& context, void* block);

// Lines and pixels (lines.cpp).
std::uintptr_t drawLine(Context& context, void* block);    // 12h
std::uintptr_t moveTo(Context& context, void* block);      // 13h
std::uintptr_t lineTo(Context& context, void* block);      // 14h
std::uintptr_t putPixel(Context& context, void* block);    // 1Fh
// The line style word's bit for the n-th pixel of a line or outline, bit 15 first; no style word is solid.
bool styleAllows(const host::VideoState& state, int n);
bool lineStyleIsSolid(const host::VideoState& state);
// A line in the current line style from (x1, y1) to (x2, y2), both ends included.
void strokeLine(Context& context, int x1, int y1, int x2, int y2, std::uint8_t colour, WriteMode mode);

// Shapes and fills (shapes.cpp).
std::uintptr_t drawEllipse(Context& context, void* block);  // 15h
std::uintptr_t drawBox(Context& context, void* block);      // 16h
std::uintptr_t fillBar(Context& context, void* block);      // 1Ch
std::uintptr_t fillSpan(Context& context, void* block);     // 20h
std::uintptr_t drawArc(Context& context, void* block);      // 21h

// Images (images.cpp).
std::uintptr_t putImage(Context& context, void* block);     // 17h
std::uintptr_t getImage(Context& context, void* block);     // 18h
std::uintptr_t imageSize(Context& context, void* block);    // 19h
std::uintptr_t putBitImage(Context& context, void* block);  // 1Dh
// A 1-bit image of w x h pixels at (x, y), rows `bytesPerRow` apart, with the image mode rules.
void putOneBitImage(Context& context, int x, int y, const std::uint8_t* rows, int w, int h, int bytesPerRow,
                    std::uint16_t mode);

// Text and the shadow grid (text.cpp).
std::uintptr_t drawText(Context& context, void* block);     // 1Bh
std::uint8_t* processTextBuffer();
// Glyph rows of the current cell height (14 or 16).
int glyphHeight(const host::VideoState& state);
// Records a text shown at (x, y) in the shadow grid, the characters that the drawable area shows.
void recordShadowText(Context& context, int x, int y, std::string_view text);
// Clears the shadow cells that `rect` covers wholly.
void forgetShadowText(Context& context, const Rect& rect);
// True when `image` is the text buffer; `text` then gets the string last rendered into it.
bool isTextBuffer(const void* image, std::string_view& text);

// Scrolling (scroll.cpp).
std::uintptr_t scrollRect(Context& context, void* block);   // 1Ah

// Little-endian words of image blocks.
inline int u16At(const std::uint8_t* p, int offset) { return p[offset] | p[offset + 1] << 8; }
inline void putU16At(std::uint8_t* p, int offset, int value) {
  p[offset] = static_cast<std::uint8_t>(value);
  p[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline const VideoParamBlock* paramsOf(void* block) { return static_cast<const VideoParamBlock*>(block); }

}  // namespace video
