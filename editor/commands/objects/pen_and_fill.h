// The toolbox's Line Style and Fill Pattern tools. Line Style chooses one of four line widths and black
// solid, colour 7 solid or black dotted lines; Fill Pattern one of the 32 patterns of the pattern table
// and whether objects are filled, and can load another *.PAT file of the program folder into the table.
// A choice applies to the one selected object (Fill Pattern: a box, rounded box or ellipse), or, with no
// selection, becomes the pen and fill of the next new object and of a creation already pending.
#pragma once

#include <cstdint>
#include <span>

int runLineStyleDialog();
int runFillPatternDialog();

// Reads up to 256 bytes of `dosPath` over the pattern table: a short file replaces only the patterns it
// holds. False, with the table unchanged, when the file cannot be read.
bool loadPatternFile(const char* dosPath);

// The index 0..31 of the first table pattern equal to `rows` (8 bytes), or -1.
int findTablePattern(std::span<const std::uint8_t, 8> rows);
