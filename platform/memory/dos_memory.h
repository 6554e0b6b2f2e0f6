// Conventional memory of the emulated PC and the linear address space below 16 MB.
//
// The free DOS memory is one arena that ends at 640 KB (linear A0000h), so its base is a realistic,
// non-zero paragraph address. Linear addresses reach the arena, the EMS page frame (E0000h..EFFFFh) and
// extended memory (from 100000h), each through a native pointer.
#pragma once

#include <cstdint>

namespace memory {

inline constexpr std::uint32_t kConventionalTop = 0xA0000;
inline constexpr std::uint16_t kDosInsufficientMemory = 8;
inline constexpr std::uint16_t kDosInvalidBlock = 9;

// INT 21h AH=48h: allocates paragraphs. 0 and the block's segment, or kDosInsufficientMemory and the
// largest block that could be had (in `largest`).
std::uint16_t dosAllocateMemory(std::uint16_t paragraphs, std::uint16_t& segment, std::uint16_t& largest);

// INT 21h AH=49h: frees a block. 0 or kDosInvalidBlock.
std::uint16_t dosFreeMemory(std::uint16_t segment);

// The native address of [linear, linear + length) in emulated memory, or null when any of it lies
// outside the conventional arena, the page frame and extended memory.
std::uint8_t* linearPointer(std::uint32_t linear, std::uint32_t length);

}  // namespace memory
