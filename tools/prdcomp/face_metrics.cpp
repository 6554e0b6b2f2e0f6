#include "tools/prdcomp/face_metrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/charset/cp437.h"
#include "platform/scaler/font_library.h"

namespace {

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// WX by glyph name from the "C code ; WX width ; N name ; ..." lines of an AFM file.
std::map<std::string, int> afmWidths(const std::string& text, std::string& fontName) {
  std::map<std::string, int> widths;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("FontName ", 0) == 0) {
      fontName = line.substr(9);
      while (!fontName.empty() && (fontName.back() == '\r' || fontName.back() == ' ')) fontName.pop_back();
      continue;
    }
    if (line.rfind("C ", 0) != 0) continue;
    std::istringstream fields(line);
    int width = -1;
    std::string name;
    for (std::string word; fields >> word;) {
      if (word == "WX") fields >> width;
      if (word == "N") fields >> name;
    }
    if (width >= 0 && !name.empty()) widths[name] = width;
  }
  return widths;
}

}  // namespace

FaceMetrics readFaceMetrics(const std::string& fontFile, const std::string& afmFile) {
  FaceMetrics metrics;
  const std::map<std::string, int> widths = afmWidths(readText(afmFile), metrics.fontName);
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("cannot start the font scaler");
  const std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> libraryOwner(library, FT_Done_FreeType);
  FT_Face face = nullptr;
  if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) throw std::runtime_error("cannot open " + fontFile);
  const std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> faceOwner(face, FT_Done_Face);
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) throw std::runtime_error(fontFile + " has no Unicode map");
  metrics.widths.fill(-1);
  for (int c = 32; c < 256; ++c) {
    const FT_UInt glyph = FT_Get_Char_Index(face, charset::cp437ToUnicode(static_cast<std::uint8_t>(c)));
    char name[64] = {};
    if (glyph == 0 || FT_Get_Glyph_Name(face, glyph, name, sizeof name) != 0) continue;
    if (const auto found = widths.find(name); found != widths.end()) metrics.widths[c] = found->second;
  }
  return metrics;
}

FaceMetricsSource libraryFaceMetrics(const std::string& libraryPath) {
  const scaler::LibraryText library = scaler::parseFontLibrary(readText(libraryPath));
  if (!library.error.empty()) throw std::runtime_error(libraryPath + ": " + library.error);
  std::vector<scaler::FaceFiles> files;
  if (!scaler::resolveFaces(library.entries, files)) throw std::runtime_error("cannot start fontconfig");
  return [entries = library.entries, files](std::uint32_t fontId) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].fontId != fontId) continue;
      if (files[i].fontFile.empty() || files[i].metricsFile.empty()) {
        throw std::runtime_error("font " + std::to_string(fontId) + " or its metrics file is not installed");
      }
      return readFaceMetrics(files[i].fontFile, files[i].metricsFile);
    }
    throw std::runtime_error("font " + std::to_string(fontId) + " is not in the font library index");
  };
}
