// The register of printer-font text lines of the page being printed on a raster printer. The first pass
// over the page registers every line that the printer must print with its own fonts; the pass output
// cuts its passes at their rows and prints them when a pass begins at one.
//
// What the register keeps true:
//  1. No registered line lies above page row 0: a line registered higher is kept at row 0, where the
//     first band meets it, so the page can always end.
//  2. It grows as lines come: no line is dropped for want of room.
//  3. A line registered twice (same id, line and row) is kept once.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/memory/memory_manager.h"

inline constexpr int kNoTextBreak = 32767;

struct RegisteredLine {
  int id = 0;          // a text frame's id, or a page-information object's handle
  int line = 0;        // 1-based frame line; 1 for page information
  int row = 0;         // page row in dots
  Handle info = 0;     // the page-information object, 0 for frame lines
  bool printed = false;
};

// Prints one registered line at the head's row: 0 or a failure code.
using RegisteredLinePrinter = int (*)(const RegisteredLine& line);
void setRegisteredLinePrinter(RegisteredLinePrinter printer);

// id = line = row = -1 empties the register. Result 0.
int registerLine(int id, int line, int row, Handle info);
// Prints every registered line of `row` in register order and marks it printed; the first failure ends
// the loop.
int printRegisteredLines(int row);
// The smallest registered row in first..last, or kNoTextBreak.
int firstRegisteredRow(int first, int last);
// 1 when every registered line has been printed.
int allLinesPrinted();
const std::vector<RegisteredLine>& registeredLines();
