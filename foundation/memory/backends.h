// The pool back ends of the memory manager: opening and closing the pools, moving bytes between them,
// and the swap file. All bookkeeping of blocks is the manager's.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/memory/memory_manager.h"

// Conventional pool: the largest DOS block less 8 KB.
int allocDosPool();  // 0, or -1 with the pool left empty
void freeDosPool();

// Expanded pool: every free EMS page, reached through the page frame.
void initEms();
void emsTestFrame();
std::uint8_t emsMapSlots();  // maps the slots of the slot map, unmaps the free ones; 0 or the EMS status
std::uint8_t emsMove(const std::uint8_t* record);
void emsFree();
std::uint16_t emsPageCount(std::uint32_t address, std::uint32_t length);
std::uint16_t emsLongestFreeRun();
int emsFindFreeSlots(std::uint16_t count, std::uint32_t firstPage);  // the first slot of a free run, or -1
// The first of `count` slots that locked blocks hold mapped to the pages from firstPage on, or -1.
int emsFindSharedSlots(std::uint16_t count, std::uint32_t firstPage);
// Moves between a CON linear address and an EXP offset (as the entries hold them), or within EXP.
std::uint8_t emsMoveConToExp(std::uint32_t conAddress, std::uint32_t expAddress, std::uint32_t length);
std::uint8_t emsMoveExpToCon(std::uint32_t expAddress, std::uint32_t conAddress, std::uint32_t length);
std::uint8_t emsMoveExpToExp(std::uint32_t from, std::uint32_t to, std::uint32_t length);

// Extended pool: one block of the extended-memory driver when it grants the high memory area, else the
// memory above 1 MB (or above a VDISK) through the BIOS block move.
void initExtended();
void extFree();
std::uint8_t globalCopyExtended(Handle from, Handle to);  // the first handle's length, from one to the other
std::uint8_t biosCopyExtended(std::uint8_t* table, std::uint32_t length);
void setLinearDescriptor(std::uint8_t* descriptor, std::uint32_t linear);
void setExtendedDescriptor(std::uint8_t* descriptor, std::uint32_t offset);
bool xmsDetect();
bool isXmsPresent();
int xmsEnableA20();   // 0 or -1
int xmsDisableA20();  // 0 or -1
std::uint16_t xmsQueryFree();
bool xmsAllocate(std::uint16_t kb);
bool xmsLock(std::uint32_t& linear);
void xmsUnlock();
void xmsFreeBlock();
void xmsReleaseHma();
std::uint16_t getCpuType();

// The swap file.
void globalSetSwapDir();
void globalCreateSwapFile();
void globalDeleteSwapFile();
void commitSwapFile();
// The host folder of a swap or spill folder: a DOS path (the machine host's TMP is "T:\", a program
// folder "P:") through the DOS layer's drives, a host path as it is; "" when a DOS path does not resolve.
std::string hostFolderOf(const char* folder);
// Creates a new file exclusively (mode 0600) in `folder` named prefix + hexadecimal digits + suffix,
// up to `digits` of them; returns the descriptor and the path, or -1.
int makeTempFileName(const char* folder, const char* prefix, int digits, const char* suffix, char* path,
                     std::uint32_t pathSize);
std::uint64_t globalDiskFree(const char* path);
// Swap-file transfers; each failure goes to the fatal handler with its code.
void swapPlaceBlock(std::uint32_t address, std::uint32_t length);
bool swapReadBlock(std::uint32_t address, void* destination, std::uint32_t length);
bool swapWriteBlock(std::uint32_t address, const void* source, std::uint32_t length);
void swapFileCopy(std::uint32_t from, std::uint32_t to, std::uint32_t length);

// Far pointers as 32-bit segment:offset values, and linear addresses.
std::uint32_t normalizePointer(std::uint32_t farPointer);
std::uint32_t toLinearAddress(std::uint32_t value);
std::uint32_t farPointerOf(std::uint32_t linear);  // the normalised far pointer of a linear address
inline std::uint16_t getPointerSegment(std::uint32_t farPointer) { return static_cast<std::uint16_t>(farPointer >> 16); }
inline std::uint16_t getPointerOffset(std::uint32_t farPointer) { return static_cast<std::uint16_t>(farPointer); }
