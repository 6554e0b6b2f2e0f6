// Story and frame chaining: frames taken out of their chains, stories appended to others, and the Link
// Frames and Unlink Frame tools. A story flows through a chain of frames, each frame record holding its
// next and previous frame ids and the story offset at which its text starts.
//
// What every operation here keeps true (the chain invariants):
//  1. Along every chain, a frame's next names a frame whose previous names it back.
//  2. Every frame of a story is reachable from the story's first frame, and every frame of a chain
//     names the chain's story.
//  3. Text starts never decrease along a chain once it is composed.
//  4. A page object's text-frame id names an existing frame or is 0.
//  5. A failed allocation changes nothing.
#pragma once

#include <cstdint>

#include "foundation/input/events.h"
#include "foundation/memory/memory_manager.h"

// Takes frame `frameId` out of its chain and frees it; the next frame takes over its text start; a
// story left without frames is deleted. `object`, when not 0, is the page object showing the frame: its
// frame id becomes 0 (it is a plain rectangle from then on).
void unlinkFrame(std::uint16_t frameId, Handle object);
// Appends story `sourceId` to story `destId` and frees the source; false (nothing changed) when either
// is unknown or the destination's text cannot grow.
bool joinStories(std::uint16_t sourceId, std::uint16_t destId);
// Clears the composed flag of the frame and of every frame after it in its chain.
void invalidateFrameChain(std::uint16_t frameId);

// The Link Frames tool: the first click names the link source, each later one links the clicked frame
// after it (Shift held: the target becomes the next source). resetFrameLink starts the tool afresh.
void resetFrameLink();
void linkFramesClick(Handle object, const EventRecord& event);
// The Unlink Frame tool's click on `object`; with Shift held the tool stays.
void unlinkFrameClick(Handle object, const EventRecord& event);
