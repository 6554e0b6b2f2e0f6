// Run-around indents cleared: all of a frame's (its composed flag cleared when any was set), of a page
// object's frame, and of every frame of the page whose box meets `rect` (view units: left, top, right,
// bottom).
//
// One typographic setting stored in a frame record, on a frame, on every frame of a story's chain, or
// on every story. Settings that move lines up or down (line spacing, paragraph spacing, top inset)
// clear the frame's run-around indents when they change, since the indents belong to line positions.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

// FrameAttributeId.
enum class FrameAttribute : std::uint16_t {
  LineSpacing = 0,
  CharSpacing = 1,
  ParagraphSpacing = 2,
  Alignment = 3,
  VerticalAlignment = 4,
  Hyphenation = 5,
  Kerning = 6,  // 0 off (the threshold kept), else on above that size
  LeftMargin = 7,
  RightMargin = 8,
  TopInset = 9,
  BottomInset = 10,
  FirstIndent = 11,
  TabTypes = 12,      // the value is a handle: its first 16 bytes
  TabPositions = 13,  // the value is a handle: its first 16 words
};

void setFrameAttribute(std::uint16_t frameId, FrameAttribute id, std::uint16_t value);
void setStoryAttribute(std::uint16_t storyId, FrameAttribute id, std::uint16_t value);
void setAttributeAllStories(FrameAttribute id, std::uint16_t value);

void clearFrameRunaround(Handle frameHandle);
void clearObjectRunaround(Handle object);
void clearRunaroundInRect(const int rect[4]);
// Boxes overlap; touching edges do not.
bool boxesIntersect(Handle object, const int rect[4]);
