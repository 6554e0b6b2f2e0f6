// strokefont FONTDIR OUTPUT.cpp: builds the converter's three stroked fonts from the Hershey font data
// (.jhf files) and writes them as byte arrays of a C++ source.
//
// Each font is written in the stroked-font layout the converter reads: "PK" at 0, the header at 128
// (count, first character, top of capitals, baseline, descender), the stroke offsets at 144, the widths,
// then the stroke words. Codes 32..127 come from the Hershey Roman (or script) glyphs; the upper half
// (code page 437) is composed: accented letters from a base glyph and accents of our own, Greek letters
// from the Hershey Greek sets, line-drawing characters and a few signs drawn here.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/user_files.h"

namespace {

// A glyph in Hershey coordinates: x about 0, y downwards, capitals from -12 to the baseline at 9.
struct Glyph {
  int left = -8, right = 8;
  std::vector<std::vector<std::array<double, 2>>> strokes;
};

using Font = std::vector<Glyph>;  // index = code - 32

std::optional<Font> readJhf(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  Font font;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 10) continue;
    const int pairs = std::stoi(line.substr(5, 3));
    const std::string data = line.substr(8);
    if (static_cast<int>(data.size()) < 2 * pairs) return std::nullopt;
    Glyph g;
    g.left = data[0] - 'R';
    g.right = data[1] - 'R';
    std::vector<std::array<double, 2>> stroke;
    for (int i = 1; i < pairs; ++i) {
      const char cx = data[2 * i], cy = data[2 * i + 1];
      if (cx == ' ' && cy == 'R') {
        if (!stroke.empty()) g.strokes.push_back(stroke);
        stroke.clear();
        continue;
      }
      stroke.push_back({double(cx - 'R'), double(cy - 'R')});
    }
    if (!stroke.empty()) g.strokes.push_back(stroke);
    font.push_back(g);
  }
  if (font.size() != 96) return std::nullopt;
  return font;
}

Glyph transformed(const Glyph& g, double scale, double dx, double dy) {
  Glyph out;
  out.left = static_cast<int>(std::lround(g.left * scale + dx));
  out.right = static_cast<int>(std::lround(g.right * scale + dx));
  for (const auto& s : g.strokes) {
    auto& t = out.strokes.emplace_back();
    for (const auto& p : s) t.push_back({p[0] * scale + dx, p[1] * scale + dy});
  }
  return out;
}

void add(Glyph& g, const Glyph& part) {
  g.strokes.insert(g.strokes.end(), part.strokes.begin(), part.strokes.end());
}

void line(Glyph& g, std::initializer_list<std::array<double, 2>> points) { g.strokes.emplace_back(points); }

// Two glyphs side by side, the second starting where the first ends.
Glyph joined(const Glyph& a, const Glyph& b) {
  const double shiftA = -(a.right - a.left + b.right - b.left) / 2.0 - a.left;
  const Glyph pa = transformed(a, 1, shiftA, 0);
  const Glyph pb = transformed(b, 1, shiftA + a.right - b.left, 0);
  Glyph g;
  g.left = pa.left;
  g.right = pb.right;
  add(g, pa);
  add(g, pb);
  return g;
}

// Accents above a letter whose top is at `top` (-5 lower case, -12 capitals).
enum class Accent { Acute, Grave, Circumflex, Diaeresis, Ring, Tilde, Cedilla };

Glyph accented(const Glyph& base, Accent accent, bool capital) {
  Glyph g = base;
  const double a = capital ? -14 : -7;  // the accent's lowest point
  switch (accent) {
    case Accent::Acute: line(g, {{-1, a}, {2, a - 3}}); break;
    case Accent::Grave: line(g, {{-2, a - 3}, {1, a}}); break;
    case Accent::Circumflex: line(g, {{-3, a}, {0, a - 3}, {3, a}}); break;
    case Accent::Diaeresis:
      line(g, {{-3, a - 1}, {-3, a}});
      line(g, {{3, a - 1}, {3, a}});
      break;
    case Accent::Ring: line(g, {{-1, a - 3}, {1, a - 3}, {2, a - 2}, {2, a - 1}, {1, a}, {-1, a}, {-2, a - 1}, {-2, a - 2}, {-1, a - 3}}); break;
    case Accent::Tilde: line(g, {{-4, a - 1}, {-3, a - 2}, {-1, a - 2}, {1, a - 1}, {3, a - 1}, {4, a - 2}}); break;
    case Accent::Cedilla: line(g, {{0, 9}, {0, 11}, {2, 12}, {0, 14}, {-2, 14}}); break;
  }
  return g;
}

