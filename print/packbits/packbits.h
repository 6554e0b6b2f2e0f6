// PackBits run-length encoding of one row (TIFF compression 32773, PCL raster compression mode 2).
//
// The encoder builds no buffer: each output byte goes to a sink callback, so the same call measures a
// row (a null sink) or sends it. Measuring and sending the same row give the same bytes.
//
// Output runs:
//   repeat run of n equal bytes (1..128): count byte 1 - n, then the value (0x00 0x41 for a single 0x41);
//   literal run of n bytes (1..128):      count byte n - 1, then the n bytes.
// The count byte 0x80 is never written, and a literal run never keeps a pair of equal bytes.
#pragma once

#include <cstdint>

// Takes one output byte in the low 8 bits (a repeat count byte arrives sign-extended: 0xFFFF for 0xFF)
// and returns 0 to go on, anything else to stop the encoding.
using PackBitsSink = std::uint16_t (*)(std::uint16_t value);

// The default sink: accepts every byte.
std::uint16_t discardByte(std::uint16_t value);

// Encodes `length` bytes of `row` (nothing when length <= 0) through `sink` (null: discardByte).
// `outLength` is set to 0 and counts every byte the sink accepts. Returns 0, or the sink's first
// non-zero code, at which the encoding stops.
std::uint16_t packBitsRow(const std::uint8_t* row, std::int16_t length, std::uint16_t& outLength,
                          PackBitsSink sink);
