// The EMS driver of the emulated PC: logical 16 KB pages in a memfd, and a 64 KB page frame whose four
// slots are real remaps of those pages, so a page mapped into two slots is one page and a block spanning
// pages reads straight through consecutive slots. With MachineMemory::faultUnmappedSlots a slot that is
// not mapped faults on access. Functions return the driver's status byte (AH), 0 = success.
#pragma once

#include <cstdint>
#include <span>

namespace memory {

inline constexpr std::uint16_t kPageFrameSegment = 0xE000;
inline constexpr std::uint32_t kLogicalPageSize = 16384;
inline constexpr std::uint16_t kUnmapPage = 0xFFFF;  // logical page that unmaps a slot

inline constexpr std::uint8_t kEmsInvalidHandle = 0x83;
inline constexpr std::uint8_t kEmsNoHandles = 0x85;
inline constexpr std::uint8_t kEmsNotEnoughPages = 0x88;
inline constexpr std::uint8_t kEmsZeroPages = 0x89;
inline constexpr std::uint8_t kEmsLogicalPageRange = 0x8A;
inline constexpr std::uint8_t kEmsPhysicalPageRange = 0x8B;
inline constexpr std::uint8_t kEmsRegionTooLong = 0x93;
inline constexpr std::uint8_t kEmsOffsetRange = 0x95;
inline constexpr std::uint8_t kEmsRegionOverOneMB = 0x96;
inline constexpr std::uint8_t kEmsBadMemoryType = 0x98;

// The first bytes of the segment the driver's interrupt vector points into: the device name
// "EMMXXXX0" stands at offset 0Ah while a driver is loaded. Always 18 readable bytes.
const std::uint8_t* emsDeviceHeader();

std::uint8_t emsGetPageFrame(std::uint16_t& segment);                               // 41h
std::uint8_t emsGetPageCounts(std::uint16_t& unallocated, std::uint16_t& total);    // 42h
std::uint8_t emsAllocatePages(std::uint16_t count, std::uint16_t& handle);          // 43h
std::uint8_t emsMapPage(std::uint8_t slot, std::uint16_t logicalPage, std::uint16_t handle);  // 44h
std::uint8_t emsDeallocatePages(std::uint16_t handle);                              // 45h

// Function 5000h: maps several logical pages (or kUnmapPage) into slots in one call. Every pair is
// checked before any slot changes; consecutive slots that are to show consecutive pages take one remap,
// and slots that already show their page are left alone.
struct EmsPagePair {
  std::uint16_t logicalPage;
  std::uint16_t slot;
};
std::uint8_t emsMapPages(std::span<const EmsPagePair> pairs, std::uint16_t handle);
std::uint8_t emsGetVersion(std::uint8_t& version);                                  // 46h, BCD

// Function 5700h: moves a region described by an 18-byte record (region length 32-bit; source type
// (0 conventional, 1 expanded), handle, offset, segment or logical page; the same for the destination).
// Overlapping regions are copied as if through a buffer.
std::uint8_t emsMoveRegion(const std::uint8_t* record);

// Whether a slot unmapped with kUnmapPage faults on access; otherwise it goes on showing its last page.
bool emsUnmappedSlotsFault();

// The native address of the page frame (null without a driver).
std::uint8_t* pageFrame();

}  // namespace memory