// A glyph without its parts above the x-height: the dotless i for accents.
Glyph dotless(const Glyph& g) {
  Glyph out = g;
  out.strokes.clear();
  for (const auto& s : g.strokes) {
    const bool above = std::all_of(s.begin(), s.end(), [](const auto& p) { return p[1] < -6; });
    if (!above) out.strokes.push_back(s);
  }
  return out;
}

Glyph empty(int width) {
  Glyph g;
  g.left = -width / 2;
  g.right = width - width / 2;
  return g;
}

// Line drawing: from the centre to the edges of a cell, single (1) or double (2).
Glyph boxGlyph(int up, int down, int left, int right) {
  Glyph g;
  g.left = -8;
  g.right = 8;
  constexpr double kTop = -16, kBottom = 16, kLeft = -8, kRight = 8, kGap = 2;
  auto vertical = [&](int kind, double from, double to) {
    if (kind == 1) line(g, {{0, from}, {0, to}});
    if (kind == 2) {
      line(g, {{-kGap, from}, {-kGap, to}});
      line(g, {{kGap, from}, {kGap, to}});
    }
  };
  auto horizontal = [&](int kind, double from, double to) {
    if (kind == 1) line(g, {{from, 0}, {to, 0}});
    if (kind == 2) {
      line(g, {{from, -kGap}, {to, -kGap}});
      line(g, {{from, kGap}, {to, kGap}});
    }
  };
  vertical(up, kTop, 0);
  vertical(down, 0, kBottom);
  horizontal(left, kLeft, 0);
  horizontal(right, 0, kRight);
  return g;
}

Glyph blockGlyph(double x1, double y1, double x2, double y2) {
  Glyph g;
  g.left = -8;
  g.right = 8;
  for (double y = y1; y <= y2; y += 2) line(g, {{x1, y}, {x2, y}});
  return g;
}

constexpr std::array<std::array<int, 4>, 40> kBoxes = {{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0}, {2, 2, 0, 0},
    {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1},
    {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1},
    {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
}};

