// The line syntax shared by the data compilers' text sources.
//
//   # a comment runs from '#' outside quotes to the end of the line
//   word 123 -4 0x1F key=value key="quoted" "quoted text" { }
//
// A quoted text is written in UTF-8 and becomes CP437 bytes. Escapes: \\ \" \n \r \t and \xNN (one
// raw byte, any value). A character that CP437 lacks is an error. Numbers are decimal, or hexadecimal
// after "0x". Blank lines and comment lines are dropped.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace textsource {

struct Token {
  std::string key;      // the name of key=value, else empty
  std::string value;    // the word, or the bytes of a quoted text
  bool quoted = false;  // the value was a quoted text
};

struct Line {
  int number = 0;  // 1-based line number in the source
  std::vector<Token> tokens;
};

// A fault in a source, at a line (0 when it concerns the whole file).
struct SourceError : std::runtime_error {
  SourceError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
  int line;
};

// The non-empty lines of `text` as tokens. Throws SourceError.
std::vector<Line> tokenize(std::string_view text);

// The number of a token that is not quoted, within [low, high]. Throws SourceError naming `what`.
long long numberOf(const Token& token, int line, long long low, long long high, std::string_view what);

// The source form of CP437 bytes as a quoted text: UTF-8 where CP437 has a character, escapes for the
// rest; the result reads back through tokenize to the same bytes.
std::string quote(std::string_view bytes);

}  // namespace textsource
