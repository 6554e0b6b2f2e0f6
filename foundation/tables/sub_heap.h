// Sub-heaps: one block cut into numbered pieces of varying length. The font lists and the printer set-up
// keep their name tables in them.
//
// Block layout (words little-endian):
//   0                 slot count
//   5 n - 3           slot n (1-based): offset of the piece from the block's start (16), its length (16;
//                     0 = slot not in use), flags (8; bit 0 = piece in use)
//   count * 5 + 2     the data area
//
// What a sub-heap keeps true:
//  1. A piece keeps its slot number for its life, also across compaction, and its bytes move with it.
//  2. The block never exceeds 65534 bytes, so every offset and length fits its 16-bit field.
//  3. A failed operation leaves the sub-heap as it was.
// Every operation works the same whether or not the caller holds the block locked, and leaves a caller's
// lock in place. A block the caller holds locked cannot move, so it does not grow.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

inline constexpr std::uint32_t kSubHeapSlotSize = 5;
inline constexpr std::uint32_t kSubHeapLargest = 65534;  // the largest even block whose offsets fit 16 bits

// A block of dataSize + slotCount * 5 + 2 bytes; slot 1 is the whole data area, free. 0 when there is no
// memory, no slot, or the block would exceed 65534 bytes.
Handle subHeapCreate(std::uint32_t dataSize, std::uint16_t slotCount);
void subHeapDestroy(Handle heap);

// A piece of `size` bytes: the first free piece large enough (cut to size, the rest a free piece of its
// own when a slot is unused), else after compaction, else after growing the block by `size`. Returns its
// slot number, or 0: size 0, no room and no growth (the block would exceed 65534 bytes, no unused slot
// for the new room, no memory).
std::uint16_t subHeapAlloc(Handle heap, std::uint32_t size);
// The piece becomes free; neighbouring free pieces are not merged. A slot number outside the table is
// ignored.
void subHeapFree(Handle heap, std::uint16_t slot);
// A slot's offset from the block start and its length; 0 for a slot number outside the table.
std::uint16_t subHeapOffset(Handle heap, std::uint16_t slot);
std::uint16_t subHeapLength(Handle heap, std::uint16_t slot);
// Moves the pieces in use to the start of the data area in slot order and makes the rest one free piece.
void subHeapCompact(Handle heap);

// The block's address: GlobalAddr when the handle is already locked, else globalLock. Take the handle's
// flags (globalFlags) first and hand them to subHeapRelease, which unlocks only when the block was not
// locked before.
void* subHeapAccess(Handle heap);
void subHeapRelease(Handle heap, std::uint8_t flagsBefore);
