// The typeface list compiler: the text form of IF.LST and its binary form, both ways.
//
// Text form (line syntax of tools/textsource/source_text.h), one typeface a line, in list order (the
// first is the substitute for unknown typefaces):
//
//   typeface "Name" 2500 italic=2501 bold=2502 bolditalic=2503
//
// Numbers are typeface numbers 1..65535; the file stores 90000 + the number. A style key left out
// means the typeface has no such face (stored 0). Names hold 1..31 characters; regular typefaces are
// listed once.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The file image of a source text. Throws textsource::SourceError.
std::vector<std::uint8_t> compileTypefaceList(std::string_view text);

// A typeface list as source text that compiles back to the same entries. Throws
// textsource::SourceError (line 0) when an id is not 90000 + a typeface number.
std::string dumpTypefaceList(std::span<const std::uint8_t> file);
