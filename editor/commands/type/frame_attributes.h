// The question that chooses where a Text menu setting goes (this frame, its story or every story) and
// the applying of a value in the chosen scope.
//
// The Text menu's spacing, paragraph and tab commands all end the same way: the user's new value goes
// through askAttributeScope, then through applyAttributeInScope to one of the frame-attribute setters,
// then refreshAfterTextChange redraws what changed.
#pragma once

#include <cstdint>

#include "editor/stories/frame_attributes.h"

// Scope codes of askAttributeScope.
inline constexpr int kScopeFrame = 1;
inline constexpr int kScopeStory = 2;
inline constexpr int kScopeAllStories = 3;
inline constexpr int kScopeCancelled = 27;

// Dialog 705: this frame, this story or all stories; 27 after Esc. Whole-story selection answers 2
// without asking.
int askAttributeScope();
// Applies a value with the setter of the scope: the frame `frameId`, its story, or every story.
void applyAttributeInScope(int scope, std::uint16_t frameId, FrameAttribute id, std::int32_t value);
// The redraw after a change: the page view's drawing composes the frames marked uncomposed, so one
// redraw shows the selected frame, its chain or every story alike.
void refreshAfterTextChange();
// The frame the Text menu's commands work on: the selected page object's when it is a rectangle holding a
// text frame; with nothing selected, the frame open for typing; else 0.
std::uint16_t selectedFrameId();
// Twips per unit of the user's measurement unit: inches 1440, picas 240, centimetres 566.929.
double twipsPerUnit();
