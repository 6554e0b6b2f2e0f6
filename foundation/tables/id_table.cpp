#include "foundation/tables/id_table.h"

#include <array>
#include <cstring>

#include "foundation/tables/block_access.h"

using tables::BlockAccess;
using tables::putWord;
using tables::wordAt;

namespace {

std::uint32_t gIterator = 0;  // the next slot nextIdEntry looks at

std::uint32_t entryCount(std::span<const std::uint8_t> block) { return static_cast<std::uint32_t>(block.size() / kIdEntrySize); }
std::uint16_t idAt(std::span<const std::uint8_t> block, std::uint32_t slot) { return wordAt(block, slot * kIdEntrySize); }
Handle handleAt(std::span<const std::uint8_t> block, std::uint32_t slot) { return wordAt(block, slot * kIdEntrySize + 2); }

void putEntry(std::span<std::uint8_t> block, std::uint32_t slot, std::uint16_t id, Handle handle) {
  putWord(block, slot * kIdEntrySize, id);
  putWord(block, slot * kIdEntrySize + 2, handle);
}

// The first slot holding `id` (0 finds a free slot), or the entry count when there is none.
std::uint32_t findSlot(std::span<const std::uint8_t> block, std::uint16_t id) {
  const std::uint32_t count = entryCount(block);
  std::uint32_t slot = 0;
  while (slot < count && idAt(block, slot) != id) ++slot;
  return slot;
}

}  // namespace

Handle createIdTable(std::uint16_t entries) {
  const Handle table = globalAlloc(0, std::uint32_t{entries} * kIdEntrySize);
  if (table != kNoHandle) globalFill(table, 0);
  return table;
}

void clearIdTable(Handle table) { globalFill(table, 0); }

std::uint16_t countIdEntries(Handle table) {
  const BlockAccess access(table);
  if (!access) return 0;
  std::uint16_t used = 0;
  for (std::uint32_t slot = 0; slot < entryCount(access.bytes()); ++slot) used += idAt(access.bytes(), slot) != 0;
  return used;
}

std::uint16_t addIdEntry(Handle table, Handle handle, std::uint16_t id) {
  if (id == 0) id = allocId(table);
  if (id == 0) return 0;
  return putIdEntry(table, handle, id) ? id : 0;
}

int putIdEntry(Handle table, Handle handle, std::uint16_t id) {
  if (id == 0 || id > kMaxId) return 0;
  std::uint32_t slot;
  std::uint32_t oldSize;
  {
    BlockAccess access(table);
    if (!access) return 0;
    slot = findSlot(access.bytes(), 0);
    if (slot < entryCount(access.bytes())) {
      putEntry(access.bytes(), slot, id, handle);
      return 1;
    }
    oldSize = static_cast<std::uint32_t>(access.bytes().size());
  }
  // Full: grow by four slots. A block the caller holds locked cannot move, so it does not grow.
  if (!globalReAlloc(table, oldSize + kIdTableGrowth * kIdEntrySize)) return 0;
  BlockAccess access(table);
  if (!access) return 0;
  std::memset(access.bytes().data() + oldSize, 0, access.bytes().size() - oldSize);
  putEntry(access.bytes(), slot, id, handle);
  return 1;
}

void removeIdEntry(Handle table, std::uint16_t id) {
  if (id == 0) return;
  const BlockAccess access(table);
  if (!access) return;
  const std::uint32_t slot = findSlot(access.bytes(), id);
  if (slot < entryCount(access.bytes())) putEntry(access.bytes(), slot, 0, kNoHandle);
}

Handle lookupIdEntry(Handle table, std::uint16_t id) {
  if (id == 0) return kNoHandle;
  const BlockAccess access(table);
  if (!access) return kNoHandle;
  const std::uint32_t slot = findSlot(access.bytes(), id);
  return slot < entryCount(access.bytes()) ? handleAt(access.bytes(), slot) : kNoHandle;
}

Handle firstIdEntry(Handle table) {
  gIterator = 0;
  return nextIdEntry(table);
}

Handle nextIdEntry(Handle table) {
  const BlockAccess access(table);
  if (!access) return kNoHandle;
  const std::uint32_t count = entryCount(access.bytes());
  while (gIterator < count) {
    const std::uint32_t slot = gIterator++;
    if (idAt(access.bytes(), slot) != 0) return handleAt(access.bytes(), slot);
  }
  return kNoHandle;
}

std::uint16_t allocId(Handle table) {
  // One bit per id, id 1 in the top bit of byte 0.
  std::array<std::uint8_t, 512> used{};
  {
    const BlockAccess access(table);
    if (!access) return 0;
    for (std::uint32_t slot = 0; slot < entryCount(access.bytes()); ++slot) {
      const std::uint16_t id = idAt(access.bytes(), slot);
      if (id >= 1 && id <= kMaxId) used[(id - 1) / 8] |= 0x80 >> ((id - 1) % 8);
    }
  }
  for (std::uint16_t id = 1; id <= kMaxId; ++id) {
    if ((used[(id - 1) / 8] & (0x80 >> ((id - 1) % 8))) == 0) return id;
  }
  return 0;
}
