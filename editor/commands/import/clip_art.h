// Clip art: a names file (.NAM or .PNM) of 16-byte picture names beside a data file that holds the
// pictures: 88 x 52 raw pictures in a .DAT or .POG file, or 352 x 208 run-coded pictures in a .PNG file
// (a format of its own, not the network graphics format of that extension). The data files store
// 1 = black.
//
// What the reader keeps true:
//  1. The bitmap starts black in the file's sense (white once inverted): whatever a short file or an
//     exhausted code count does not reach stays white.
//  2. Index entries and data offsets are checked against the data file; no run writes past the rows.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/memory/memory_manager.h"
#include "foundation/resources/resource_use.h"

inline constexpr ResourceUse kMessageNoClipArtData = stringResource(2901);
inline constexpr ResourceUse kClipArtListDialog = dialogResource(602);
inline constexpr ResourceUse kClipArtResources[] = {kMessageNoClipArtData, kClipArtListDialog};
inline constexpr int kClipArtNameSize = 16;
inline constexpr int kSmallClipWidth = 88, kSmallClipHeight = 52;
inline constexpr int kLargeClipWidth = 352, kLargeClipHeight = 208;
inline constexpr std::uint32_t kSmallClipBytes = 572;
// The names file is read whole; a longer one is not a names file.
inline constexpr std::uint32_t kMaxClipArtNames = 4096;

// The constants of the .PNG data: each count field is taken exclusive-or one of them, plus 1.
inline constexpr std::uint8_t kClipZeroRunKey = 0x2A;     // 7-bit count of a run of 0x00
inline constexpr std::uint8_t kClipLiteralKey = 0x15;     // 5-bit count of literal bytes
inline constexpr std::uint8_t kClipPatternRunKey = 0x0A;  // 5-bit count of a run of 0xFF, 0x55 or 0xAA

// Lists the names, lets the user pick one (list dialog 602) and reads it; 0 for Esc or no picture.
Handle loadClipArt(std::string_view path);

// Picture k (from 1) of the clip-art set of the names file `path`; 0 when there is none (message 2901
// when none of the data files exists, 2703 when the data file ends before the picture).
Handle readClipArtPicture(std::string_view path, int k);
