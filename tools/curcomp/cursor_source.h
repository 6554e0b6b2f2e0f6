// The readable form of a cursor file, and its compilation to the 1088-byte file the programs load.
//
// A source holds 17 shapes in order, each a header line "shape N" (a name may follow) and 16 rows of 16
// characters, one per pixel, leftmost pixel first:
//   .  the screen shows through     (screen mask 1, cursor mask 0)
//   X  black                        (screen mask 0, cursor mask 0)
//   o  white                        (screen mask 0, cursor mask 1)
//   ~  the screen inverted          (screen mask 1, cursor mask 1)
// Lines starting with '#' and blank lines are comments. In the file each shape is 16 little-endian words
// of screen mask, then 16 of cursor mask; bit 15 of a word is the leftmost pixel.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace curcomp {

inline constexpr int kShapes = 17;
inline constexpr int kShapeBytes = 64;
inline constexpr std::size_t kFileBytes = kShapes * kShapeBytes;

// Compiles a source. False with "line N: message" in `error`.
bool compileCursors(std::string_view source, std::vector<std::uint8_t>& file, std::string& error);

// The source form of a cursor file (no names, no comments besides the legend). False with a message
// when the file is not exactly 1088 bytes.
bool dumpCursors(std::span<const std::uint8_t> file, std::string& source, std::string& error);

}  // namespace curcomp
