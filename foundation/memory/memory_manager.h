// The memory manager: every dynamic record of the graphical programs lives in a block named by a 16-bit
// Handle. A block lies in one of four pools: conventional memory (CON), expanded memory reached through
// the four-slot page frame (EXP), extended memory (EXT) and the swap file (VIR). A caller reaches a
// block's bytes only between globalLock, which returns a pointer, and globalUnlock.
//
// What the manager keeps true:
//  1. Within each pool every byte is covered by exactly one free or used entry of the handle table;
//     free blocks are entries too, there is no separate free list.
//  2. A pool's used count is the sum of the lengths of its used blocks.
//  3. A locked block lies in CON or is mapped into the page frame, and never moves while locked.
//  4. Blocks made by globalAlloc and globalReAlloc have an even length; blocks of 64 KB or more lie in CON.
//  5. A pointer from globalLock or GlobalAddr is valid only until the handle is unlocked. Locks are not
//     counted: one globalUnlock ends any number of locks.
//
// Lock states of a used block and what changes them:
//   unlocked --globalLock--> locked (CON; an EXT or VIR block is first copied into CON; an EXP block is
//   mapped into free page-frame slots, or copied into CON when no run of slots is long enough)
//   locked --globalUnlock--> unlocked (EXP slots are given back)
//   unlocked --globalCompact / globalReorg / globalFree's compaction--> unlocked at another address
//
// Every handle argument is range-checked: outside 1..1024 an operation does nothing and returns 0.
#pragma once

#include <cstdint>

using Handle = std::uint16_t;

inline constexpr Handle kNoHandle = 0;
inline constexpr std::uint16_t kHandleCount = 1024;

// Memory types: the high nibble of an entry's flags and of globalAlloc's attribute word.
inline constexpr std::uint8_t kMemCon = 0x10;
inline constexpr std::uint8_t kMemExp = 0x20;
inline constexpr std::uint8_t kMemExt = 0x40;
inline constexpr std::uint8_t kMemVir = 0x80;
inline constexpr std::uint8_t kMemTypeMask = 0xF0;
inline constexpr std::uint8_t kMemAnyType = 0xF0;
// Bit 0 of the flags: locked. As an attribute of globalAlloc it also restricts the block to CON, so the
// block is born locked.
inline constexpr std::uint8_t kMemLocked = 0x01;
inline constexpr std::uint32_t kLargeBlock = 65536;  // blocks of this size or more lie in CON only

// One entry of the handle table. Kinds: unused (length 0), free block (state 0, length > 0), used block
// (state >= 1).
struct HandleEntry {
  std::uint8_t state;     // kEntryFree; kEntryUsed; a locked EXP block: kEntryUsed + its first slot
  std::uint8_t flags;     // memory type | kMemLocked | the low attribute bits given at allocation
  std::uint32_t length;   // bytes
  std::uint32_t address;  // CON: linear address; EXP: offset in the EMS allocation; EXT: offset from the
                          // extended pool's base; VIR: offset in the swap file
};

inline constexpr std::uint8_t kEntryFree = 0;         // a free block, or an unused entry when length is 0
inline constexpr std::uint8_t kEntryUsed = 1;         // in use (a locked EXP block: mapped from slot 0)

inline constexpr std::uint32_t kEmsPageSize = 16384;
inline constexpr std::uint16_t kFrameSlots = 4;
inline constexpr std::int16_t kSlotFree = -1;

// Pool indexes of MemoryControlBlock::pools.
enum class Pool : std::uint8_t { Con = 0, Exp = 1, Ext = 2, Vir = 3 };

struct MemoryPool {
  std::uint32_t base;   // CON: linear address of the pool; EXP: linear address of the page frame;
                        // EXT: linear address of the extended pool; VIR: 0 (the path is swapPath)
  std::uint32_t total;  // bytes
  std::uint32_t used;   // bytes
};

using FatalHandler = void (*)(int code);
using FailureHandler = void (*)(std::uint32_t size);
using CleanupAgent = void (*)();

inline constexpr int kMaxCleanupAgents = 4;

