// fontcache INDEX CACHE: writes the font cache of a font library index (platform/scaler/font_cache.h).
// Where fonts cannot be resolved the cache is left empty, and the kit resolves them when it starts.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos/user_files.h"
#include "platform/scaler/font_cache.h"
#include "platform/scaler/font_library.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fontcache INDEX CACHE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string index{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "fontcache: cannot read %s\n", argv[1]);
    return 1;
  }
  const scaler::LibraryText library = scaler::parseFontLibrary(index);
  if (!library.error.empty()) {
    std::fprintf(stderr, "fontcache: %s: %s\n", argv[1], library.error.c_str());
    return 1;
  }
  const std::string cache = scaler::buildFontCache(index, library.entries);
  if (cache.empty()) std::fprintf(stderr, "fontcache: fonts cannot be resolved; the cache is left empty\n");
  std::string error;
  if (!dos::writeHostFileWhole(argv[2], cache, error)) {
    std::fprintf(stderr, "fontcache: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
