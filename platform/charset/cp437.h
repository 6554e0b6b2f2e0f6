// The PC character set (code page 437) beside Unicode. Text inside the system is CP437; it is converted
// only where it leaves or enters the machine: the terminal, screenshots and dumps, the window's typed text,
// the font faces' character maps and the readable sources of the shipped data files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace charset {

// The character that CP437 byte `byte` shows on a PC screen; the control range 01h..1Fh and 7Fh give
// their display forms (smileys, arrows, the house sign), 00h a blank.
char32_t cp437ToUnicode(std::uint8_t byte);

// The CP437 byte that shows `character`: the printable characters first, then the display forms of the
// control range; nullopt when CP437 has no such character.
std::optional<std::uint8_t> unicodeToCp437(char32_t character);

void appendUtf8(std::string& out, char32_t character);

// Whole texts. utf8ToCp437 is false when the text is not UTF-8 or holds a character CP437 lacks.
std::string cp437ToUtf8(std::string_view text);
bool utf8ToCp437(std::string_view text, std::string& out);

}  // namespace charset
