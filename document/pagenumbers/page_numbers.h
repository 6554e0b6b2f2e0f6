// Page numbers in six styles, and the texts of page-number and header/footer objects with their fields:
// "#" and "&P" the page number, "&D" the date, "&T" the time, "&N" the page count. Every text is written
// with a bound: nothing runs past the buffer it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "foundation/memory/memory_manager.h"

inline constexpr std::size_t kNumberTextSize = 64;  // enough for any style of any 16-bit number
inline constexpr std::size_t kPageNumberTextSize = 81;
inline constexpr std::size_t kHeaderTextSize = 128;

// The forms of a page number; any other style writes "".
void formatPageNumber(char* buffer, int style, int n);  // buffer of kNumberTextSize
void formatRoman(char* buffer, bool upper, int n);
void formatLetters(char* buffer, bool upper, int n);
void formatWords(char* buffer, bool capital, int n);

// The text of a page-number object for number n: prefix, a blank, n in the document's style, a blank,
// suffix; at most 80 characters, in a static buffer.
const char* pageNumberText(int n);
// Selects the page-number font, returns pageNumberText(n) and sets box (left, top, right, bottom in
// twips) to 0, 0, the text's width, the font's line height.
const char* measurePageNumber(std::int16_t* box, int n);
int getPageNumberWidth();

// A header/footer object (type 17) is a 38-byte record: after the common object fields, 1 for a header
// (0 a footer) and the entry's position (0 left, 1 centre, 2 right).
inline constexpr std::size_t kHeaderObjectIsHeader = 36;
inline constexpr std::size_t kHeaderObjectPosition = 37;
inline constexpr std::size_t kHeaderObjectSize = 38;

// The 64-byte header/footer entry of a type-17 object: in the locked header, or a copy in a static
// buffer when the header cannot be locked in place. Null when the object is not a header or footer.
std::uint8_t* getHeaderFooterText(Handle object);
// One field ('#', or the letter after '&', upper case) into out (at least 32 bytes).
void expandField(char* out, char field);
// The text with every field expanded, at most 127 characters, in a static buffer.
const char* expandHeaderText(const char* text);
// An entry of point size 0 gets the default font (font, size and flags) written into it.
void giveEntryDefaultFont(std::uint8_t* entry);
// Measures a header/footer object's text as measurePageNumber does; an entry of size 0 first gets the
// default font written into it. Returns the expanded text.
const char* measureHeaderFooter(std::int16_t* box, Handle object);

// The clock for &D and &T; the system clock unless a test sets another (null puts it back).
using ClockFunction = std::time_t (*)();
void setFieldClock(ClockFunction clock);
