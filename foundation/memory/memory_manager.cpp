// Allocation, freeing, locking and resizing of blocks.
#include "foundation/memory/memory_manager.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <span>
#include <vector>

#include "foundation/debug/debug.h"
#include "foundation/memory/backends.h"
#include "foundation/memory/memory_state.h"
#include "platform/memory/ems.h"

MemoryState gMemory;

namespace {

constexpr std::uint32_t kHugePiece = 32768;
constexpr std::uint16_t kSteps = 4096;

std::uint32_t roundEven(std::uint32_t size) { return size >= 0xFFFFFFFEu ? 0xFFFFFFFEu : (size + 1) & ~1u; }

std::uint32_t totalFree() {
  std::uint32_t free = 0;
  for (const MemoryPool& pool : gMemory.mcb.pools) free += pool.total - pool.used;
  return free;
}

// Best fit among the free blocks of the allowed types; ties go to the lowest handle.
Handle bestFit(std::uint32_t size, std::uint8_t allowed) {
  Handle best = kNoHandle;
  for (Handle h = 1; h <= kHandleCount; ++h) {
    const HandleEntry& e = entryOf(h);
    if (e.state != kEntryFree || e.length < size || (typeOf(e) & allowed) == 0) continue;
    if (best == kNoHandle || e.length < entryOf(best).length) best = h;
  }
  return best;
}

// Cuts `size` bytes off the front of a block; the rest becomes a free block in a new entry. False when
// no entry is to be had.
bool splitBlock(Handle handle, std::uint32_t size) {
  Handle rest = globalFindUnusedEntry();
  if (rest == kNoHandle) {
    globalCompactAll();
    rest = globalFindUnusedEntry();
  }
  if (rest == kNoHandle) return false;
  HandleEntry& e = entryOf(handle);
  HandleEntry& r = entryOf(rest);
  r.state = kEntryFree;
  r.flags = typeOf(e);
  r.length = e.length - size;
  r.address = e.address + size;
  e.length = size;
  if (isUsed(e)) poolOf(typeOf(e)).used -= r.length;
  return true;
}

// The block (used or free) of a pool that starts at an address, or with `endingThere` the one that ends
// there; 0 when there is none.
Handle blockAt(std::uint8_t type, std::uint32_t address, bool endingThere = false) {
  for (Handle h = 1; h <= kHandleCount; ++h) {
    const HandleEntry& e = entryOf(h);
    if (e.length != 0 && typeOf(e) == type && (endingThere ? e.address + e.length : e.address) == address) return h;
  }
  return kNoHandle;
}

constexpr std::uint8_t kPoison = 0xDD;

// Turns a stretch of neighbouring CON blocks round: the first goes to its end and the others slide
// down by its length. A free block keeps its entry and length, and the bytes it comes to cover are
// overwritten.
void turnRound(std::span<const Handle> run) {
  HandleEntry& first = entryOf(run.front());
  const HandleEntry& last = entryOf(run.back());
  const std::uint32_t start = first.address, rest = last.address + last.length - start - first.length;
  std::vector<std::uint8_t> kept;
  if (isUsed(first)) kept.assign(conPointer(start), conPointer(start) + first.length);
  std::memmove(conPointer(start), conPointer(start + first.length), rest);
  for (Handle h : run.subspan(1)) {
    HandleEntry& e = entryOf(h);
    e.address -= first.length;
    if (!isUsed(e)) std::memset(conPointer(e.address), kPoison, e.length);
  }
  first.address = start + rest;
  if (isUsed(first))
    std::memcpy(conPointer(first.address), kept.data(), first.length);
  else
    std::memset(conPointer(first.address), kPoison, first.length);
}

// Moves a block into a free block elsewhere that fits as it stands (the allocation's recovery passes
// would move blocks out to other pools), and overwrites its old place.
void moveIntoFreeBlock(Handle h) {
  if (bestFit(entryOf(h).length, kMemCon) == kNoHandle) return;
  const Handle fresh = globalAllocQuiet(entryOf(h).length);
  if (fresh == kNoHandle) return;
  std::memcpy(conPointer(entryOf(fresh).address), conPointer(entryOf(h).address), entryOf(h).length);
  const std::uint8_t flags = entryOf(h).flags;
  globalSwapEntries(h, fresh);
  entryOf(h).flags = flags;
  entryOf(fresh).flags = kMemCon;
  std::memset(conPointer(entryOf(fresh).address), kPoison, entryOf(fresh).length);
  globalFree(fresh);
}

// The debug mode of IK_MOVE_BLOCKS=1: after every allocation each unlocked conventional block moves
// and the place it left is overwritten, so that a pointer kept past globalUnlock (across a redraw or a
// compose, say) reads garbage at once instead of by chance much later.
//
// The moves must not change what fits: a block moved out to fresh space and locked there later (a
// buffer locked for a whole run, say) would fence off free space that stays whole without the moves.
// So blocks move within the space they cover together: each run of neighbouring unlocked blocks turns
// round (its first block goes to its end, the others slide down), and a block alone changes places
// with a free or unlocked neighbour. Free blocks keep their entries and lengths and locked blocks stay,
// so every later allocation and lock finds the room it would find without the moves. Only a block
// fenced in by locked blocks moves into a free block elsewhere; the block just allocated or grown for
// the caller (`placed`) never does, as no pointer into it can have been kept.
void moveUnlockedBlocks(Handle placed) {
  static bool moving = false;
  if (moving) return;
  moving = true;
  const std::vector<Handle> blocks = poolBlocks(kMemCon);
  std::vector<std::uint32_t> before(kHandleCount + 1);
  for (Handle h : blocks) before[h] = entryOf(h).address;
  const auto movable = [](Handle h) { return isUsed(entryOf(h)) && !isLocked(entryOf(h)); };
  std::vector<Handle> alone;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (!movable(blocks[i])) continue;
    std::size_t end = i + 1;
    while (end < blocks.size() && movable(blocks[end])) ++end;
    if (end - i == 1)
      alone.push_back(blocks[i]);
    else
      turnRound(std::span<const Handle>(blocks).subspan(i, end - i));
    i = end - 1;
  }
  // A neighbour is taken only when the exchange leaves both blocks away from where they began: one
  // moved already may be moved back otherwise.
  const auto exchangeMoves = [&before](Handle lower, Handle upper) {
    const std::uint32_t start = entryOf(lower).address;
    return (!isUsed(entryOf(lower)) || start + entryOf(upper).length != before[lower]) &&
           (!isUsed(entryOf(upper)) || start != before[upper]);
  };
  for (Handle h : alone) {
    const HandleEntry& e = entryOf(h);
    const Handle below = blockAt(kMemCon, e.address, true);
    const Handle above = blockAt(kMemCon, e.address + e.length, false);
    const auto takes = [&](Handle n) { return n != kNoHandle && (!isUsed(entryOf(n)) || movable(n)); };
    if (takes(above) && exchangeMoves(h, above))
      turnRound(std::array{h, above});
    else if (takes(below) && exchangeMoves(below, h))
      turnRound(std::array{below, h});
    else if (h != placed)
      moveIntoFreeBlock(h);
  }
  moving = false;
}

