// The typographic settings stored in a frame record, changed on one frame, on every frame of a story's
// chain or on every story; and the clearing of run-around indents: all of a frame's, of a page object's
// frame, and of every frame of the page whose box meets `rect` (view units: left, top, right, bottom).
//
// The setters are the only writers of a frame's settings after it was made. What they keep true:
//  1. A frame the setter reaches is marked uncomposed and the document modified; an unknown frame or
//     story, or an unknown attribute id, changes nothing.
//  2. A chain is walked from the story's first frame and every frame is visited once, even when a
//     damaged document links the chain back onto itself.
//  3. Line spacing, paragraph spacing and the top inset move lines up or down: when one of them changes,
//     the frame's run-around indents are cleared (they belonged to the old line positions); the same
//     value stored again keeps them.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

// Which setting a value is for.
enum class FrameAttribute : std::uint16_t {
  LineSpacing = 0,
  CharSpacing = 1,
  ParagraphSpacing = 2,
  Alignment = 3,          // 'L', 'R', 'C', 'F'
  VerticalAlignment = 4,  // 'T', 'B', 'C'
  Hyphenation = 5,        // 0 / 1
  Kerning = 6,            // 0 off (the threshold stays); else on, with this threshold in points
  LeftMargin = 7,
  RightMargin = 8,
  TopInset = 9,
  BottomInset = 10,
  FirstIndent = 11,
  TabTypes = 12,      // the value is a handle whose first 16 bytes are the tab letters
  TabPositions = 13,  // the value is a handle whose first 32 bytes are the 16 positions
};

void setFrameAttribute(std::uint16_t frameId, FrameAttribute id, std::int32_t value);
void setStoryAttribute(std::uint16_t storyId, FrameAttribute id, std::int32_t value);
void setAttributeAllStories(FrameAttribute id, std::int32_t value);

// Zeroes the run-around indents of every composed line of the frame; when any was set, the frame is
// marked uncomposed.
void clearFrameRunaround(Handle frameHandle);
void clearObjectRunaround(Handle object);
void clearRunaroundInRect(const int rect[4]);
// Boxes overlap; touching edges do not.
bool boxesIntersect(Handle object, const int rect[4]);
