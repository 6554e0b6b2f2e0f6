// A small reader of AFM metrics files: character widths, boxes and kerning pairs by glyph name.
#pragma once

#include <map>
#include <string>
#include <utility>

struct AfmChar {
  int width = 0;
  int llx = 0, lly = 0, urx = 0, ury = 0;
};

struct Afm {
  std::map<std::string, AfmChar> chars;
  std::map<std::pair<std::string, std::string>, int> pairs;
};

// Empty when the file cannot be read.
Afm readAfm(const std::string& path);
