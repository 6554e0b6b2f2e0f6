// imgcomp SOURCE OUTPUT: a one-plane GEM IMG picture from a text picture, one row a line, "X" ink and
// "." paper ("#" starts a comment line). Every row is stored as one literal bit string.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/dos/user_files.h"

namespace {

void putWord(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: imgcomp SOURCE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (!rows.empty() && line.size() != rows[0].size()) {
      std::cerr << "imgcomp: " << argv[1] << ": row " << rows.size() + 1 << " is not " << rows[0].size() << " wide\n";
      return 1;
    }
    rows.push_back(line);
  }
  if (rows.empty() || rows[0].size() > 2040) {
    std::cerr << "imgcomp: " << argv[1] << ": no picture, or wider than 2040 pixels\n";
    return 1;
  }
  const int width = static_cast<int>(rows[0].size()), rowBytes = (width + 7) / 8;
  std::vector<std::uint8_t> out;
  for (int word : {1, 8, 1, 2, 85, 85, width, static_cast<int>(rows.size())}) putWord(out, word);
  for (const std::string& row : rows) {
    for (int start = 0; start < rowBytes; start += 255) {
      const int count = rowBytes - start < 255 ? rowBytes - start : 255;
      out.push_back(0x80);
      out.push_back(static_cast<std::uint8_t>(count));
      for (int b = start; b < start + count; ++b) {
        std::uint8_t bits = 0;
        for (int i = 0; i < 8; ++i)
          if (8 * b + i < width && row[static_cast<std::size_t>(8 * b + i)] == 'X') bits |= static_cast<std::uint8_t>(0x80 >> i);
        out.push_back(bits);
      }
    }
  }
  std::string error;
  if (!dos::writeHostFileWhole(argv[2], out, error)) {
    std::cerr << "imgcomp: " << error << "\n";
    return 1;
  }
  return 0;
}
