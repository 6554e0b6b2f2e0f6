// Character widths of an installed face for the driver compiler, taken from its AFM metrics file.
//
// Each PC character (CP437) is looked up as the scalable-font kit looks it up: its Unicode character
// through the face's character map, which gives a glyph and the glyph's name; the width is the WX value
// that the AFM file gives that name, in 1/1000 em.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct FaceMetrics {
  std::string fontName;             // the AFM's FontName
  std::array<int, 256> widths{};    // 1/1000 em; -1 where the face has no glyph
};

// Metrics of the face that scaler font id `fontId` stands for. Throws std::runtime_error.
using FaceMetricsSource = std::function<FaceMetrics(std::uint32_t fontId)>;

// The AFM's FontName and WX values by glyph name, for CP437 codes 32..255.
FaceMetrics readFaceMetrics(const std::string& fontFile, const std::string& afmFile);

// Resolves font ids through the font library index at `libraryPath` (FONTLIB.LST) and fontconfig.
FaceMetricsSource libraryFaceMetrics(const std::string& libraryPath);