// The glyph of code page 437 code `code` (128..255).
Glyph upperGlyph(int code, const Font& latin, const Font& greek) {
  auto at = [&](char c) { return latin[static_cast<std::size_t>(c - 32)]; };
  auto gr = [&](char c) { return greek[static_cast<std::size_t>(c - 32)]; };
  auto small = [&](const Glyph& g, double dy) { return transformed(g, 0.6, 0, dy); };
  const Glyph i = dotless(at('i'));
  switch (code) {
    case 0x80: return accented(at('C'), Accent::Cedilla, true);
    case 0x81: return accented(at('u'), Accent::Diaeresis, false);
    case 0x82: return accented(at('e'), Accent::Acute, false);
    case 0x83: return accented(at('a'), Accent::Circumflex, false);
    case 0x84: return accented(at('a'), Accent::Diaeresis, false);
    case 0x85: return accented(at('a'), Accent::Grave, false);
    case 0x86: return accented(at('a'), Accent::Ring, false);
    case 0x87: return accented(at('c'), Accent::Cedilla, false);
    case 0x88: return accented(at('e'), Accent::Circumflex, false);
    case 0x89: return accented(at('e'), Accent::Diaeresis, false);
    case 0x8A: return accented(at('e'), Accent::Grave, false);
    case 0x8B: return accented(i, Accent::Diaeresis, false);
    case 0x8C: return accented(i, Accent::Circumflex, false);
    case 0x8D: return accented(i, Accent::Grave, false);
    case 0x8E: return accented(at('A'), Accent::Diaeresis, true);
    case 0x8F: return accented(at('A'), Accent::Ring, true);
    case 0x90: return accented(at('E'), Accent::Acute, true);
    case 0x91: return joined(at('a'), at('e'));
    case 0x92: return joined(at('A'), at('E'));
    case 0x93: return accented(at('o'), Accent::Circumflex, false);
    case 0x94: return accented(at('o'), Accent::Diaeresis, false);
    case 0x95: return accented(at('o'), Accent::Grave, false);
    case 0x96: return accented(at('u'), Accent::Circumflex, false);
    case 0x97: return accented(at('u'), Accent::Grave, false);
    case 0x98: return accented(at('y'), Accent::Diaeresis, false);
    case 0x99: return accented(at('O'), Accent::Diaeresis, true);
    case 0x9A: return accented(at('U'), Accent::Diaeresis, true);
    case 0x9B: { Glyph g = at('c'); line(g, {{0, -8}, {0, 12}}); return g; }
    case 0x9C: { Glyph g = at('L'); line(g, {{-6, -2}, {2, -2}}); return g; }
    case 0x9D: { Glyph g = at('Y'); line(g, {{-5, 0}, {5, 0}}); line(g, {{-5, 4}, {5, 4}}); return g; }
    case 0x9E: return joined(at('P'), at('t'));
    case 0x9F: return at('f');
    case 0xA0: return accented(at('a'), Accent::Acute, false);
    case 0xA1: return accented(i, Accent::Acute, false);
    case 0xA2: return accented(at('o'), Accent::Acute, false);
    case 0xA3: return accented(at('u'), Accent::Acute, false);
    case 0xA4: return accented(at('n'), Accent::Tilde, false);
    case 0xA5: return accented(at('N'), Accent::Tilde, true);
    case 0xA6: { Glyph g = small(at('a'), -6); line(g, {{-4, 5}, {4, 5}}); return g; }
    case 0xA7: { Glyph g = small(at('o'), -6); line(g, {{-4, 5}, {4, 5}}); return g; }
    case 0xA8: return transformed(at('?'), -1, 0, -3);
    case 0xA9: { Glyph g = empty(16); line(g, {{-6, 2}, {-6, -2}, {6, -2}}); return g; }
    case 0xAA: { Glyph g = empty(16); line(g, {{-6, -2}, {6, -2}, {6, 2}}); return g; }
    case 0xAB: case 0xAC: {
      Glyph g = empty(20);
      add(g, transformed(at('1'), 0.5, -5, -6));
      add(g, transformed(at(code == 0xAB ? '2' : '4'), 0.5, 5, 4));
      line(g, {{6, -12}, {-6, 9}});
      return g;
    }
    case 0xAD: return transformed(at('!'), -1, 0, -3);
    case 0xAE: return joined(small(at('<'), 0), small(at('<'), 0));
    case 0xAF: return joined(small(at('>'), 0), small(at('>'), 0));
    case 0xB0: { Glyph g = at('O'); line(g, {{8, -14}, {-8, 11}}); return g; }
    case 0xB1: case 0xB2: {
      Glyph g = empty(24);
      line(g, {{10, -2}, {9, -7}, {6, -10}, {2, -12}, {-2, -12}, {-6, -10}, {-9, -7}, {-10, -2}, {-10, 1}, {-9, 5}, {-6, 8},
               {-2, 10}, {2, 10}, {6, 8}, {9, 5}, {10, 1}, {10, -2}});
      add(g, small(at(code == 0xB1 ? 'c' : 'R'), code == 0xB1 ? -1 : -4));
      return g;
    }
    case 0xDB: return blockGlyph(-8, -16, 8, 16);
    case 0xDC: return blockGlyph(-8, 0, 8, 16);
    case 0xDD: return blockGlyph(-8, -16, 0, 16);
    case 0xDE: return blockGlyph(0, -16, 8, 16);
    case 0xDF: return blockGlyph(-8, -16, 8, 0);
    case 0xE0: return gr('a');
    case 0xE1: return gr('b');
    case 0xE2: return gr('C');
    case 0xE3: return gr('p');
    case 0xE4: return gr('R');
    case 0xE5: return gr('r');
    case 0xE6: return gr('l');
    case 0xE7: return gr('s');
    case 0xE8: return gr('U');
    case 0xE9: return gr('H');
    case 0xEA: return gr('X');
    case 0xEB: return gr('d');
    case 0xEC: { Glyph g = empty(22); line(g, {{0, 2}, {-3, -1}, {-6, -2}, {-8, 0}, {-8, 4}, {-6, 6}, {-3, 5}, {0, 2}, {3, -1}, {6, -2}, {8, 0}, {8, 4}, {6, 6}, {3, 5}, {0, 2}}); return g; }
    case 0xED: { Glyph g = at('o'); line(g, {{6, -7}, {-6, 10}}); return g; }
    case 0xEE: return gr('e');
    case 0xEF: { Glyph g = empty(18); line(g, {{-6, 9}, {-6, -2}, {-4, -5}, {0, -6}, {4, -5}, {6, -2}, {6, 9}}); return g; }
    case 0xF0: { Glyph g = empty(20); line(g, {{-7, -3}, {7, -3}}); line(g, {{-7, 1}, {7, 1}}); line(g, {{-7, 5}, {7, 5}}); return g; }
    case 0xF1: { Glyph g = empty(20); line(g, {{0, -7}, {0, 3}}); line(g, {{-7, -2}, {7, -2}}); line(g, {{-7, 7}, {7, 7}}); return g; }
    case 0xF2: { Glyph g = empty(20); line(g, {{-6, -8}, {6, -3}, {-6, 2}}); line(g, {{-6, 7}, {6, 7}}); return g; }
    case 0xF3: { Glyph g = empty(20); line(g, {{6, -8}, {-6, -3}, {6, 2}}); line(g, {{-6, 7}, {6, 7}}); return g; }
    case 0xF4: { Glyph g = empty(12); line(g, {{0, 16}, {0, -12}, {2, -15}, {4, -15}}); return g; }
    case 0xF5: { Glyph g = empty(12); line(g, {{0, -16}, {0, 12}, {-2, 15}, {-4, 15}}); return g; }
    case 0xF6: { Glyph g = empty(20); line(g, {{-7, 1}, {7, 1}}); line(g, {{0, -5}, {0, -4}}); line(g, {{0, 6}, {0, 7}}); return g; }
    case 0xF7: { Glyph g = empty(20); line(g, {{-7, -1}, {-4, -3}, {-1, -2}, {2, -1}, {5, -2}, {7, -3}}); line(g, {{-7, 4}, {-4, 2}, {-1, 3}, {2, 4}, {5, 3}, {7, 2}}); return g; }
    case 0xF8: { Glyph g = empty(12); line(g, {{-1, -12}, {1, -12}, {3, -10}, {3, -8}, {1, -6}, {-1, -6}, {-3, -8}, {-3, -10}, {-1, -12}}); return g; }
    case 0xF9: { Glyph g = empty(10); line(g, {{0, 0}, {0, 1}}); return g; }
    case 0xFA: { Glyph g = empty(8); line(g, {{0, 0}, {0, 0}}); return g; }
    case 0xFB: { Glyph g = empty(20); line(g, {{-7, 0}, {-4, -1}, {0, 9}, {5, -14}, {8, -14}}); return g; }
    case 0xFC: return small(at('n'), -8);
    case 0xFD: return small(at('2'), -8);
    case 0xFE: return blockGlyph(-5, -5, 5, 5);
    case 0xFF: return empty(16);
    default: break;
  }
  if (code >= 0xB3 && code <= 0xDA) {
    const auto& b = kBoxes[static_cast<std::size_t>(code - 0xB3)];
    return boxGlyph(b[0], b[1], b[2], b[3]);
  }
  return empty(16);
}

