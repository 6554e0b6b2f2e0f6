// Shared helpers of the kit's tests: start-up, contexts as the font layer fills them, ink boxes and
// the glyph names of the PC characters the tests compare with AFM files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scaler/kit.h"

namespace scaler_test {

inline constexpr std::uint32_t kRoman = 92500;
inline constexpr std::uint32_t kSans = 92244;
inline constexpr std::uint32_t kMono = 94021;

// CGIFinit .. CGIFenter with the given folders and pool sizes; the first failing code, or 0.
int startKit(const std::string& libraryFolder, const std::string& programFolder,
             std::uint32_t cacheSize = 57072, std::uint32_t rasterSize = 8192);
// Starts with the shipped index of the program folder.
int startShippedKit(std::uint32_t cacheSize = 57072, std::uint32_t rasterSize = 8192);

// An upright context as the font layer fills it: sizes in points, resolutions in dots per inch.
scaler::FontContext contextFor(std::uint32_t fontId, int points, int xdpi, int ydpi = 0, int setPoints = 0);

// The ink of a glyph record in pixels, x to the right of the pen and y up from the baseline; right and
// top are exclusive. empty when no pixel is set.
struct InkBox {
  bool empty = true;
  int left = 0, right = 0, bottom = 0, top = 0;
  int pixels = 0;
};
InkBox inkBox(const std::uint8_t* record);

// Glyph names of PC characters 32..126.
std::string_view asciiGlyphName(int c);

// Log lines the kit wrote since the last clearLog().
const std::vector<std::string>& logLines();
void clearLog();

// A fresh folder under the test's temporary folder holding FONTLIB.LST with `text`.
std::string libraryFolderWith(std::string_view name, std::string_view text);

}  // namespace scaler_test
