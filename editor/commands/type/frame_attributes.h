// The typographic settings of text frames, changed for one frame, for every frame of a story's chain or
// for every story of the document, and the question that chooses between the three.
//
// The Text menu's spacing, paragraph and tab commands all end the same way: the user's new value goes
// through askAttributeScope, then through one of the three setters here, then refreshAfterTextChange
// redraws what changed. The setters are the only writers of a frame's settings after it was made.
//
// What the setters keep true:
//  1. A changed frame is marked uncomposed and the document modified; an unknown frame or story, or an
//     unknown attribute id, changes nothing.
//  2. A chain is walked from the story's first frame and every frame is visited once, even when a
//     damaged document links the chain back onto itself.
//  3. Line spacing, paragraph spacing and the top inset move lines up or down: when one of them
//     changes, the frame's run-around indents are cleared (they belonged to the old line positions).
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

// FrameAttributeId: which setting a value is for.
enum FrameAttributeId : int {
  kAttrIdLineSpacing = 0,
  kAttrIdCharSpacing = 1,
  kAttrIdParaSpacing = 2,
  kAttrIdAlignment = 3,          // 'L', 'R', 'C', 'F'
  kAttrIdVerticalAlignment = 4,  // 'T', 'B', 'C'
  kAttrIdHyphenation = 5,        // 0 / 1
  kAttrIdKerning = 6,            // 0 off (the threshold stays); else on, with this threshold in points
  kAttrIdLeftMargin = 7,
  kAttrIdRightMargin = 8,
  kAttrIdTopInset = 9,
  kAttrIdBottomInset = 10,
  kAttrIdFirstIndent = 11,
  kAttrIdTabTypes = 12,      // value: a handle whose first 16 bytes are the tab letters
  kAttrIdTabPositions = 13,  // value: a handle whose first 32 bytes are the 16 positions
};

void setFrameAttribute(std::uint16_t frameId, int id, std::int32_t value);
void setStoryAttribute(std::uint16_t storyId, int id, std::int32_t value);
void setAttributeAllStories(int id, std::int32_t value);
// Zeroes the run-around indents of every composed line of the frame.
void clearFrameRunaround(std::uint8_t* frame);

// Scope codes of askAttributeScope.
inline constexpr int kScopeFrame = 1;
inline constexpr int kScopeStory = 2;
inline constexpr int kScopeAllStories = 3;
inline constexpr int kScopeCancelled = 27;

// Dialog 705: this frame, this story or all stories; 27 after Esc. Whole-story selection answers 2
// without asking.
int askAttributeScope();
// Applies a value with the setter of the scope: the frame `frameId`, its story, or every story.
void applyAttributeInScope(int scope, std::uint16_t frameId, int id, std::int32_t value);
// The redraw after a change: 1 the selected frame, 2 its chain from the story's first frame, 3 the view.
void refreshAfterTextChange(int kind);
// The frame the Text menu's commands work on: the selected page object's when it is a rectangle holding a
// text frame; with nothing selected, the frame open for typing; else 0.
std::uint16_t selectedFrameId();
// Twips per unit of the user's measurement unit: inches 1440, picas 240, centimetres 566.929.
double twipsPerUnit();
