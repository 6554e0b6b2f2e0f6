// The converter's settings, ConverterConfig, and the reader of its keyword file.
//
// The file is a list of statements "KEYWORD values;" with comments "/* */" and "{ }". Settings keep their
// built-in defaults unless a statement names them; statements apply in file order, so a later one wins,
// and BGCOLOR, DRAWCOLOR and solid MAPHATCH values go through the lightness table as it stands when they
// are read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mfconv {

enum class StrokeFont : std::uint8_t { Triplex = 0, TriplexScript = 1, Simplex = 2 };
enum class CharsetChoice : std::uint8_t { Ibm = 0, Gem = 1, Iso = 2 };

struct FontListEntry {
  StrokeFont font = StrokeFont::Simplex;
  std::int16_t weight = 100;   // stroke weight in percent of the em
  std::int16_t slant = 0;      // tenths of a degree, positive leans right
  std::int16_t width = 100;    // percent
  std::int16_t spacing = 0;    // 1/256 of the character height
  std::int16_t height = 100;   // percent, used with a slant
};

inline constexpr int kMaxFontEntries = 16;
inline constexpr int kLineMapSize = 6;
inline constexpr int kMarkerMapSize = 14;
inline constexpr int kHatchMapSize = 19;

struct ConverterConfig {
  std::array<FontListEntry, kMaxFontEntries> fonts{};
  int fontCount = 1;
  int backgroundGrey = 64;
  int drawingGrey = 0;
  CharsetChoice charset = CharsetChoice::Ibm;
  int applauseFill = 0;
  bool forceExtent = false;
  std::array<std::int16_t, 4> forcedExtent{};  // x1, y1, x2, y2
  int imageWidth = 2250;
  int imageLength = 2250;
  int xResolution = 300;
  int yResolution = 300;
  int resolutionUnit = 1;
  bool enableTransparency = false;
  bool skipJunk = false;
  bool skipPicture = false;
  bool rotate90 = false;
  int imageBufferSize = 65520;   // bytes
  int dataBufferWords = 32760;   // 16-bit words
  int inputBufferSize = 20000;   // bytes
  int outputBufferSize = 20000;  // bytes
  int scanBufferSize = 65520;    // bytes
  std::array<std::int16_t, kLineMapSize> lineMap{0, 1, 2, 3, 4, 5};
  std::array<std::int16_t, kMarkerMapSize> markerMap{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  std::array<std::int16_t, kHatchMapSize> hatchMap{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  std::array<std::uint8_t, 65> lightness{};  // grey level -> grey level; identity by default
  int minLineScale = 32;                     // smallest dash cycle in pixels
  int lineRepeat = 100;                      // dash cycle in percent
};

// The settings in force; reset by resetConfig.
extern ConverterConfig gConfig;
void resetConfig();

// Token values of nextConfigToken beside the keyword codes and single characters.
inline constexpr int kTokenEnd = -1;
inline constexpr int kTokenString = 257;
inline constexpr int kTokenInteger = 258;
inline constexpr int kTokenReal = 259;
inline constexpr int kTokenWord = 260;
inline constexpr int kTokenOpenComment = 261;
inline constexpr int kTokenLongString = 262;

// Result of readConfigFile when no file could be opened or read: line 0, code 0x0100.
inline constexpr std::uint32_t kConfigNotFound = 0x01000000;

// Reads the configuration file `configPath` (a DOS path) into gConfig; when it does not open, the same
// name and extension in the program folder `programFolder` (a DOS folder, e.g. "P:\\"). Returns 0,
// kConfigNotFound, or line | code << 16 with code = keyword number * 256 + kind.
std::uint32_t readConfigFile(std::string_view programFolder, std::string_view configPath);

// Parses configuration text held in memory (the file reader's back half), for callers that have it.
std::uint32_t readConfigText(std::string_view text);

}  // namespace mfconv
