#include "tools/textsource/source_text.h"

#include <cstdio>

#include "platform/charset/cp437.h"

namespace textsource {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool endsWord(char c) { return isSpace(c) || c == '"' || c == '=' || c == '#'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One UTF-8 character starting at text[pos]; advances pos. Throws on a malformed sequence.
char32_t decodeUtf8(std::string_view text, std::size_t& pos, int line) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  int more = 0;
  char32_t c = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) { more = 1; c = lead & 0x1F; }
  else if ((lead & 0xF0) == 0xE0) { more = 2; c = lead & 0x0F; }
  else if ((lead & 0xF8) == 0xF0) { more = 3; c = lead & 0x07; }
  else throw SourceError(line, "malformed UTF-8");
  for (int i = 0; i < more; ++i) {
    if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
      throw SourceError(line, "malformed UTF-8");
    }
    c = c << 6 | (static_cast<unsigned char>(text[pos++]) & 0x3F);
  }
  return c;
}

// A quoted text starting after its opening quote at text[pos]; advances pos past the closing quote.
std::string readQuoted(std::string_view text, std::size_t& pos, int line) {
  std::string bytes;
  for (;;) {
    if (pos >= text.size()) throw SourceError(line, "unterminated quoted text");
    const char c = text[pos];
    if (c == '"') { ++pos; return bytes; }
    if (c != '\\') {
      const char32_t u = decodeUtf8(text, pos, line);
      const auto b = charset::unicodeToCp437(u);
      if (!b) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "character U+%04X is not in the PC character set", unsigned(u));
        throw SourceError(line, buffer);
      }
      bytes += static_cast<char>(*b);
      continue;
    }
    if (++pos >= text.size()) throw SourceError(line, "unterminated quoted text");
    const char e = text[pos++];
    switch (e) {
      case '\\': bytes += '\\'; break;
      case '"': bytes += '"'; break;
      case 'n': bytes += '\n'; break;
      case 'r': bytes += '\r'; break;
      case 't': bytes += '\t'; break;
      case 'x': {
        const int high = pos < text.size() ? hexDigit(text[pos]) : -1;
        const int low = pos + 1 < text.size() ? hexDigit(text[pos + 1]) : -1;
        if (high < 0 || low < 0) throw SourceError(line, "\\x needs two hexadecimal digits");
        bytes += static_cast<char>(high * 16 + low);
        pos += 2;
        break;
      }
      default: throw SourceError(line, std::string("unknown escape \\") + e);
    }
  }
}

std::string readWord(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && !endsWord(text[pos])) ++pos;
  return std::string(text.substr(start, pos - start));
}

std::vector<Token> tokenizeLine(std::string_view text, int line) {
  std::vector<Token> tokens;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (isSpace(c)) { ++pos; continue; }
    if (c == '#') break;
    Token token;
    if (c == '"') {
      ++pos;
      token.value = readQuoted(text, pos, line);
      token.quoted = true;
    } else if (c == '=') {
      throw SourceError(line, "'=' without a name before it");
    } else {
      token.value = readWord(text, pos);
      if (pos < text.size() && text[pos] == '=') {
        token.key = token.value;
        ++pos;
        if (pos < text.size() && text[pos] == '"') {
          ++pos;
          token.value = readQuoted(text, pos, line);
          token.quoted = true;
        } else {
          token.value = readWord(text, pos);
          if (token.value.empty()) throw SourceError(line, "no value after " + token.key + "=");
        }
      }
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

}  // namespace

std::vector<Line> tokenize(std::string_view text) {
  std::vector<Line> lines;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view row = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    Line line{number, tokenizeLine(row, number)};
    if (!line.tokens.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

long long numberOf(const Token& token, int line, long long low, long long high, std::string_view what) {
  const std::string& s = token.value;
  const std::string name(what);
  if (token.quoted || s.empty()) throw SourceError(line, name + ": a number is needed");
  std::size_t pos = 0;
  const bool negative = s[0] == '-';
  if (negative) ++pos;
  int base = 10;
  if (s.compare(pos, 2, "0x") == 0 || s.compare(pos, 2, "0X") == 0) {
    base = 16;
    pos += 2;
  }
  if (pos >= s.size()) throw SourceError(line, name + ": \"" + s + "\" is not a number");
  long long value = 0;
  for (; pos < s.size(); ++pos) {
    const int digit = hexDigit(s[pos]);
    if (digit < 0 || digit >= base) throw SourceError(line, name + ": \"" + s + "\" is not a number");
    value = value * base + digit;
    if (value > (1LL << 40)) throw SourceError(line, name + ": " + s + " is out of range");
  }
  if (negative) value = -value;
  if (value < low || value > high) {
    throw SourceError(line, name + ": " + s + " is outside " + std::to_string(low) + ".." + std::to_string(high));
  }
  return value;
}

std::string quote(std::string_view bytes) {
  std::string out = "\"";
  for (const char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += ch;
      continue;
    }
    // Control characters and the no-break space (which reads as a plain one) keep their escapes.
    if (b >= 0x20 && b != 0x7F && b != 0xFF) {
      charset::appendUtf8(out, charset::cp437ToUnicode(b));
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(b));
    out += escape;
  }
  out += '"';
  return out;
}

}  // namespace textsource
