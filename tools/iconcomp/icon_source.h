// The readable sources of the icon files (QV.ICO, QV.ICC) and pattern files (QV.PAT):
//
//   icon N "name"            then 32 rows of 32 characters, X ink and . paper; icons numbered 1, 2, ...
//   pattern N "name" B0 .. B7 eight row bytes, a set bit paper; patterns numbered 0 .. 31
//
// An icon file is a 16-bit count, then the icons in order: 128 bytes each (32 rows of 4 bytes, 1 = paper)
// for the mono file, 512 each (32 rows of four planes of 4 bytes, paper colour 15, ink 0) for the colour
// file. A pattern file is exactly 256 bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace iconcomp {

enum class Output { MonoIcons, ColourIcons, Patterns };

// The file of `kind` from `source`; false with a message naming the line.
bool compile(std::string_view source, Output kind, std::vector<std::uint8_t>& file, std::string& error);
// The icons of a mono icon file as source; false when the file is not one.
bool dumpIcons(std::span<const std::uint8_t> file, std::string& source, std::string& error);

}  // namespace iconcomp
