// Frame text on screen: the composed lines of a text frame drawn where composition put them, in the
// real fonts or in the screen's cell font (the document's display setting), and the texts of header,
// footer and page-number objects with their fields.
//
// A render can be cut short: while the render flag is set, a pending key stops it after the current
// line, and the rest is owed (renderResume, renderEndLine, and the frame's render start line) until
// continueFrameRender draws it.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

void drawFrameText(int frameId);
void renderFrameLines(std::uint8_t* frame, const std::uint8_t* story, const std::uint8_t* text, int fromLine,
                      int toLine);
void continueFrameRender(std::uint8_t* frame, const std::uint8_t* story, const std::uint8_t* text);
void setRenderInterruptible(int flag);
void forgetFontSelection();
// The text of a page-number (type 0) or header/footer (type 17) object.
void drawFieldObject(Handle object);

// The share of each space of a fully justified line (twips): 0 when the line has no space to share.
int justificationShare(int freeWidth, int spaces);
// The share of each space of composed line `line` in a paragraph of attributes `attrs` (twips): 0 unless
// the paragraph is fully justified and the line has spaces to share.
int lineSpaceShare(const std::uint8_t* text, std::uint32_t length, const std::uint8_t* line, const std::uint8_t* attrs,
                   int frameWidth);