struct Metrics {
  int top;        // top of capitals in font units
  int descender;  // bottom of descenders
};

// The stroked-font bytes of a font: `count` characters from 32.
std::vector<std::uint8_t> buildFont(const Font& latin, const Font& greek, int count, Metrics metrics) {
  const double scale = metrics.top / 21.0;  // Hershey capitals are 21 units high
  auto unit = [](double v) { return static_cast<int>(std::clamp<long>(std::lround(v), -63, 63)); };
  std::vector<std::uint16_t> strokes;
  std::vector<std::uint16_t> offsets;
  std::vector<std::uint8_t> widths;
  for (int code = 32; code < 32 + count; ++code) {
    const Glyph g = code < 128 ? latin[static_cast<std::size_t>(code - 32)] : upperGlyph(code, latin, greek);
    offsets.push_back(static_cast<std::uint16_t>(strokes.size() * 2));
    widths.push_back(static_cast<std::uint8_t>(std::clamp<long>(std::lround((g.right - g.left) * scale), 0, 127)));
    auto word = [&](std::uint16_t op, double hx, double hy) {
      const int x = unit((hx - g.left) * scale);
      const int y = unit((9 - hy) * scale);
      strokes.push_back(static_cast<std::uint16_t>(op | (x & 0x7F) | ((y & 0x7F) << 8)));
    };
    for (const auto& s : g.strokes) {
      word(0x0080, s[0][0], s[0][1]);
      for (std::size_t k = 1; k < s.size(); ++k) word(0x8080, s[k][0], s[k][1]);
      if (s.size() == 1) word(0x8080, s[0][0], s[0][1]);
    }
    strokes.push_back(0);
  }
  std::vector<std::uint8_t> bytes(128, 0);
  bytes[0] = 'P';
  bytes[1] = 'K';
  const std::string description = "Stroked font from the Hershey font data\r\n\x1A";
  std::copy(description.begin(), description.end(), bytes.begin() + 4);
  std::vector<std::uint8_t> header(16, 0);
  header[0] = '+';
  header[1] = static_cast<std::uint8_t>(count);
  header[2] = static_cast<std::uint8_t>(count >> 8);
  header[4] = 32;
  const int strokeStart = 16 + 3 * count;
  header[5] = static_cast<std::uint8_t>(strokeStart);
  header[6] = static_cast<std::uint8_t>(strokeStart >> 8);
  header[8] = static_cast<std::uint8_t>(metrics.top);
  header[9] = 0;
  header[10] = static_cast<std::uint8_t>(static_cast<std::int8_t>(metrics.descender));
  bytes.insert(bytes.end(), header.begin(), header.end());
  for (std::uint16_t o : offsets) {
    bytes.push_back(static_cast<std::uint8_t>(o));
    bytes.push_back(static_cast<std::uint8_t>(o >> 8));
  }
  bytes.insert(bytes.end(), widths.begin(), widths.end());
  for (std::uint16_t s : strokes) {
    bytes.push_back(static_cast<std::uint8_t>(s));
    bytes.push_back(static_cast<std::uint8_t>(s >> 8));
  }
  return bytes;
}

