// Changes to a story's text and style runs that the editor makes: room for more text, run starts moved
// by an insertion or deletion, runs removed with the text they styled. Offsets and distances are 32-bit,
// so texts beyond 32 KB move as the small ones do.
//
// What these keep true:
//  1. A failed growth leaves the story exactly as it was.
//  2. The first run stays at offset 0 and the run table stays in offset order.
//  3. Style-sheet markers (word 1 = FFFFh) are never removed here.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

// Makes room for `needed` more bytes in the story's text block, growing it to the length + needed +
// `slack` bytes when the capacity is short. The story record must be locked (its pointer `story`) and
// the text block unlocked. 1 on success, 0 when memory ran out (nothing changed).
int reserveStoryText(std::uint8_t* story, std::uint32_t needed, std::uint32_t slack);
// Adds delta to the start of every run that starts at `from` or later, except the first run, which
// stays at 0; a start that would go below 0 becomes 0. 1 when any changed.
int shiftRunOffsets(std::uint8_t* story, std::uint32_t from, std::int32_t delta);
// Removes the character runs that start from `from` to `to` inclusive (never the run at offset 0); 1
// when any was removed.
int removeRunsInRange(std::uint8_t* story, std::uint32_t from, std::uint32_t to);
// Moves the runs left that start from `from` to `to` inclusive (style markers) to `from`.
void collapseRunsInRange(std::uint8_t* story, std::uint32_t from, std::uint32_t to);
// Removes a character run that another one at the same offset follows (the later one is in force).
void dropShadowedRuns(std::uint8_t* story);
// The attributes' flags, font and size of a character run packed as insertStyleRun takes them.
struct RunLook {
  std::uint16_t flags;
  std::uint16_t font;
  std::uint16_t size;
  std::uint32_t words1and2() const { return font | static_cast<std::uint32_t>(size) << 16; }
  bool operator==(const RunLook&) const = default;
};
// The look of the text at `offset` of the locked story in the locked frame.
RunLook lookAt(const std::uint8_t* story, const std::uint8_t* frame, std::int32_t offset);
