// The PC character set (code page 437) beside Unicode, for the text forms of the shipped data files:
// sources are written in UTF-8 and compiled to CP437 bytes; dumps print CP437 back as UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace textsource {

// The character that CP437 byte `byte` shows. Bytes 20h..7Eh are ASCII; the control range and 7Fh have
// no text form here and give nullopt.
std::optional<char32_t> unicodeOfCp437(std::uint8_t byte);

// The CP437 byte of a Unicode character, or nullopt when CP437 has no such character.
std::optional<std::uint8_t> cp437OfUnicode(char32_t character);

// Appends `character` to `out` in UTF-8.
void appendUtf8(std::string& out, char32_t character);

}  // namespace textsource
