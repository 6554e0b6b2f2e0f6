// Text-frame records in the document's frame table, and the chains of frames through which a story
// flows (next and previous ids). Every walk along a chain stops at a frame it has already visited, so a
// chain that loops back never makes a walk endless.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

// A new frame with room for lineCapacity lines; id 0 takes the lowest free id. Returns its id, or 0.
std::uint16_t createTextFrame(std::uint16_t lineCapacity, std::uint16_t storyId, std::uint16_t id);
// The record handle of frame `id`; 0 when there is none.
Handle getFrameRecord(std::uint16_t id);
Handle allocFrameRecord(int lines);
// Unlocks the record, reallocates it to room for `lines` lines and zero-fills the added lines; the
// record is left unlocked. 1 on success, 0 on failure (the record is unchanged).
int growFrameLines(Handle handle, int lines);
void linkFrameAfter(std::uint16_t storyId, std::uint16_t afterId, std::uint16_t newId);
std::uint16_t setFrameStory(std::uint16_t id, std::uint16_t storyId);  // returns the frame's next id
void attachFrameChain(std::uint16_t storyId, std::uint16_t id);
// Copies a text-frame page object's box (view units) into its frame record in twips.
void syncFrameBox(Handle object, bool markUncomposed);
void markFramesUncomposed();
int isFrameComposed(std::uint16_t id);  // 1 also when the frame does not exist
// Composes the uncomposed frames of the chain from the story's first frame through `id`; -1 when the
// line table could not grow, else 0.
int composeThroughFrame(std::uint16_t id);
// For a frame whose text moved as a whole by `delta` (an edit before it that left its text and the
// character before it alike): it starts at `start` now, its line starts move with the text, and it
// counts as composed again, holding the lines a composition would give.
void moveComposedFrame(std::uint16_t id, std::uint32_t start, std::int32_t delta);