void writeArray(std::ostream& out, const char* name, const std::vector<std::uint8_t>& bytes) {
  out << "const std::uint8_t " << name << "[" << bytes.size() << "] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 20 == 0) out << "\n   ";
    out << ' ' << static_cast<int>(bytes[i]) << ',';
  }
  out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: strokefont FONTDIR OUTPUT.cpp\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  const auto simplex = readJhf(dir + "rowmans.jhf");
  const auto triplex = readJhf(dir + "rowmant.jhf");
  const auto script = readJhf(dir + "scriptc.jhf");
  const auto greekSimplex = readJhf(dir + "greeks.jhf");
  const auto greekComplex = readJhf(dir + "greekc.jhf");
  if (!simplex || !triplex || !script || !greekSimplex || !greekComplex) {
    std::fprintf(stderr, "strokefont: cannot read the Hershey fonts in %s\n", argv[1]);
    return 1;
  }
  std::ostringstream out;
  out << "// Generated by tools/strokefont from the Hershey font data; do not edit.\n"
         "// The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the U. S.\n"
         "// National Bureau of Standards. The format of the Font data in this distribution was originally\n"
         "// created by James Hurt, Cognition, Inc., 900 Technology Park Drive, Billerica, MA 01821.\n"
         "#include \"cgmconv/converter/stroked_fonts.h\"\n\nnamespace mfconv {\nnamespace {\n";
  writeArray(out, "kTriplex", buildFont(*triplex, *greekComplex, 223, {24, -7}));
  writeArray(out, "kTriplexScript", buildFont(*script, *greekComplex, 224, {24, -7}));
  writeArray(out, "kSimplex", buildFont(*simplex, *greekSimplex, 224, {28, -7}));
  out << "}  // namespace\n\n"
         "std::span<const std::uint8_t> strokeFontTriplex() { return kTriplex; }\n"
         "std::span<const std::uint8_t> strokeFontTriplexScript() { return kTriplexScript; }\n"
         "std::span<const std::uint8_t> strokeFontSimplex() { return kSimplex; }\n\n"
         "}  // namespace mfconv\n";
  const std::string text = out.str();
  std::string error;
  if (!dos::writeHostFileWhole(argv[2], text, error)) {
    std::fprintf(stderr, "strokefont: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
