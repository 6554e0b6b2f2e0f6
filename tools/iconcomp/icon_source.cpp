#include "tools/iconcomp/icon_source.h"

#include <string>

#include "tools/textsource/source_text.h"

namespace iconcomp {
namespace {

using textsource::SourceError;

constexpr std::string_view kColourChars = "XbgcrmnwdBGCRMy.";  // index = colour

bool darkColour(int colour) { return colour <= 2 || (colour >= 4 && colour <= 6) || colour == 8; }

struct Picture {
  int number = 0;
  int line = 0;
  std::vector<std::string> rows;
};

// The pictures of a source: header lines "WORD N ..." followed by `side` rows of `side` characters.
std::vector<Picture> readPictures(std::string_view source, std::string_view word, int side) {
  std::vector<Picture> pictures;
  int lineNumber = 0;
  while (!source.empty()) {
    const std::size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    source = end == std::string_view::npos ? std::string_view{} : source.substr(end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (line.substr(0, word.size()) == word && line.size() > word.size() && line[word.size()] == ' ') {
      if (!pictures.empty() && static_cast<int>(pictures.back().rows.size()) != side)
        throw SourceError(lineNumber, "the one before has " + std::to_string(pictures.back().rows.size()) + " rows");
      std::string_view rest = line.substr(word.size() + 1);
      const std::size_t digits = rest.find_first_not_of("0123456789");
      const std::string number(rest.substr(0, digits));
      if (number.empty() || number.size() > 4) throw SourceError(lineNumber, "a number must follow " + std::string(word));
      const int n = std::stoi(number);
      if (n != static_cast<int>(pictures.size()) + 1)
        throw SourceError(lineNumber, std::string(word) + " " + number + " is out of order");
      pictures.push_back({n, lineNumber, {}});
      continue;
    }
    if (pictures.empty()) throw SourceError(lineNumber, "pixels before the first " + std::string(word));
    if (static_cast<int>(line.size()) != side)
      throw SourceError(lineNumber, "a row has " + std::to_string(line.size()) + " pixels, not " + std::to_string(side));
    if (static_cast<int>(pictures.back().rows.size()) == side) throw SourceError(lineNumber, "too many rows");
    pictures.back().rows.emplace_back(line);
    pictures.back().line = lineNumber;
  }
  if (!pictures.empty() && static_cast<int>(pictures.back().rows.size()) != side)
    throw SourceError(lineNumber, "the last one has " + std::to_string(pictures.back().rows.size()) + " rows");
  return pictures;
}

int colourOf(char c, int line) {
  const std::size_t colour = kColourChars.find(c);
  if (colour == std::string_view::npos) throw SourceError(line, std::string("unknown pixel '") + c + "'");
  return static_cast<int>(colour);
}

}  // namespace

std::vector<std::uint8_t> compileIcons(std::string_view source, IconKind kind) {
  const std::vector<Picture> icons = readPictures(source, "icon", kIconSide);
  if (icons.empty()) throw SourceError(0, "no icons");
  const std::size_t iconBytes = kind == IconKind::Mono ? kMonoIconBytes : kColourIconBytes;
  if (icons.size() * iconBytes >= kIconBlockLimit) throw SourceError(0, "too many icons for one file");
  std::vector<std::uint8_t> file(2 + icons.size() * iconBytes, 0);
  file[0] = static_cast<std::uint8_t>(icons.size());
  file[1] = static_cast<std::uint8_t>(icons.size() >> 8);
  for (std::size_t n = 0; n < icons.size(); ++n) {
    std::uint8_t* icon = file.data() + 2 + n * iconBytes;
    for (int y = 0; y < kIconSide; ++y) {
      for (int x = 0; x < kIconSide; ++x) {
        const int colour = colourOf(icons[n].rows[y][x], icons[n].line);
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
        if (kind == IconKind::Mono) {
          if (!darkColour(colour)) icon[y * 4 + x / 8] |= bit;
        } else {
          for (int plane = 0; plane < 4; ++plane) {
            if ((colour >> plane) & 1) icon[y * 16 + plane * 4 + x / 8] |= bit;
          }
        }
      }
    }
  }
  return file;
}

std::vector<std::uint8_t> compilePatterns(std::string_view source) {
  const std::vector<Picture> patterns = readPictures(source, "pattern", 8);
  if (patterns.size() != static_cast<std::size_t>(kPatternCount))
    throw SourceError(0, std::to_string(patterns.size()) + " patterns, not " + std::to_string(kPatternCount));
  std::vector<std::uint8_t> file(kPatternFileSize, 0);
  for (int n = 0; n < kPatternCount; ++n) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const char c = patterns[n].rows[y][x];
        if (c != '.' && c != 'X') throw SourceError(patterns[n].line, std::string("unknown pixel '") + c + "'");
        if (c == '.') file[n * 8 + y] |= static_cast<std::uint8_t>(0x80 >> x);
      }
    }
  }
  return file;
}

std::string dumpIcons(std::span<const std::uint8_t> file, IconKind kind) {
  const std::size_t iconBytes = kind == IconKind::Mono ? kMonoIconBytes : kColourIconBytes;
  if (file.size() < 2) throw SourceError(0, "not an icon file");
  const std::size_t count = file[0] | file[1] << 8;
  if (file.size() != 2 + count * iconBytes) throw SourceError(0, "the size does not match the icon count");
  std::string out;
  for (std::size_t n = 0; n < count; ++n) {
    const std::uint8_t* icon = file.data() + 2 + n * iconBytes;
    out += "icon " + std::to_string(n + 1) + "\n";
    for (int y = 0; y < kIconSide; ++y) {
      for (int x = 0; x < kIconSide; ++x) {
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
        if (kind == IconKind::Mono) {
          out += (icon[y * 4 + x / 8] & bit) ? '.' : 'X';
        } else {
          int colour = 0;
          for (int plane = 0; plane < 4; ++plane) {
            if (icon[y * 16 + plane * 4 + x / 8] & bit) colour |= 1 << plane;
          }
          out += kColourChars[colour];
        }
      }
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

std::string dumpPatterns(std::span<const std::uint8_t> file) {
  if (file.size() != static_cast<std::size_t>(kPatternFileSize)) throw SourceError(0, "a pattern file is 256 bytes");
  std::string out;
  for (int n = 0; n < kPatternCount; ++n) {
    out += "pattern " + std::to_string(n + 1) + "\n";
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) out += (file[n * 8 + y] & (0x80 >> x)) ? '.' : 'X';
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

}  // namespace iconcomp
