// Composition: the text of a story broken into the lines of one text frame.
//
// What composition keeps true:
//  1. Recomposing a frame from a line gives exactly the lines of a full composition of that frame
//     (every field of every line, the line count, the composed flag, and the next frame's text start),
//     provided the caller has moved the first-character offsets of the lines after the edited line by
//     the edit's size, as the text editor does. To keep this, recomposition starts one line before the
//     asked one (an edit can let text move back onto it), and further back while that line begins
//     inside a word (its hyphenation depends on the whole word); it stops early only at a line after
//     the asked one that comes out identical in every field to the old line there.
//  2. A line's composition depends only on its start offset, the text from there, the attributes in
//     effect there and the character before it; the offset where the next line starts follows from the
//     line alone (lineContinuation).
//  3. Every line advances y by at least one twip, so a frame always fills up and ends.
//  4. Composing a frame marks every later frame of its chain uncomposed and gives them its end offset
//     as their text start.
// Widths, metrics and pair values come through the CompositionFont record (the font layer by default).
#pragma once

#include <cstdint>

#include "document/fonts/font_layer.h"

struct CompositionFont {
  int (*select)(int id, int size, std::uint16_t flags, FontMetrics* metrics);
  void (*getWidths)(std::uint16_t* out);  // 256 widths in twips of the selected font
  int (*kernPair)(int first, int second, int size);  // the scaler's pair value (ifKernPair)
};

// Installs a font record (null slots take the font layer); returns the one in force before.
CompositionFont setCompositionFont(const CompositionFont& font);
const CompositionFont& compositionFont();

// Composes frame `id`: fromLine >= 1 recomposes from that line (1-based), 0 or -1 the whole frame.
// 0, or -1 when the line table could not grow (the frame is then left not composed).
int composeFrame(std::uint16_t id, int fromLine);
void enableHyphenation();
void disableHyphenation();
bool hyphenationEnabled();

// Lines composed by the calls since the last reset, to show that recomposition stops early.
std::uint32_t composedLineCount();
void resetComposedLineCount();

// Where the next line starts after a line of `count` characters from `start`: after a line cut at a
// space, the spaces that follow are skipped.
std::uint32_t lineContinuation(const std::uint8_t* text, std::uint32_t length, std::uint32_t start, int count);
