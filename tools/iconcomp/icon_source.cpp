#include "tools/iconcomp/icon_source.h"

#include <sstream>

#include "tools/textsource/source_text.h"

namespace iconcomp {
namespace {

constexpr int kSize = 32;
constexpr int kPatterns = 32;

void put16(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Lines of the source with their numbers, comments and blank lines dropped.
std::vector<std::pair<int, std::string>> sourceLines(std::string_view text) {
  std::vector<std::pair<int, std::string>> lines;
  std::istringstream in{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    lines.emplace_back(number, line);
  }
  return lines;
}

}  // namespace

bool compile(std::string_view source, Output kind, std::vector<std::uint8_t>& file, std::string& error) {
  const auto lines = sourceLines(source);
  std::vector<std::vector<std::uint8_t>> icons;  // 32 x 4 bytes each, 1 = paper
  std::vector<std::uint8_t> patterns(kPatterns * 8, 0);
  std::vector<bool> patternSet(kPatterns, false);
  try {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto& [number, text] = lines[i];
      const std::vector<textsource::Line> parsed = textsource::tokenize(text);
      if (parsed.empty() || parsed[0].tokens.empty()) continue;
      const auto& tokens = parsed[0].tokens;
      if (tokens[0].value == "icon") {
        if (tokens.size() < 2) throw textsource::SourceError(number, "icon needs a number");
        const long long n = textsource::numberOf(tokens[1], number, 1, 255, "icon number");
        if (n != static_cast<long long>(icons.size()) + 1) throw textsource::SourceError(number, "icons must be numbered 1, 2, ... in order");
        std::vector<std::uint8_t> icon(kSize * 4, 0);
        for (int row = 0; row < kSize; ++row) {
          if (++i >= lines.size()) throw textsource::SourceError(number, "an icon needs 32 rows");
          const auto& [rowNumber, picture] = lines[i];
          if (picture.size() != kSize) throw textsource::SourceError(rowNumber, "an icon row is 32 characters");
          for (int x = 0; x < kSize; ++x) {
            const char c = picture[static_cast<std::size_t>(x)];
            if (c != 'X' && c != '.') throw textsource::SourceError(rowNumber, "icon rows hold X and . only");
            if (c == '.') icon[static_cast<std::size_t>(row * 4 + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
          }
        }
        icons.push_back(icon);
      } else if (tokens[0].value == "pattern") {
        if (tokens.size() != 11) throw textsource::SourceError(number, "pattern N \"name\" and eight bytes");
        const long long n = textsource::numberOf(tokens[1], number, 0, kPatterns - 1, "pattern number");
        if (patternSet[static_cast<std::size_t>(n)]) throw textsource::SourceError(number, "pattern given twice");
        patternSet[static_cast<std::size_t>(n)] = true;
        for (int b = 0; b < 8; ++b)
          patterns[static_cast<std::size_t>(n * 8 + b)] =
              static_cast<std::uint8_t>(textsource::numberOf(tokens[static_cast<std::size_t>(3 + b)], number, 0, 255, "pattern byte"));
      } else {
        throw textsource::SourceError(number, "expected icon or pattern");
      }
    }
  } catch (const textsource::SourceError& e) {
    error = std::to_string(e.line) + ": " + e.what();
    return false;
  }
  file.clear();
  if (kind == Output::Patterns) {
    for (int n = 0; n < kPatterns; ++n)
      if (!patternSet[static_cast<std::size_t>(n)]) {
        error = "pattern " + std::to_string(n) + " is missing";
        return false;
      }
    file = patterns;
    return true;
  }
  if (icons.empty()) {
    error = "no icons";
    return false;
  }
  put16(file, static_cast<int>(icons.size()));
  for (const auto& icon : icons) {
    for (int row = 0; row < kSize; ++row) {
      const int planes = kind == Output::ColourIcons ? 4 : 1;
      for (int p = 0; p < planes; ++p) file.insert(file.end(), icon.begin() + row * 4, icon.begin() + row * 4 + 4);
    }
  }
  return true;
}

bool dumpIcons(std::span<const std::uint8_t> file, std::string& source, std::string& error) {
  if (file.size() < 2) {
    error = "not an icon file";
    return false;
  }
  const int count = file[0] | file[1] << 8;
  if (file.size() != 2 + static_cast<std::size_t>(count) * 128) {
    error = "not a mono icon file";
    return false;
  }
  std::ostringstream out;
  for (int n = 0; n < count; ++n) {
    out << "icon " << n + 1 << " \"\"\n";
    for (int row = 0; row < kSize; ++row) {
      for (int x = 0; x < kSize; ++x)
        out << ((file[2 + static_cast<std::size_t>(n) * 128 + row * 4 + x / 8] & (0x80 >> (x % 8))) ? '.' : 'X');
      out << "\n";
    }
  }
  source = out.str();
  return true;
}

}  // namespace iconcomp