struct MemoryControlBlock {
  std::uint16_t handleCount;          // 1024
  HandleEntry* firstEntry;            // entry of handle 1
  MemoryPool pools[4];                // CON, EXP, EXT, VIR
  std::int32_t emsOrSwapHandle;       // the EMS handle, or the swap file's descriptor when VIR is in use
  std::uint16_t slotCount;            // 4
  std::int16_t slotMap[16];           // logical EMS page of each page-frame slot, or kSlotFree
  std::uint16_t cleanupAgentCount;
  std::uint16_t cleanupPriority[kMaxCleanupAgents];  // 1..4
  CleanupAgent cleanupAgents[kMaxCleanupAgents];
  char emsDeviceName[9];              // "EMMXXXX0"
  std::uint16_t bytesPerKB;           // 1024
  char vdiskName[6];                  // "VDISK"
  char swapPath[256];                 // host path of the swap file (the file itself is unlinked at once)
};

// Fatal handler codes.
inline constexpr int kFatalSwapSeek = 1;       // the swap file's position after a seek is not the block's
inline constexpr int kFatalSwapWrite = 2;      // a write to the swap file wrote fewer bytes than asked
inline constexpr int kFatalSwapRead = 3;       // a read from the swap file read fewer bytes than asked
inline constexpr int kFatalNoConForExp = 4;    // no CON memory for an EXP block that does not fit the slots
inline constexpr int kFatalNoConForExt = 5;    // no CON memory to bring an EXT block in
inline constexpr int kFatalNoConForVir = 6;    // no CON memory to bring a VIR block in
inline constexpr int kFatalDiskFull = 7;       // the swap file's disk has less free space than the block

// Start-up and shut-down.
void globalParseSwitches(int count, const char* const* vector);  // swap folder, TMP, -C -E -X -V
void globalInit();
void globalShutdown();
bool isHmaObtained();        // the extended-memory driver granted the high memory area
std::uint8_t* hmaAddress();  // the 65520 bytes of the high memory area, or null
// How many times globalInit has run: a handle kept from an earlier start names no block of this one.
std::uint32_t globalStartCount();

// Handlers.
void globalSetFatalHandler(FatalHandler handler);
FailureHandler globalSetFailureHandler(FailureHandler handler);  // returns the one it replaces
void noFatalHandler(int code);              // the default: returns
void reportAllocFailure(std::uint32_t size);  // the default failure handler: a debug line
void noFailureHandler(std::uint32_t size);

// Blocks.
Handle globalAlloc(std::uint16_t attributes, std::uint32_t size);  // attributes: 0 any pool, kMemCon, ...
Handle globalAllocQuiet(std::uint32_t size);                       // CON only, no failure handler
int globalFree(Handle handle);
int globalUnlockFree(Handle handle);
void* globalLock(Handle handle);
int globalUnlock(Handle handle);
void* GlobalAddr(Handle handle);  // a locked block's address; 0 for an unlocked block outside CON
int globalReAlloc(Handle handle, std::uint32_t newSize);  // 1 when the handle now has the new size
Handle globalDuplicate(Handle handle);
void globalFill(Handle handle, std::uint8_t value);
std::uint32_t globalSize(Handle handle);
std::uint8_t globalFlags(Handle handle);
const HandleEntry* globalEntry(Handle handle);
std::uint32_t globalRawAddress(Handle handle);
void globalSwapEntries(Handle first, Handle second);
void hugeCopy(void* destination, const void* source, std::uint32_t length);

// Space.
std::uint32_t globalAvailKB(std::uint8_t types);  // types or'ed: kMemCon | kMemExp | ...
std::uint32_t globalLargestFree(std::uint8_t type);
int globalMakeRoom(std::uint8_t type, std::uint32_t size);
void globalDeferCompaction(int defer);

// Cleanup agents, called by the third recovery pass of globalAlloc, priority 4 first.
void globalAddCleanupAgent(CleanupAgent agent, std::uint16_t priority);
void globalCallCleanupAgents();

// Compaction and reorganisation.
void globalCompact(std::uint16_t steps, std::uint8_t type);
void globalCompactAll();
void globalReorg(std::uint16_t moves);
void globalIdle();
Handle globalFindNextBlock(std::uint8_t stateFilter, std::uint8_t type, std::uint32_t address);
void globalMergeBlocks(std::uint8_t type, Handle lower, Handle upper);
void globalMoveBlock(std::uint8_t type, Handle freeBlock, Handle usedBlock);

// Diagnostic lines to the debug channel.
void reportMemoryError(const char* text);
void reportHandleError(const char* text, Handle handle);

// The control block and the handle table, for the dumps.
const MemoryControlBlock& globalControlBlock();

// The dumps to the debug channel: every non-empty entry, and the pools' totals.
void globalDumpHandles();
void globalDumpUsage();