bool moveBlocksMode() {
  const char* v = std::getenv("IK_MOVE_BLOCKS");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

Handle allocFailed(std::uint32_t size, std::uint8_t allowed) {
  debugPrintf("globalAlloc: failure for allocation of %ld bytes memType=%02x", static_cast<long>(size), allowed);
  if (getDebugLevel() == kDebugMonitor) debugBeep();
  gMemory.failure(size);
  return kNoHandle;
}

// Brings an unlocked EXT, VIR or EXP block into CON: a new CON block takes its contents, the two entries
// exchange address and type, and the old space goes back to its pool. Returns the CON address or null.
void* lockIntoCon(Handle handle, int fatalCode) {
  const std::uint32_t length = entryOf(handle).length;
  if (length > poolFree(kMemCon)) {
    globalReorg(kSteps);
    globalCompact(kSteps, kMemCon);
  }
  const Handle temporary = globalAllocQuiet(length);
  if (temporary == kNoHandle) {
    gMemory.fatal(fatalCode);
    return nullptr;
  }
  // The allocation's passes may have moved the block inside its pool: read its entry only now.
  HandleEntry& e = entryOf(handle);
  HandleEntry& t = entryOf(temporary);
  const std::uint8_t type = typeOf(e);
  if (type == kMemExt) globalCopyExtended(handle, temporary);
  // A block the swap file cannot give back stays where it is, unlocked: taking the unread copy in its
  // place would lose its contents.
  if (type == kMemVir && !swapReadBlock(e.address, conPointer(t.address), length)) {
    globalFree(temporary);
    return nullptr;
  }
  if (type == kMemExp) emsMoveExpToCon(e.address, t.address, length);
  const std::uint32_t oldAddress = e.address;
  e.address = t.address;
  e.flags = static_cast<std::uint8_t>(kMemCon | (e.flags & 0x0F) | kMemLocked);
  t.address = oldAddress;
  t.flags = type;
  if (type == kMemExp) {
    t.state = kEntryFree;
    poolOf(kMemExp).used -= length;
  } else {
    globalFree(temporary);
  }
  return conPointer(e.address);
}

void* lockExpanded(Handle handle) {
  HandleEntry& e = entryOf(handle);
  const std::uint16_t pages = emsPageCount(e.address, e.length);
  const std::uint32_t firstPage = e.address / kEmsPageSize;
  // A block whose pages a locked block already shows is reached through the same slots: small records
  // share pages, and giving each its own slot would remap the frame at nearly every lock.
  int first = pages <= kFrameSlots ? emsFindSharedSlots(pages, firstPage) : -1;
  const bool shared = first >= 0;
  if (!shared && pages <= kFrameSlots) first = emsFindFreeSlots(pages, firstPage);
  if (first < 0) return lockIntoCon(handle, kFatalNoConForExp);
  for (std::uint16_t i = 0; i < pages; ++i) {
    gMemory.mcb.slotMap[first + i] = static_cast<std::int16_t>(firstPage + i);
    ++gMemory.slotLocks[first + i];
  }
  e.state = static_cast<std::uint8_t>(first + 1);
  e.flags |= kMemLocked;
  if (!shared) emsMapSlots();  // shared slots show the pages already
  return gMemory.frame + first * kEmsPageSize + e.address % kEmsPageSize;
}

// Writes a block to a new spill file in TMP; the descriptor, or -1 with the block unchanged.
int spillBlock(Handle handle, char* path, std::uint32_t pathSize) {
  const std::string folder = hostFolderOf(std::getenv("TMP"));
  if (folder.empty()) return -1;
  const int fd = makeTempFileName(folder.c_str(), "IKTM", 4, ".$$$", path, pathSize);
  if (fd < 0) return -1;
  const std::uint32_t length = entryOf(handle).length;
  const void* bytes = globalLock(handle);
  bool written = bytes != nullptr;
  for (std::uint32_t done = 0; written && done < length;) {
    const ssize_t n = write(fd, static_cast<const std::uint8_t*>(bytes) + done, length - done);
    written = n > 0;
    done += written ? static_cast<std::uint32_t>(n) : 0;
  }
  if (written) written = lseek(fd, 0, SEEK_SET) == 0;
  if (bytes != nullptr) globalUnlock(handle);
  if (written) return fd;
  close(fd);
  unlink(path);
  return -1;
}

bool readBack(int fd, void* destination, std::uint32_t length) {
  for (std::uint32_t done = 0; done < length;) {
    const ssize_t n = read(fd, static_cast<std::uint8_t*>(destination) + done, length - done);
    if (n <= 0) return false;
    done += static_cast<std::uint32_t>(n);
  }
  return true;
}

// Grows a block into the free space directly above it: a large block such as a story's text then grows
// by a little without being copied whole, and without room for a second block of its size. Free blocks
// above it are merged; in CON, small unlocked blocks between it and that free space move up out of the
// way, as compaction would move them down.
bool growInPlace(Handle handle, std::uint32_t newSize) {
  constexpr std::uint32_t kMostMoved = 16384;
  HandleEntry& e = entryOf(handle);
  const std::uint8_t type = typeOf(e);
  // A block of 64 KB or more lives in CON only; the swap file's blocks are left to the copy.
  if (e.length == 0 || type == kMemVir || (type != kMemCon && newSize >= kLargeBlock)) return false;
  const std::uint32_t more = newSize - e.length, end = e.address + e.length;
  Handle moved[16];
  int movedCount = 0;
  std::uint32_t movedBytes = 0;
  Handle room = blockAt(type, end);
  while (room != kNoHandle && entryOf(room).state != kEntryFree) {
    const HandleEntry& b = entryOf(room);
    if (type != kMemCon || isLocked(b) || movedCount == 16 || movedBytes + b.length > kMostMoved) return false;
    moved[movedCount++] = room;
    movedBytes += b.length;
    room = blockAt(type, b.address + b.length);
  }
  if (room == kNoHandle) return false;
  while (entryOf(room).length < more) {
    const Handle next = blockAt(type, entryOf(room).address + entryOf(room).length);
    if (next == kNoHandle || entryOf(next).state != kEntryFree) return false;
    globalMergeBlocks(type, room, next);
  }
  if (movedBytes != 0) std::memmove(conPointer(end + more), conPointer(end), movedBytes);
  for (int n = 0; n < movedCount; ++n) entryOf(moved[n]).address += more;
  HandleEntry& r = entryOf(room);
  r = r.length == more ? HandleEntry{kEntryFree, type, 0, 0}
                       : HandleEntry{kEntryFree, type, r.length - more, r.address + more};
  e.length = newSize;
  poolOf(type).used += more;
  if (moveBlocksMode()) moveUnlockedBlocks(handle);
  return true;
}

// Growing when memory is short: the block goes out to a spill file, is freed, and comes back into a
// block of the new size (or, failing that, of its old size) after compaction.
int reAllocThroughFile(Handle handle, std::uint32_t newSize) {
  char path[512];
  const int fd = spillBlock(handle, path, sizeof path);
  if (fd < 0) return 0;
  const std::uint32_t oldLength = entryOf(handle).length;
  globalUnlockFree(handle);
  globalCompactAll();
  Handle block = globalAlloc(0, newSize);
  if (block == kNoHandle) block = globalAlloc(0, oldLength);
  void* bytes = block != kNoHandle ? globalLock(block) : nullptr;
  if (bytes == nullptr || !readBack(fd, bytes, oldLength)) {
    // The contents now exist only in the spill file, which is kept. The handle stays owned by the
    // caller as an empty used block, so it can never name another owner's block.
    if (block != kNoHandle) globalUnlockFree(block);
    HandleEntry& e = entryOf(handle);
    if (e.length != 0) {
      const Handle keeper = globalFindUnusedEntry();
      if (keeper != kNoHandle) entryOf(keeper) = e;
    }
    e = HandleEntry{kEntryUsed, kMemCon, 0, 0};
    close(fd);
    debugPrintf("globalReAlloc: contents of handle %d kept in %s", handle, path);
    return 0;
  }
  close(fd);
  globalSwapEntries(handle, block);
  globalUnlock(handle);
  unlink(path);
  return entryOf(handle).length == newSize;
}

}  // namespace

