// Soft-font files for the tests, built byte by byte as the bitmap font format lays them out: the font
// header command ESC ) s 64 W with a 64-byte descriptor (big-endian numbers; 12 orientation, 18 height in
// quarter-dots, 23 style, 24 stroke weight, 25 typeface, 48-63 name), then per character ESC * c <code> E
// and ESC ( s <n> W with a 16-byte character descriptor (14 delta X in quarter-dots) and the rows.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace glyphtest {

struct SoftFontSpec {
  std::string name = "Tms Rmn";
  int height = 200;  // quarter-dots: 12 points
  int weight = 0;
  int style = 0;
  int typeface = 5;
  int orientation = 0;
  std::map<int, int> advances = {{'A', 40}, {'B', 44}};  // code to delta X in dots
};

inline void putBig(std::string& out, std::size_t at, int value) {
  out[at] = static_cast<char>(value >> 8 & 0xFF);
  out[at + 1] = static_cast<char>(value & 0xFF);
}

inline std::string fontDescriptorBytes(const SoftFontSpec& spec) {
  std::string d(64, '\0');
  putBig(d, 0, 64);
  d[3] = 2;  // symbol set type
  d[12] = static_cast<char>(spec.orientation);
  putBig(d, 18, spec.height);
  d[23] = static_cast<char>(spec.style);
  d[24] = static_cast<char>(spec.weight);
  d[25] = static_cast<char>(spec.typeface);
  std::string name = spec.name;
  name.resize(16, ' ');
  d.replace(48, 16, name);
  return d;
}

// One character: its code command, its data command and a 2-row bitmap 8 dots wide.
inline std::string characterBytes(int code, int advanceDots) {
  std::string c(16, '\0');
  c[0] = 4;
  c[2] = 14;
  c[3] = 1;
  putBig(c, 10, 8);
  putBig(c, 12, 2);
  putBig(c, 14, advanceDots * 4);
  c += "\xFF\x81";
  return "\033*c" + std::to_string(code) + "E\033(s" + std::to_string(c.size()) + "W" + c;
}

inline std::string softFont(const SoftFontSpec& spec) {
  std::string out = "\033)s64W" + fontDescriptorBytes(spec);
  for (const auto& [code, advance] : spec.advances) out += characterBytes(code, advance);
  return out;
}

}  // namespace glyphtest
