// Texts read from files (resource strings, dialog item texts) that hold printf-style conversions, filled
// without ever handing the text to printf: a replaced or damaged resource file can make a text show
// something odd, never make the program read an argument that is not there.
//
// fillFormat walks the text once. "%%" is a percent sign. A conversion is "%", optional flags "-" and
// "0", an optional width and a letter. It is filled with the next value when its letter is the next
// letter of `expected` ('s' a text, 'd' a number, '*' either); any other conversion ("%n", a "%s" where
// a number is expected, one more than there are values) is shown as it stands. A width pads the value
// with blanks (zeros with "0" before a number; left-aligned with "-"), at most kFormatMaxWidth.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

inline constexpr int kFormatMaxWidth = 80;

std::string fillFormat(std::string_view text, std::string_view expected, std::initializer_list<std::string_view> values);