Handle globalFindUnusedEntry() {
  for (Handle h = 1; h <= kHandleCount; ++h)
    if (entryOf(h).state == kEntryFree && entryOf(h).length == 0) return h;
  return kNoHandle;
}

Handle globalAlloc(std::uint16_t attributes, std::uint32_t size) {
  size = roundEven(size);
  std::uint8_t allowed = attributes & kMemTypeMask;
  if (allowed == 0) allowed = kMemAnyType;
  if (size >= kLargeBlock || (attributes & kMemLocked) != 0) allowed = kMemCon;
  if (size > totalFree()) return allocFailed(size, allowed);
  if (size == 0) {
    reportMemoryError("globalAlloc failed, (NULL) length requested");
    return allocFailed(size, allowed);
  }
  if (size >= kLargeBlock && size > poolOf(kMemCon).total) return allocFailed(size, allowed);

  Handle handle = bestFit(size, allowed);
  for (int pass = 1; handle == kNoHandle && pass <= 3; ++pass) {
    if (pass == 1) {
      debugPrintf("Pass 1, compacting memory");
      globalCompact(kSteps, kMemCon);
    } else if (pass == 2) {
      debugPrintf("Pass 2, reorging memory");
      globalReorg(kSteps);
      globalCompactAll();
    } else {
      debugPrintf("Pass 3, calling cleanup-Agents");
      globalCallCleanupAgents();
      for (std::uint8_t type : {kMemCon, kMemExp, kMemExt, kMemVir})  // each allowed pool in turn
        if ((allowed & type) != 0) globalCompact(kSteps, type);
    }
    handle = bestFit(size, allowed);
  }
  if (handle == kNoHandle) return allocFailed(size, allowed);

  HandleEntry& e = entryOf(handle);
  e.state = kEntryUsed;
  // Only the low bits of the attributes are flags; the high nibble keeps the block's memory type.
  e.flags |= attributes & 0x0F;
  poolOf(typeOf(e)).used += e.length;
  if (e.length > size) splitBlock(handle, size);
  if (typeOf(entryOf(handle)) == kMemVir) swapPlaceBlock(entryOf(handle).address, entryOf(handle).length);
  if (moveBlocksMode()) moveUnlockedBlocks(handle);
  return handle;
}

