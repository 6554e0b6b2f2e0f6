// Handle lists: a chain of blocks whose first word is the handle of the next block (0 in the last).
// A list is a handle variable that names the first block (0 = empty); the rest of each block belongs to
// the user. The help viewer keeps its topic index in one.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

// The next-block word at the start of every block.
inline constexpr std::uint32_t kHandleListLink = 2;

// A new block of `size` bytes (at least the link word) put in front of the list; 0 when there is no
// memory, and the list is unchanged.
Handle pushHandleList(Handle* list, std::uint32_t size);
// Takes the first block off the list without freeing it; 0 for an empty list.
Handle popHandleList(Handle* list);
// A new block at the end of the list; 0 when there is no memory, and the list is unchanged.
Handle appendHandleList(Handle* list, std::uint32_t size);

// Called with each block in order. The next handle is read before the call, so the callback may free the
// block it is given. A non-zero result stops the walk.
using HandleListCallback = int (*)(Handle block);
// Returns the block whose callback returned non-zero, or 0.
Handle walkHandleList(Handle first, HandleListCallback callback);
// The n-th block (1-based); 0 when the list is shorter or n is 0.
Handle nthHandleList(Handle first, std::uint16_t n);
// Frees every block; the variable becomes 0.
void freeHandleList(Handle* list);
