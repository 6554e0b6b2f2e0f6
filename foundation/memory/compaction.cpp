// Compaction (unlocked blocks slide down so that free blocks meet and merge), reorganisation (unlocked
// CON blocks move out to another pool) and the idle step that does one of either.
//
// Compaction works on a snapshot of the pool's blocks sorted by address. Blocks of one pool tile it
// without gaps, so "the block directly above" is the next one in the snapshot; a move exchanges two
// neighbours and a merge removes one, which keeps the snapshot true without searching the table again.
#include <algorithm>
#include <vector>

#include "foundation/memory/backends.h"
#include "foundation/memory/memory_state.h"

namespace {

constexpr std::uint32_t kUnreachable = 0x1000000;  // addresses of 16 MB or more are never found
constexpr std::uint32_t kFromTheStart = 0xFFFFFFFF;
constexpr std::uint32_t kLargestMovable = 65534;

bool matches(const HandleEntry& e, std::uint8_t stateFilter, std::uint8_t type) {
  return e.length != 0 && typeOf(e) == type && e.address < kUnreachable &&
         (stateFilter != 0 || e.state == kEntryFree);
}

bool isFreeBlock(Handle h) { return entryOf(h).state == kEntryFree; }

// True when, looking upward from the free block at `at`, a second free block comes before any locked
// block; else `restart` is where the next search for a free block begins (after the locked block, or
// the end).
bool mergeAhead(const std::vector<Handle>& blocks, std::size_t at, std::size_t& restart) {
  for (std::size_t i = at + 1; i < blocks.size(); ++i) {
    if (isFreeBlock(blocks[i])) return true;
    if (isLocked(entryOf(blocks[i]))) {
      restart = i + 1;
      return false;
    }
  }
  restart = blocks.size();
  return false;
}

void copyInPool(std::uint8_t type, Handle from, Handle to, std::uint32_t fromAddress, std::uint32_t toAddress,
                std::uint32_t length) {
  switch (type) {
    case kMemCon: hugeCopy(conPointer(toAddress), conPointer(fromAddress), length); break;
    case kMemExp: emsMoveExpToExp(fromAddress, toAddress, length); break;
    case kMemExt: globalCopyExtended(from, to); break;
    default: swapFileCopy(fromAddress, toAddress, length); break;
  }
}

}  // namespace

std::vector<Handle> poolBlocks(std::uint8_t type) {
  std::vector<Handle> blocks;
  blocks.reserve(kHandleCount);
  for (Handle h = 1; h <= kHandleCount; ++h)
    if (matches(entryOf(h), 15, type)) blocks.push_back(h);
  std::sort(blocks.begin(), blocks.end(),
            [](Handle a, Handle b) { return entryOf(a).address < entryOf(b).address; });
  return blocks;
}

Handle globalFindNextBlock(std::uint8_t stateFilter, std::uint8_t type, std::uint32_t address) {
  Handle found = kNoHandle;
  for (Handle h = 1; h <= kHandleCount; ++h) {
    const HandleEntry& e = entryOf(h);
    if (!matches(e, stateFilter, type) || (address != kFromTheStart && e.address <= address)) continue;
    if (found == kNoHandle || e.address < entryOf(found).address) found = h;
  }
  return found;
}

void globalMergeBlocks(std::uint8_t type, Handle lower, Handle upper) {
  entryOf(lower).length += entryOf(upper).length;
  entryOf(upper) = HandleEntry{kEntryFree, type, 0, 0};
}

void globalMoveBlock(std::uint8_t type, Handle freeBlock, Handle usedBlock) {
  HandleEntry& c = entryOf(freeBlock);
  HandleEntry& g = entryOf(usedBlock);
  const std::uint32_t freeAddress = c.address;
  copyInPool(type, usedBlock, freeBlock, g.address, freeAddress, g.length);
  g.address = freeAddress;
  c.address = freeAddress + g.length;
}

void globalCompact(std::uint16_t steps, std::uint8_t type) {
  if (steps == 0) return;
  std::vector<Handle> blocks = poolBlocks(type);
  std::size_t search = 0;
  while (true) {
    std::size_t at = search;
    while (at < blocks.size() && !isFreeBlock(blocks[at])) ++at;
    if (at >= blocks.size()) return;
    if (!mergeAhead(blocks, at, search)) continue;
    // Slide the blocks above the free block down into it until it has met the next free block.
    while (true) {
      if (at + 1 >= blocks.size()) return;
      const Handle above = blocks[at + 1];
      if (isLocked(entryOf(above))) {
        search = at + 2;
        break;
      }
      if (isFreeBlock(above)) {
        globalMergeBlocks(type, blocks[at], above);
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(at) + 1);
      } else {
        globalMoveBlock(type, blocks[at], above);
        std::swap(blocks[at], blocks[at + 1]);
        ++at;
      }
      if (--steps == 0) return;
    }
  }
}

void globalCompactAll() {
  constexpr std::uint16_t kSteps = 4096;
  if (poolOf(kMemVir).used != 0) {
    globalCompact(kSteps, kMemCon);
    globalCompact(kSteps, kMemVir);
    return;
  }
  if (poolOf(kMemExp).used != 0) globalCompact(kSteps, kMemExp);
  if (poolOf(kMemExt).used != 0) globalCompact(kSteps, kMemExt);
  globalCompact(kSteps, kMemCon);
}

void globalReorg(std::uint16_t moves) {
  if (gMemory.reorgFlag != 0) return;
  gMemory.reorgFlag = 1;
  std::uint8_t target = 0;
  if (moves > 1 && poolFree(kMemVir) != 0) target = kMemVir;
  if (poolFree(kMemExt) != 0) target = kMemExt;
  if (poolFree(kMemExp) != 0) target = kMemExp;
  for (Handle h = 1; target != 0 && moves != 0 && h <= kHandleCount; ++h) {
    const HandleEntry& candidate = entryOf(h);
    if (!isUsed(candidate) || isLocked(candidate) || typeOf(candidate) != kMemCon || candidate.length == 0 ||
        candidate.length > kLargestMovable)
      continue;
    const Handle block = globalAlloc(target, candidate.length);
    if (block == kNoHandle) continue;
    // The allocation may have compacted CON: the candidate's address is read only now.
    HandleEntry& e = entryOf(h);
    HandleEntry& t = entryOf(block);
    if (target == kMemExp) emsMoveConToExp(e.address, t.address, e.length);
    if (target == kMemExt) globalCopyExtended(h, block);
    if (target == kMemVir) swapWriteBlock(t.address, conPointer(e.address), e.length);
    const std::uint32_t conAddress = e.address;
    e.address = t.address;
    e.flags = t.flags;
    t.address = conAddress;
    t.flags = kMemCon;
    t.state = kEntryFree;
    poolOf(kMemCon).used -= e.length;
    --moves;
  }
  gMemory.reorgFlag = 0;
}

void globalIdle() {
  gMemory.idleToggle = gMemory.idleToggle == 0 ? 1 : 0;
  if (gMemory.idleToggle == 1)
    globalReorg(1);
  else
    globalCompact(1, kMemCon);
}
