// Cursor sources to cursor files and back.
#include "tools/curcomp/cursor_source.h"

#include <cstdio>

namespace curcomp {
namespace {

constexpr int kRows = 16;
constexpr std::string_view kLegend =
    "# . screen shows through   X black   o white   ~ screen inverted\n";

// The character of one pixel, from its screen-mask and cursor-mask bits.
char pixelChar(bool screen, bool cursor) {
  if (screen) return cursor ? '~' : '.';
  return cursor ? 'o' : 'X';
}

bool pixelBits(char c, bool& screen, bool& cursor) {
  switch (c) {
    case '.': screen = true, cursor = false; return true;
    case 'X': screen = false, cursor = false; return true;
    case 'o': screen = false, cursor = true; return true;
    case '~': screen = true, cursor = true; return true;
    default: return false;
  }
}

void putWord(std::vector<std::uint8_t>& file, std::size_t offset, std::uint16_t word) {
  file[offset] = static_cast<std::uint8_t>(word);
  file[offset + 1] = static_cast<std::uint8_t>(word >> 8);
}

std::uint16_t wordAt(std::span<const std::uint8_t> file, std::size_t offset) {
  return static_cast<std::uint16_t>(file[offset] | file[offset + 1] << 8);
}

bool fail(std::string& error, int line, const std::string& message) {
  error = "line " + std::to_string(line) + ": " + message;
  return false;
}

bool isComment(std::string_view line) {
  return line.empty() || line[0] == '#' || line.find_first_not_of(" \t\r") == std::string_view::npos;
}

}  // namespace

bool compileCursors(std::string_view source, std::vector<std::uint8_t>& file, std::string& error) {
  file.assign(kFileBytes, 0);
  int shape = -1;  // the shape being read
  int row = kRows;  // rows of it read so far
  int lineNumber = 0;
  while (!source.empty()) {
    const std::size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    source = end == std::string_view::npos ? std::string_view{} : source.substr(end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (isComment(line)) continue;
    if (line.starts_with("shape")) {
      if (row != kRows) return fail(error, lineNumber, "shape " + std::to_string(shape) + " has only " +
                                                           std::to_string(row) + " rows, not 16");
      int number = -1;
      if (std::sscanf(std::string(line).c_str(), "shape %d", &number) != 1 || number != shape + 1) {
        return fail(error, lineNumber, "expected \"shape " + std::to_string(shape + 1) + "\"");
      }
      if (number >= kShapes) return fail(error, lineNumber, "a cursor file has 17 shapes, 0 to 16");
      shape = number;
      row = 0;
      continue;
    }
    if (shape < 0 || row == kRows) return fail(error, lineNumber, "a picture row outside a shape");
    if (line.size() != 16) return fail(error, lineNumber, "a row has 16 pixels, not " + std::to_string(line.size()));
    std::uint16_t screenMask = 0, cursorMask = 0;
    for (int column = 0; column < 16; ++column) {
      bool screen = false, cursor = false;
      if (!pixelBits(line[column], screen, cursor)) {
        return fail(error, lineNumber, std::string("unknown pixel '") + line[column] + "' (use . X o ~)");
      }
      const std::uint16_t bit = static_cast<std::uint16_t>(0x8000u >> column);
      if (screen) screenMask |= bit;
      if (cursor) cursorMask |= bit;
    }
    putWord(file, shape * kShapeBytes + row * 2, screenMask);
    putWord(file, shape * kShapeBytes + 32 + row * 2, cursorMask);
    ++row;
  }
  if (shape != kShapes - 1 || row != kRows) {
    return fail(error, lineNumber, "the source ends before shape 16 is complete (17 shapes of 16 rows)");
  }
  return true;
}

bool dumpCursors(std::span<const std::uint8_t> file, std::string& source, std::string& error) {
  if (file.size() != kFileBytes) {
    error = "not a cursor file: " + std::to_string(file.size()) + " bytes, a cursor file is 17 shapes of " +
            "64 bytes (1088 bytes)";
    return false;
  }
  source = kLegend;
  for (int shape = 0; shape < kShapes; ++shape) {
    source += "shape " + std::to_string(shape) + "\n";
    for (int row = 0; row < kRows; ++row) {
      const std::uint16_t screenMask = wordAt(file, shape * kShapeBytes + row * 2);
      const std::uint16_t cursorMask = wordAt(file, shape * kShapeBytes + 32 + row * 2);
      for (int column = 0; column < 16; ++column) {
        const std::uint16_t bit = static_cast<std::uint16_t>(0x8000u >> column);
        source += pixelChar(screenMask & bit, cursorMask & bit);
      }
      source += '\n';
    }
  }
  return true;
}

}  // namespace curcomp
