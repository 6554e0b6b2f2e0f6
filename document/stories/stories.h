// The story store: story records in the document's story table, their text blocks and style runs, and
// the freeing of the text frames a story owns. At most 64 stories.
//
// What the store keeps true:
//  1. A story's record and text block live in memory-manager handles; the record lies in the story
//     table under the id stored in its first word.
//  2. The run table is kept in offset order; at one offset a style end comes first, then at most one
//     character run, then style starts.
//  3. A failed allocation leaves the store as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/memory/memory_manager.h"

// A new story; id 0 takes the lowest free id. Returns its id, or 0 when the table holds 64 stories or
// memory ran out (nothing is left allocated). textCapacity 0 makes a story without a text block.
std::uint16_t createStory(std::uint16_t runCapacity, std::uint32_t textCapacity, std::uint16_t id);
// The record handle of story `id`; 0 when there is none.
Handle getStoryRecord(std::uint16_t id);
// The ids of every story, in table order: read whole first, so that a walk over them may use the
// tables' shared iterator (a frame chain's, for instance).
std::vector<std::uint16_t> storyIds();
// Frees the story's frame chain, its text block and its record, and removes it from the table.
void freeStory(std::uint16_t id);
// Frees every story's text and record and every text frame, and empties both tables.
void freeStories();
// Reallocates the record (which must be unlocked) to room for newCapacity runs; 1 on success, 0 when
// the reallocation failed and the record is unchanged.
int growStoryRuns(Handle handle, std::uint16_t newCapacity);
// Inserts a run into the locked record `story` of handle `handle`: words1and2 holds word 1 in its low
// and word 2 in its high half. Returns the record's pointer, which moves when the table grew, or null
// when it could not grow (the record is then unchanged and still locked at `story`).
std::uint8_t* insertStyleRun(Handle handle, std::uint8_t* story, std::uint16_t word0, std::uint32_t words1and2,
                             std::uint32_t offset);

// Frees frame `id` and removes it from the frame table; returns its next id (0 when it did not exist).
std::uint16_t freeFrame(std::uint16_t id);
// Frees frame `id` and every frame after it in its chain. A chain that loops back is freed once.
void freeFrameChain(std::uint16_t id);
