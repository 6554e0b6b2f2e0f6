// The pieces of PostScript text the back end writes: strings, fill patterns, picture data in
// hexadecimal lines and the date text of crop-mark labels. Each appends to a std::string, so that a
// command line is built whole and handed to the byte sink in one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

// A text as the body of a PostScript string: "(", ")" and "\" get a "\" in front; every other byte,
// controls and bytes above 7Fh among them, is kept as it is (the prolog's fonts are in the PC
// character set).
void appendPsStringBody(std::string& out, std::string_view text);
constexpr bool psStringEscapes(char c) { return c == '(' || c == ')' || c == '\\'; }

// A fill pattern of 8 rows as "<" 16 uppercase hexadecimal digits ">", each row inverted first (in the
// document a set bit is white; in the stream a set bit is ink).
void appendPsPattern(std::string& out, const std::uint8_t* pattern);

// Picture data as uppercase hexadecimal digits, a CR LF after every 40 bytes counted over the whole
// picture: `column` carries the count of bytes on the current line from call to call.
void appendHexData(std::string& out, std::span<const std::uint8_t> data, int& column);
inline constexpr int kHexBytesPerLine = 40;

// The current local date and time as 24 characters "Www Mmm dd hh:mm:ss yyyy", without a newline.
std::string dateText(std::time_t when);
// The clock of the date text; the system clock unless a test sets another (null puts it back).
using PsClock = std::time_t (*)();
void setPsClock(PsClock clock);
std::time_t psNow();