Handle globalAllocQuiet(std::uint32_t size) {
  const FailureHandler previous = gMemory.failure;
  gMemory.failure = noFailureHandler;
  const Handle handle = globalAlloc(kMemCon, size);
  gMemory.failure = previous;
  return handle;
}

int globalFree(Handle handle) {
  if (handle == kNoHandle) return 0;
  if (!validHandle(handle)) {
    reportHandleError("Attempting to free a bogus Handle", handle);
    return 0;
  }
  HandleEntry& e = entryOf(handle);
  if (e.state == kEntryFree) {
    reportHandleError("Attempting to free a free Handle", handle);
    return 0;
  }
  if (isLocked(e)) {
    reportHandleError("Attempting to free a locked Handle", handle);
    return 0;
  }
  const std::uint8_t type = typeOf(e);
  MemoryPool& pool = poolOf(type);
  e.state = kEntryFree;
  e.flags = type;
  pool.used -= e.length;
  if (gMemory.reorgFlag == 0 && pool.total != 0 && std::uint64_t{pool.used} * 100 / pool.total > 90)
    globalCompact(kSteps, type);
  return 0;
}

int globalUnlockFree(Handle handle) {
  globalUnlock(handle);
  return globalFree(handle);
}

void* globalLock(Handle handle) {
  if (handle == kNoHandle) {
    reportMemoryError("Null (0) Handle passed to globalLock");
    return nullptr;
  }
  if (!validHandle(handle)) {
    reportHandleError("Attempting to lock a bogus Handle", handle);
    return nullptr;
  }
  HandleEntry& e = entryOf(handle);
  if (e.state == kEntryFree) {
    reportHandleError("Attempting to lock unused handle", handle);
    return nullptr;
  }
  if (isLocked(e)) {
    reportHandleError("Attempting to lock a Locked Handle", handle);
    void* address = GlobalAddr(handle);
    debugWaitKey();
    debugDumpBlock(address, e.length);
    return address;
  }
  if (e.length == 0) {
    reportHandleError("Unable to lock Handle (Null Length) in globalLock", handle);
    return nullptr;
  }
  switch (typeOf(e)) {
    case kMemCon:
      e.flags |= kMemLocked;
      return conPointer(e.address);
    case kMemExp: return lockExpanded(handle);
    case kMemExt: return lockIntoCon(handle, kFatalNoConForExt);
    default: return lockIntoCon(handle, kFatalNoConForVir);
  }
}

