// The font cache: what resolving the font library index through fontconfig and opening each face
// gives (the files, the widths and the pair values), kept in a file beside the index (FONTLIB.CAC),
// so that a run that only measures text starts neither fontconfig nor a face.
//
// The build writes the cache (tools/fontcache). It holds a checksum of the index text and the stamp
// (size and modification time) of every file it was made from: each face's font and metrics file,
// each folder fontconfig scans for fonts and each of its configuration files. A cache is used only
// when the index text and every stamp match; any change of fonts, folders or configuration makes
// the kit resolve and open faces as if there were no cache.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scaler/font_library.h"

namespace scaler {

inline constexpr const char* kFontCacheName = "FONTLIB.CAC";

// The measures of one face: widths in kit units per PC character, and its non-zero pair values as
// first << 24 | second << 16 | value (16 bits), sorted.
struct FaceMetrics {
  std::array<std::uint16_t, 256> widths{};
  std::vector<std::uint32_t> pairs;
};

// One face of a cache: its files, and its measures still as text (views into the cache text), read
// only when the face is first used.
struct CachedFace {
  FaceFiles files;
  bool measured = false;  // false: the face must be opened to be measured
  std::string_view widths;
  std::string_view pairs;
};

// Resolves the entries and measures every installed face; the cache file's text. Returns "" when
// fontconfig cannot be started.
std::string buildFontCache(std::string_view indexText, std::span<const LibraryEntry> entries);

// The faces of a cache text, one per entry, in order; none when the cache was made from another
// index text, is damaged, or any stamp differs from the file or folder as it is now. The faces' views
// point into `cacheText`.
std::optional<std::vector<CachedFace>> readFontCache(std::string_view cacheText, std::string_view indexText,
                                                     std::size_t entryCount);

// The measures of a face of readFontCache; none when its text is damaged or it was not measured.
std::optional<FaceMetrics> faceMetricsOf(const CachedFace& face);

}  // namespace scaler
