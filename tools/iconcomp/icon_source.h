// The readable forms of the icon files (IK.ICO, IK.ICC) and of the fill-pattern file (IK.PAT), and their
// compilation.
//
// An icon source holds icons numbered from 1 in order, each a header line "icon N" (a name may follow)
// and 32 rows of 32 pixel characters, leftmost pixel first:
//   .  white (15)   X  black (0)   b  blue (1)   g  green (2)   c  cyan (3)   r  red (4)   m  magenta (5)
//   n  brown (6)   w  light grey (7)   d  dark grey (8)   B  light blue (9)   G  light green (10)
//   C  light cyan (11)   R  light red (12)   M  light magenta (13)   y  yellow (14)
// A pattern source holds 32 patterns, each "pattern N" and 8 rows of 8 characters: "." paper (bit 1), "X"
// ink (bit 0). Lines starting with '#' and blank lines are comments.
//
// Files: an icon file is a 16-bit icon count, then the icons; a mono icon (IK.ICO) is 32 rows of 4 bytes,
// leftmost pixel in the high bit, 1 white, black where the colour is dark (0, 1, 2, 4, 5, 6, 8); a colour
// icon (IK.ICC) is 32 rows of four 4-byte planes, plane p holding bit p of each pixel's colour. A
// pattern file is the 32 patterns of 8 bytes, 256 bytes in all.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/icons/icon_format.h"

namespace iconcomp {

enum class IconKind { Mono, Colour };

// Throw textsource::SourceError on a fault in the source.
std::vector<std::uint8_t> compileIcons(std::string_view source, IconKind kind);
std::vector<std::uint8_t> compilePatterns(std::string_view source);
// The source form of a file; throw textsource::SourceError (line 0) when the file is not of its kind.
std::string dumpIcons(std::span<const std::uint8_t> file, IconKind kind);
std::string dumpPatterns(std::span<const std::uint8_t> file);

}  // namespace iconcomp