int globalUnlock(Handle handle) {
  if (!validHandle(handle)) return 0;
  HandleEntry& e = entryOf(handle);
  if (!isLocked(e)) return 0;
  e.flags &= static_cast<std::uint8_t>(~kMemLocked);
  if (typeOf(e) != kMemExp) return 0;
  const int first = e.state - 1;
  const std::uint16_t pages = emsPageCount(e.address, e.length);
  // A slot is free once no locked block is reached through it; the frame changes only then.
  bool freed = false;
  for (int slot = first; slot < first + pages && slot < kFrameSlots; ++slot) {
    if (gMemory.slotLocks[slot] != 0 && --gMemory.slotLocks[slot] != 0) continue;
    gMemory.mcb.slotMap[slot] = kSlotFree;
    freed = true;
  }
  e.state = kEntryUsed;
  if (freed && memory::emsUnmappedSlotsFault()) emsMapSlots();
  return 0;
}

void* GlobalAddr(Handle handle) {
  if (!validHandle(handle)) return nullptr;
  const HandleEntry& e = entryOf(handle);
  if (!isLocked(e)) {
    reportMemoryError("GlobalAddr call with non-locked handle!");
    // An unlocked block outside CON has no address: the page frame shows other blocks' pages.
    return typeOf(e) == kMemCon && isUsed(e) ? conPointer(e.address) : nullptr;
  }
  if (typeOf(e) == kMemCon) return conPointer(e.address);
  if (typeOf(e) == kMemExp) return gMemory.frame + (e.state - 1) * kEmsPageSize + e.address % kEmsPageSize;
  return nullptr;
}

