#include "print/backends/raster/text_lines.h"

#include <algorithm>

namespace {

std::vector<RegisteredLine> lines;
RegisteredLinePrinter linePrinter = nullptr;

}  // namespace

void setRegisteredLinePrinter(RegisteredLinePrinter printer) { linePrinter = printer; }

int registerLine(int id, int line, int row, Handle info) {
  if (id == -1 && line == -1 && row == -1) {
    lines.clear();
    return 0;
  }
  row = std::max(row, 0);
  for (auto it = lines.rbegin(); it != lines.rend() && it->id == id && it->line == line; ++it)
    if (it->row == row) return 0;
  lines.push_back({id, line, row, info, false});
  return 0;
}

int printRegisteredLines(int row) {
  // A printer may register further lines; index rather than iterate.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].row != row) continue;
    lines[i].printed = true;
    if (linePrinter == nullptr) continue;
    const RegisteredLine line = lines[i];
    if (const int rc = linePrinter(line); rc != 0) return rc;
  }
  return 0;
}

int firstRegisteredRow(int first, int last) {
  int found = kNoTextBreak;
  for (const RegisteredLine& line : lines)
    if (line.row >= first && line.row <= last) found = std::min(found, line.row);
  return found;
}

int allLinesPrinted() {
  return std::all_of(lines.begin(), lines.end(), [](const RegisteredLine& line) { return line.printed; }) ? 1 : 0;
}

const std::vector<RegisteredLine>& registeredLines() { return lines; }
