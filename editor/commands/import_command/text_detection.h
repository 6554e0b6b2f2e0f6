// The two tests Import Text makes of a file that is of no known word-processor format.
#pragma once

#include <cstdint>
#include <string_view>

// The bytes of a plain text: 32 to 128, tab, line feed and carriage return are counted, Ctrl-Z ends the
// file; any other byte (a UTF-8 sequence too) makes it no plain text, 0. 0 also when it cannot be opened.
std::uint32_t countPlainTextBytes(std::string_view path);
// 136 when "WS200" stands in the file, else 0. A byte that breaks the match restarts it without being
// tried as its first letter, so "WWS200" is not found.
int scanForWordStar2000(std::string_view path);