int globalReAlloc(Handle handle, std::uint32_t newSize) {
  if (!validHandle(handle)) return 0;
  HandleEntry& e = entryOf(handle);
  if (e.state == kEntryFree) {
    reportHandleError("Attempting to ReAlloc a free Handle", handle);
    return 0;
  }
  if (isLocked(e)) {
    reportHandleError("Attempting to ReAlloc a Locked Handle", handle);
    return 0;
  }
  newSize = roundEven(newSize);
  if (newSize < e.length) return splitBlock(handle, newSize) ? 1 : 0;
  if (growInPlace(handle, newSize)) return 1;

  const Handle block = globalAlloc(0, newSize);
  if (block == kNoHandle) return reAllocThroughFile(handle, newSize);
  void* from = globalLock(handle);
  void* to = from != nullptr ? globalLock(block) : nullptr;
  if (to == nullptr) {
    globalUnlock(handle);
    globalUnlockFree(block);
    return 0;
  }
  hugeCopy(to, from, entryOf(handle).length);
  globalSwapEntries(handle, block);
  globalUnlock(handle);
  globalUnlockFree(block);
  return 1;
}

Handle globalDuplicate(Handle handle) {
  if (!validHandle(handle)) return kNoHandle;
  const void* source = globalLock(handle);
  if (source == nullptr) return kNoHandle;
  const std::uint32_t length = entryOf(handle).length;
  const Handle copy = globalAlloc(0, length);
  if (copy == kNoHandle) {
    globalUnlock(handle);
    return kNoHandle;
  }
  void* destination = globalLock(copy);
  if (destination == nullptr) {
    globalFree(copy);
    globalUnlock(handle);
    return kNoHandle;
  }
  std::memcpy(destination, source, length);
  globalUnlock(copy);
  globalUnlock(handle);
  return copy;
}

void globalFill(Handle handle, std::uint8_t value) {
  if (!validHandle(handle)) return;
  const bool locked = isLocked(entryOf(handle));
  void* bytes = locked ? GlobalAddr(handle) : globalLock(handle);
  if (bytes == nullptr) return;
  std::memset(bytes, value, entryOf(handle).length);
  if (!locked) globalUnlock(handle);
}

