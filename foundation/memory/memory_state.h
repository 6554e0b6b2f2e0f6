// The memory manager's state, shared by its files: the control block with the handle table, the
// switches, the handlers and the back ends' own state.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/memory/memory_manager.h"

struct MemoryState {
  MemoryControlBlock mcb{};
  HandleEntry entries[kHandleCount + 1]{};  // entries[0] is never used; handle h names entries[h]
  std::uint8_t switches[4] = {1, 1, 1, 1};  // CON, EXP, EXT, VIR
  char swapFolder[256] = {};
  FatalHandler fatal = noFatalHandler;
  FailureHandler failure = reportAllocFailure;
  int reorgFlag = 0;
  int idleToggle = 0;
  bool initialised = false;
  std::uint32_t starts = 0;  // globalInit calls so far

  std::uint8_t* conBytes = nullptr;  // native address of the CON pool's base
  std::uint8_t* frame = nullptr;     // native address of the page frame
  std::int32_t driverShows[kFrameSlots] = {-2, -2, -2, -2};  // what the driver was last told: a page,
                                                             // kSlotFree (unmapped) or -2 (not known)
  std::uint32_t slotMappedAt[kFrameSlots] = {};              // when it was last given a page, counted in mappings
  std::uint16_t slotLocks[kFrameSlots] = {};               // locked blocks reached through each slot
  std::uint32_t mappings = 0;
  std::uint16_t emsPages = 0;
  std::uint16_t emsHandle = 0;
  bool xmsPresent = false;           // the driver granted the high memory area
  std::uint16_t xmsHandle = 0;
  int swapFd = -1;
  std::uint32_t swapLength = 0;      // bytes the swap file has been extended to
};

extern MemoryState gMemory;

inline bool validHandle(Handle handle) { return handle >= 1 && handle <= kHandleCount; }
inline HandleEntry& entryOf(Handle handle) { return gMemory.entries[handle]; }
inline std::uint8_t typeOf(const HandleEntry& e) { return e.flags & kMemTypeMask; }
inline bool isLocked(const HandleEntry& e) { return (e.flags & kMemLocked) != 0; }
inline bool isUsed(const HandleEntry& e) { return e.state >= kEntryUsed; }

// The pool descriptor of a memory type (CON when the type names none).
inline MemoryPool& poolOf(std::uint8_t type) {
  switch (type) {
    case kMemExp: return gMemory.mcb.pools[static_cast<int>(Pool::Exp)];
    case kMemExt: return gMemory.mcb.pools[static_cast<int>(Pool::Ext)];
    case kMemVir: return gMemory.mcb.pools[static_cast<int>(Pool::Vir)];
    default: return gMemory.mcb.pools[static_cast<int>(Pool::Con)];
  }
}
inline std::uint32_t poolFree(std::uint8_t type) { return poolOf(type).total - poolOf(type).used; }

// Native address of a CON block.
inline std::uint8_t* conPointer(std::uint32_t address) {
  return gMemory.conBytes + (address - poolOf(kMemCon).base);
}

// The first entry that is unused (state 0, length 0), or 0.
Handle globalFindUnusedEntry();
// The blocks (used and free) of a pool in address order.
std::vector<Handle> poolBlocks(std::uint8_t type);
