// ID tables: small numeric ids (1..4095) mapped to handles, in one block of 4-byte entries
// (id word, 0 = free slot; handle word). The number of entries is the block's length / 4; used slots
// need not be contiguous, and ids are unique within a table. The document keeps its story table and its
// text-frame table in two of them.
//
// One iterator position serves every table: firstIdEntry resets it, so a walk of one table inside the
// walk of another restarts the outer one.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

inline constexpr std::uint16_t kMaxId = 4095;
inline constexpr std::uint32_t kIdEntrySize = 4;
inline constexpr std::uint32_t kIdTableGrowth = 4;  // entries added when a full table grows

// A zero-filled table of `entries` entries; 0 when there is no memory.
Handle createIdTable(std::uint16_t entries);
void clearIdTable(Handle table);
std::uint16_t countIdEntries(Handle table);

// Stores (id, handle); an id of 0 takes the lowest free id (allocId). Returns the id stored, or 0 when
// nothing was stored: no free id, an id above 4095, or a full table that could not grow.
std::uint16_t addIdEntry(Handle table, Handle handle, std::uint16_t id);
// Stores (id, handle) in the first free slot; a full table first grows by four zero-filled slots and the
// pair goes into the first of them. Returns 1 when stored, 0 when not (id outside 1..4095, growth failed).
int putIdEntry(Handle table, Handle handle, std::uint16_t id);
// The first slot with `id` becomes free.
void removeIdEntry(Handle table, std::uint16_t id);
// The handle of the first slot with `id`; 0 when there is none.
Handle lookupIdEntry(Handle table, std::uint16_t id);

// Resets the iterator, then nextIdEntry.
Handle firstIdEntry(Handle table);
// The handle of the next used slot from the iterator's position; 0 at the end, and on later calls until
// firstIdEntry.
Handle nextIdEntry(Handle table);

// The lowest id in 1..4095 that the table does not use; 0 when all are used.
std::uint16_t allocId(Handle table);