std::uint32_t globalSize(Handle handle) { return validHandle(handle) ? entryOf(handle).length : 0; }
std::uint8_t globalFlags(Handle handle) { return validHandle(handle) ? entryOf(handle).flags : 0; }
const HandleEntry* globalEntry(Handle handle) { return validHandle(handle) ? &entryOf(handle) : nullptr; }
std::uint32_t globalRawAddress(Handle handle) { return validHandle(handle) ? entryOf(handle).address : 0; }

void globalSwapEntries(Handle first, Handle second) {
  if (!validHandle(first) || !validHandle(second)) return;
  const HandleEntry kept = entryOf(first);
  entryOf(first) = entryOf(second);
  entryOf(second) = kept;
}

void hugeCopy(void* destination, const void* source, std::uint32_t length) {
  auto* to = static_cast<std::uint8_t*>(destination);
  auto* from = static_cast<const std::uint8_t*>(source);
  if (length < kLargeBlock) {
    std::memmove(to, from, length);
    return;
  }
  for (; length > kHugePiece; length -= kHugePiece, to += kHugePiece, from += kHugePiece)
    std::memmove(to, from, kHugePiece);
  std::memmove(to, from, length);
}

std::uint32_t globalAvailKB(std::uint8_t types) {
  std::uint32_t free = 0;
  for (std::uint8_t type : {kMemCon, kMemExp, kMemExt, kMemVir})
    if ((types & type) != 0) free += poolFree(type);
  return free / 1024;
}

std::uint32_t globalLargestFree(std::uint8_t type) {
  std::uint32_t largest = 0;
  for (Handle h = 1; h <= kHandleCount; ++h) {
    const HandleEntry& e = entryOf(h);
    if (e.state == kEntryFree && typeOf(e) == type && e.length > largest) largest = e.length;
  }
  return largest;
}

int globalMakeRoom(std::uint8_t type, std::uint32_t size) {
  if (globalLargestFree(type) > size) return 1;
  globalReorg(kSteps);
  globalCompact(kSteps, type);
  return globalLargestFree(type) > size ? 1 : 0;
}

void globalDeferCompaction(int defer) { gMemory.reorgFlag = defer != 0 ? 1 : 0; }

void globalAddCleanupAgent(CleanupAgent agent, std::uint16_t priority) {
  MemoryControlBlock& mcb = gMemory.mcb;
  if (mcb.cleanupAgentCount >= kMaxCleanupAgents) return;
  for (int slot = 0; slot < kMaxCleanupAgents; ++slot) {
    if (mcb.cleanupAgents[slot] != nullptr) continue;
    mcb.cleanupAgents[slot] = agent;
    mcb.cleanupPriority[slot] = priority;
    ++mcb.cleanupAgentCount;
    return;
  }
}

void globalCallCleanupAgents() {
  const MemoryControlBlock& mcb = gMemory.mcb;
  for (std::uint16_t priority = 4; priority >= 1; --priority)
    for (int slot = 0; slot < kMaxCleanupAgents; ++slot)
      if (mcb.cleanupAgents[slot] != nullptr && mcb.cleanupPriority[slot] == priority) mcb.cleanupAgents[slot]();
}

void reportMemoryError(const char* text) {
  debugPrintf("%s", text);
  if (getDebugLevel() != kDebugMonitor) return;
  debugBeep();
  debugWaitKey();
}

void reportHandleError(const char* text, Handle handle) {
  debugPrintf("%s %d", text, handle);
  if (getDebugLevel() != kDebugMonitor) return;
  debugBeep();
  debugWaitKey();
}

void reportAllocFailure(std::uint32_t size) {
  debugPrintf("Failure on allocation of %ld bytes", static_cast<long>(size));
  if (getDebugLevel() == kDebugMonitor) debugWaitKey();
}

void noFailureHandler(std::uint32_t) {}
void noFatalHandler(int) {}

const MemoryControlBlock& globalControlBlock() { return gMemory.mcb; }
