// The PCX and DCX writer: 1-bit rows (bitmap layout: leftmost pixel in the high bit, 1 = white, which is
// also what a 1-bit PCX pixel means) written as one PCX file, or as the pages of a DCX file.
//
// One file is open at a time and the state is kept here:
//   closed --pcxCreate--> PCX open --pcxWriteRow x height--> --pcxClose--> closed
//   closed --dcxSetFolder, dcxCreate--> DCX open --(dcxBeginPage, pcxWriteRow..., dcxEndPage)*--> --dcxFinish--> closed
// What the writer keeps true:
//  1. A PCX file is written under a temporary name beside its final name and takes that name only when
//     pcxClose finds every write whole, so a failed save never leaves a half-written file in place of
//     an existing one.
//  2. After every dcxEndPage that returns 0 the DCX file on disk is complete with the pages so far.
//  3. The DCX page table keeps a zero slot after the last page: at most kDcxMaxPages pages.
//  4. A row write that fails or writes short is not lost: the next pcxClose, dcxEndPage or dcxFinish
//     reports it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

inline constexpr std::uint32_t kPcxHeaderSize = 128;
inline constexpr std::uint32_t kDcxHeaderSize = 256;
inline constexpr std::uint32_t kDcxMagic = 987654321;  // 0x3ADE68B1
inline constexpr int kDcxPageSlots = 63;
inline constexpr int kDcxMaxPages = kDcxPageSlots - 1;
inline constexpr int kDcxPageDots = 1728;
inline constexpr int kDcxPageRowBytes = kDcxPageDots / 8;

// Result of dcxEndPage for a page begun when the page table was full (not a DOS error code).
inline constexpr std::uint16_t kDcxPageTableFull = 0x0100;

// Single PCX file. Results are 0 or the DOS error code of the first failing call.
std::uint16_t pcxCreate(std::string_view name, int width, int height);
void pcxWriteRow(const std::uint8_t* row, int byteCount);
std::uint16_t pcxClose();

// DCX file.
void dcxSetFolder(std::string_view folder);
std::uint16_t dcxCreate();
void dcxBeginPage();
std::uint16_t dcxEndPage();
// The path of the file (also after it was closed), or nullptr when finishing it failed.
const char* dcxFinish();

// The run-length form of one row as pcxWriteRow writes it: runs of at most 63 equal bytes, each as the
// pair 0xC0 | length, value.
void pcxEncodeRow(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out);
