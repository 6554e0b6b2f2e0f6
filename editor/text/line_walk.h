// The characters of one composed line placed as drawing places them (frame_render.cpp): tabs, pair
// kerning, character spacing and the share of a fully justified line's spaces. The cursor and the
// selection measure with it, so that the cursor stands at a glyph's left edge.
#pragma once

#include <cstdint>
#include <vector>

// One character of a line: its story offset and byte, its left edge, its advance and its own width
// (twips; x from the frame's left edge).
struct WalkedChar {
  std::uint32_t offset;
  std::uint8_t c;
  int x;
  int advance;
  int width;
};

struct WalkedLine {
  std::vector<WalkedChar> chars;  // up to and including a CR
  int endX = 0;                   // x after the last character
  char align = 'L';               // the paragraph's alignment letter at the line's start
};

// Line n (1-based) of a locked frame record, with its locked story record and text.
WalkedLine walkLine(const std::uint8_t* story, const std::uint8_t* frame, const std::uint8_t* text, int n);
