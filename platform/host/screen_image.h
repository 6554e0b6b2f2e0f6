// The machine's screen as an RGB picture, for the window and for screenshots.
//
// Graphics mode: the framebuffer through the palette, with the mouse pointer composited at its position
// when it is shown ((pixel AND screen mask) XOR cursor mask, hot spot applied); the framebuffer itself is
// never changed. Text mode: the 80 x 25 text screen drawn with the cell font in the 16 text colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/machine.h"

namespace host {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // rows top to bottom, 3 bytes (R, G, B) a pixel
};

RgbImage renderScreen(const MachineSegment& m);

// Writes an 8-bit RGB PNG with no time stamp or other varying chunk. The file is written beside its
// final name and renamed into place, so a failed write leaves no half-written file. False with a message.
bool writePng(const std::string& path, const RgbImage& image, std::string& error);

// The texts on screen, one line a row, trailing blanks removed, UTF-8: the shadow grid of drawn texts in
// graphics mode, the text screen in text mode.
std::string textDump(const MachineSegment& m);

}  // namespace host
