#include "foundation/tables/sub_heap.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "foundation/tables/block_access.h"

using tables::BlockAccess;
using tables::putWord;
using tables::wordAt;

namespace {

constexpr std::uint8_t kPieceInUse = 0x01;

struct Slot {
  std::uint16_t offset;
  std::uint16_t length;
  std::uint8_t flags;
};

std::uint16_t slotCount(std::span<const std::uint8_t> block) { return block.size() >= 2 ? wordAt(block, 0) : 0; }
std::size_t slotAt(std::uint16_t n) { return kSubHeapSlotSize * n - 3; }
std::size_t dataStart(std::uint16_t count) { return std::size_t{count} * kSubHeapSlotSize + 2; }

// The slot table must lie within the block; a block that says otherwise is treated as empty.
bool sound(std::span<const std::uint8_t> block) { return block.size() >= 2 && dataStart(slotCount(block)) <= block.size(); }

Slot readSlot(std::span<const std::uint8_t> block, std::uint16_t n) {
  const std::size_t at = slotAt(n);
  return {wordAt(block, at), wordAt(block, at + 2), block[at + 4]};
}

void writeSlot(std::span<std::uint8_t> block, std::uint16_t n, const Slot& slot) {
  const std::size_t at = slotAt(n);
  putWord(block, at, slot.offset);
  putWord(block, at + 2, slot.length);
  block[at + 4] = slot.flags;
}

// The first slot whose length is 0, or 0.
std::uint16_t unusedSlot(std::span<const std::uint8_t> block) {
  for (std::uint16_t n = 1; n <= slotCount(block); ++n) {
    if (readSlot(block, n).length == 0) return n;
  }
  return 0;
}

// Enters a free piece in the first unused slot; with none, the room stays unaccounted until compaction.
void addPiece(std::span<std::uint8_t> block, std::uint32_t offset, std::uint32_t length) {
  if (length == 0) return;
  const std::uint16_t n = unusedSlot(block);
  if (n != 0) writeSlot(block, n, {static_cast<std::uint16_t>(offset), static_cast<std::uint16_t>(length), 0});
}

std::uint16_t findFit(std::span<std::uint8_t> block, std::uint32_t size) {
  for (std::uint16_t n = 1; n <= slotCount(block); ++n) {
    Slot slot = readSlot(block, n);
    if ((slot.flags & kPieceInUse) != 0 || slot.length < size) continue;
    const std::uint32_t rest = slot.length - size;
    slot.flags |= kPieceInUse;
    slot.length = static_cast<std::uint16_t>(size);
    writeSlot(block, n, slot);
    addPiece(block, slot.offset + size, rest);
    return n;
  }
  return 0;
}

void compact(std::span<std::uint8_t> block) {
  const std::uint16_t count = slotCount(block);
  // The scratch copy keeps the slot count; its slot table starts empty.
  std::vector<std::uint8_t> scratch(block.begin(), block.end());
  std::fill(scratch.begin() + 2, scratch.begin() + static_cast<std::ptrdiff_t>(dataStart(count)), 0);
  std::size_t at = dataStart(count);
  for (std::uint16_t n = 1; n <= count; ++n) {
    const Slot slot = readSlot(block, n);
    if ((slot.flags & kPieceInUse) == 0) continue;
    // A piece that does not lie within the block means the table is damaged: leave it all as it is.
    if (slot.offset < dataStart(count) || std::size_t{slot.offset} + slot.length > block.size()) return;
    std::memcpy(scratch.data() + at, block.data() + slot.offset, slot.length);
    writeSlot(scratch, n, {static_cast<std::uint16_t>(at), slot.length, slot.flags});
    at += slot.length;
  }
  addPiece(scratch, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(block.size() - at));
  std::memcpy(block.data(), scratch.data(), block.size());
}

}  // namespace

Handle subHeapCreate(std::uint32_t dataSize, std::uint16_t slotCount) {
  if (slotCount == 0) return kNoHandle;
  const std::uint32_t total = dataSize + dataStart(slotCount);
  if (total > kSubHeapLargest) return kNoHandle;
  const Handle heap = globalAlloc(0, total);
  if (heap == kNoHandle) return kNoHandle;
  const BlockAccess access(heap);
  if (!access) {
    globalFree(heap);
    return kNoHandle;
  }
  const auto block = access.bytes();
  std::memset(block.data(), 0, dataStart(slotCount));
  putWord(block, 0, slotCount);
  writeSlot(block, 1, {static_cast<std::uint16_t>(dataStart(slotCount)), static_cast<std::uint16_t>(dataSize), 0});
  return heap;
}

void subHeapDestroy(Handle heap) { globalUnlockFree(heap); }

std::uint16_t subHeapAlloc(Handle heap, std::uint32_t size) {
  if (size == 0) return 0;
  std::uint32_t oldLength;
  {
    BlockAccess access(heap);
    if (!access || !sound(access.bytes())) return 0;
    if (const std::uint16_t n = findFit(access.bytes(), size)) return n;
    compact(access.bytes());
    if (const std::uint16_t n = findFit(access.bytes(), size)) return n;
    oldLength = static_cast<std::uint32_t>(access.bytes().size());
    // The new room needs a slot of its own and must keep the block within 16-bit offsets.
    if (oldLength + size > kSubHeapLargest || unusedSlot(access.bytes()) == 0) return 0;
  }
  if (!globalReAlloc(heap, oldLength + size)) return 0;
  BlockAccess access(heap);
  if (!access) return 0;
  addPiece(access.bytes(), oldLength, size);
  return findFit(access.bytes(), size);
}

void subHeapFree(Handle heap, std::uint16_t slot) {
  const BlockAccess access(heap);
  if (!access || !sound(access.bytes()) || slot == 0 || slot > slotCount(access.bytes())) return;
  Slot piece = readSlot(access.bytes(), slot);
  piece.flags = 0;
  writeSlot(access.bytes(), slot, piece);
}

std::uint16_t subHeapOffset(Handle heap, std::uint16_t slot) {
  const BlockAccess access(heap);
  if (!access || !sound(access.bytes()) || slot == 0 || slot > slotCount(access.bytes())) return 0;
  return readSlot(access.bytes(), slot).offset;
}

std::uint16_t subHeapLength(Handle heap, std::uint16_t slot) {
  const BlockAccess access(heap);
  if (!access || !sound(access.bytes()) || slot == 0 || slot > slotCount(access.bytes())) return 0;
  return readSlot(access.bytes(), slot).length;
}

void subHeapCompact(Handle heap) {
  const BlockAccess access(heap);
  if (access && sound(access.bytes())) compact(access.bytes());
}

void* subHeapAccess(Handle heap) {
  return (globalFlags(heap) & kMemLocked) != 0 ? GlobalAddr(heap) : globalLock(heap);
}

void subHeapRelease(Handle heap, std::uint8_t flagsBefore) {
  if ((flagsBefore & kMemLocked) == 0) globalUnlock(heap);
}
