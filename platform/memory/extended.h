// Extended memory of the emulated PC: one arena from 1 MB (linear 100000h) up to at most 16 MB, reached
// through an extended-memory driver or through the BIOS; the high memory area is its first 64 KB less
// 16 bytes (FFFF:0010). Driver functions return AX as the driver does (1 = success) with the error code
// in `error`; BIOS functions return the BIOS status (0 = success).
#pragma once

#include <cstdint>

namespace memory {

inline constexpr std::uint32_t kExtendedBase = 0x100000;
inline constexpr std::uint32_t kHmaLinear = 0x100010;
inline constexpr std::uint32_t kHmaSize = 65520;
inline constexpr std::uint32_t kXmsBlockLinear = 0x110000;  // the driver's blocks lie above the HMA

inline constexpr std::uint8_t kXmsHmaMissing = 0x90;
inline constexpr std::uint8_t kXmsHmaInUse = 0x91;
inline constexpr std::uint8_t kXmsHmaNotAllocated = 0x93;
inline constexpr std::uint8_t kXmsAllMemoryAllocated = 0xA0;
inline constexpr std::uint8_t kXmsInvalidHandle = 0xA2;
inline constexpr std::uint8_t kBiosMoveAddressError = 0x02;

// Multiplex 4300h: an extended-memory driver is installed.
bool xmsInstalled();
std::uint16_t xmsRequestHma(std::uint16_t bytes, std::uint8_t& error);                       // 01h
std::uint16_t xmsReleaseHma(std::uint8_t& error);                                            // 02h
std::uint16_t xmsGlobalEnableA20(std::uint8_t& error);                                       // 03h
std::uint16_t xmsGlobalDisableA20(std::uint8_t& error);                                      // 04h
std::uint16_t xmsQueryFree(std::uint16_t& totalKB, std::uint8_t& error);  // 08h: AX = largest free KB
std::uint16_t xmsAllocate(std::uint16_t kb, std::uint16_t& handle, std::uint8_t& error);     // 09h
std::uint16_t xmsFree(std::uint16_t handle, std::uint8_t& error);                            // 0Ah
std::uint16_t xmsLock(std::uint16_t handle, std::uint32_t& linear, std::uint8_t& error);     // 0Ch
std::uint16_t xmsUnlock(std::uint16_t handle, std::uint8_t& error);                          // 0Dh

// INT 15h AH=88h: KB of memory above 1 MB; false (carry set) when there is none to report.
bool biosExtendedMemoryKB(std::uint16_t& kb);

// INT 15h AH=87h: moves `words` words between the linear bases of the source and destination
// descriptors of a 48-byte table (descriptors at offsets 10h and 18h: limit 16-bit, base 24-bit,
// access byte). A move longer than either limit, or outside emulated memory, gives an address error.
std::uint8_t biosBlockMove(const std::uint8_t* table, std::uint16_t words);

// The first 48 bytes of the segment the bootstrap vector (INT 19h) points into: while a VDISK is loaded,
// "VDISK" at offset 12h and, at offset 2Ch, the first free linear address above 1 MB (a word, then a byte).
const std::uint8_t* bootVectorSegment();

// The processor class: 86h, 186h, 286h or 386h.
std::uint16_t cpuType();

// The native address of [linear, linear + length) in extended memory, or null.
std::uint8_t* extendedPointer(std::uint32_t linear, std::uint32_t length);

}  // namespace memory
