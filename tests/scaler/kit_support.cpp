#include "tests/scaler/kit_support.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace scaler_test {
namespace {

std::vector<std::string> captured;

void capture(std::string_view line) { captured.emplace_back(line); }

constexpr std::array<std::string_view, 95> kAsciiNames = {
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quotesingle",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",
    "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
    "colon", "semicolon", "less", "equal", "greater", "question", "at",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z",
    "bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "grave",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t",
    "u", "v", "w", "x", "y", "z",
    "braceleft", "bar", "braceright", "asciitilde"};

}  // namespace

int startKit(const std::string& libraryFolder, const std::string& programFolder, std::uint32_t cacheSize,
             std::uint32_t rasterSize) {
  scaler::setLogSink(capture);
  static std::uint8_t raster[16];
  if (int rc = scaler::CGIFinit()) return rc;
  scaler::CgConfig config;
  config.mode = 500;
  config.option = 1;
  config.rasterBuffer = raster;
  config.rasterSize = rasterSize;
  config.count = 4;
  config.programFolder = programFolder;
  config.libraryFolder = libraryFolder;
  if (int rc = scaler::CGIFconfig(config)) return rc;
  if (int rc = scaler::CGIFfund(1, nullptr, 20720)) return rc;
  if (int rc = scaler::CGIFfund(0, nullptr, cacheSize)) return rc;
  return scaler::CGIFenter();
}

int startShippedKit(std::uint32_t cacheSize, std::uint32_t rasterSize) {
  return startKit("", IK_PROGRAM_DIR, cacheSize, rasterSize);
}

scaler::FontContext contextFor(std::uint32_t fontId, int points, int xdpi, int ydpi, int setPoints) {
  if (ydpi == 0) ydpi = xdpi;
  if (setPoints == 0) setPoints = points;
  scaler::FontContext fc{};
  fc.font_id = fontId;
  fc.point_size = static_cast<std::uint16_t>(points * 8);
  fc.set_size = static_cast<std::uint16_t>(setPoints * 8);
  fc.shear = {0, 0x10000};
  fc.rotate = {0x10000, 0};
  fc.xres = static_cast<std::uint32_t>(xdpi * 39375 / 1000);
  fc.yres = static_cast<std::uint32_t>(ydpi * 39375 / 1000);
  fc.xspot = fc.yspot = 0x10000;
  fc.ssnum = 0x5444;
  fc.format = 0xC000;
  return fc;
}

InkBox inkBox(const std::uint8_t* record) {
  using scaler::glyphWord;
  const int originX = static_cast<std::int16_t>(glyphWord(record, scaler::kGlyphOriginX)) / 16;
  const int originY = static_cast<std::int16_t>(glyphWord(record, scaler::kGlyphOriginY)) / 16;
  const int width = glyphWord(record, scaler::kGlyphImage);
  const int height = glyphWord(record, scaler::kGlyphImage + 2);
  const int rowBytes = (width + 7) / 8;
  InkBox box;
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      if (!(record[scaler::kGlyphRows + row * rowBytes + col / 8] & (0x80 >> (col % 8)))) continue;
      const int x = originX + col;
      const int y = originY - row;  // the pixel spans y - 1 .. y
      if (box.empty) box = {false, x, x + 1, y - 1, y, 0};
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::min(box.bottom, y - 1);
      box.top = std::max(box.top, y);
      ++box.pixels;
    }
  }
  return box;
}

std::string_view asciiGlyphName(int c) { return kAsciiNames.at(c - 32); }

const std::vector<std::string>& logLines() { return captured; }
void clearLog() { captured.clear(); }

std::string libraryFolderWith(std::string_view name, std::string_view text) {
  const auto folder = std::filesystem::path(testing::TempDir()) / ("scaler_" + std::string(name) + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / scaler::kFontLibraryName) << text;
  return folder.string();
}

}  // namespace scaler_test
