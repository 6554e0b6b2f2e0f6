// The text of a text frame as the PostScript and PCL back ends print it: a walk over the lines the
// composer laid out in the frame, handing every character at its final position (twips on the page,
// y the baseline) to the back end's character callback, with full justification, tab stops, decimal
// tabs, pair kerning, letter spacing and the hyphen of a broken line.
//
// Both back ends walk the same way; they differ only in what a failed font selection at a change of
// attributes inside the frame does: the PostScript walk goes on, the PCL walk ends with the code.
#pragma once

#include <cstdint>

#include "document/fonts/font_layer.h"

struct FrameTextCallbacks {
  int (*selectFont)(int font, int size, std::uint16_t style, FontMetrics* metrics);
  int (*drawChar)(int x, int y, int c);
  int (*charWidth)(int c);
  bool fontChangeFailureEnds = false;
};

// Finds frame `frameId` and its story, locks the frame, the story and its text, and draws every line
// when the story has text. 0 when the frame or its story does not exist; 1 after the out-of-memory
// prompt when one of them cannot be locked; else the walk's result.
int drawFrameText(std::uint16_t frameId, const FrameTextCallbacks& callbacks);

// The walk over lines firstLine .. lastLine (1-based) of the locked frame record: 0, or the code of the
// first failing character or of a failing first font selection. The frame's render-start word is left
// one past the last line drawn (on the failing line after a failure).
int drawFrameLines(std::uint8_t* frame, const std::uint8_t* story, const std::uint8_t* text, int firstLine,
                   int lastLine, const FrameTextCallbacks& callbacks);
