// The font cache: a kit started from the shipped cache measures every face as one started without
// it, and a cache that no longer matches the index, the fonts or itself is not used.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/scaler/font_cache.h"
#include "platform/scaler/font_library.h"
#include "tests/scaler/kit_support.h"
#include "tests/support/host_files.h"

namespace {

using namespace scaler_test;

const std::string kIndex = testfiles::readFile(std::string(IK_PROGRAM_DIR) + "/FONTLIB.LST");
const std::string kCache = testfiles::readFile(std::string(IK_PROGRAM_DIR) + "/FONTLIB.CAC");

// Widths and pair values of every face of the index, as the kit answers them.
std::vector<std::int32_t> measureAll() {
  std::vector<std::int32_t> measures;
  for (const scaler::LibraryEntry& entry : scaler::parseFontLibrary(kIndex).entries) {
    measures.push_back(static_cast<std::int32_t>(entry.fontId));
    if (scaler::CGIFfont(contextFor(entry.fontId, 12, 300)) != 0) continue;
    std::array<std::uint16_t, 255> widths{};
    EXPECT_EQ(scaler::CGIFwidth(1, widths), 0);
    measures.insert(measures.end(), widths.begin(), widths.end());
    for (int first = 32; first < 256; ++first)
      for (int second = 32; second < 256; ++second) {
        std::int16_t value = 0;
        EXPECT_EQ(scaler::CGIFkern(static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(second), &value), 0);
        if (value != 0) measures.insert(measures.end(), {first, second, value});
      }
    const std::uint8_t* glyph = nullptr;
    EXPECT_EQ(scaler::CGIFchar('A', &glyph, 0), 0) << entry.fontId << ": a cached face still renders";
  }
  return measures;
}

TEST(FontCache, TheShippedCacheHoldsAndMeasuresAsTheFacesDo) {
  const auto entries = scaler::parseFontLibrary(kIndex).entries;
  const auto faces = scaler::readFontCache(kCache, kIndex, entries.size());
  ASSERT_TRUE(faces) << "the build's cache does not hold for the fonts of this machine";
  std::vector<scaler::FaceFiles> resolved;
  ASSERT_TRUE(scaler::resolveFaces(entries, resolved));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ((*faces)[i].files.fontFile, resolved[i].fontFile) << entries[i].fontId;
    EXPECT_EQ((*faces)[i].files.metricsFile, resolved[i].metricsFile) << entries[i].fontId;
  }

  ASSERT_EQ(startShippedKit(), 0);
  const auto cached = measureAll();
  // The same index without its cache: resolved through fontconfig, faces opened with their metrics.
  ASSERT_EQ(startKit(libraryFolderWith("uncached", kIndex), IK_PROGRAM_DIR), 0);
  EXPECT_EQ(measureAll(), cached);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(FontCache, ACacheThatNoLongerMatchesIsNotUsed) {
  const std::size_t count = scaler::parseFontLibrary(kIndex).entries.size();
  const std::string firstFile = kCache.substr(kCache.find("\nfile ") + 1, kCache.find('\n', kCache.find("\nfile ") + 1) - kCache.find("\nfile ") - 1);
  const std::string firstFolder = kCache.substr(kCache.find("\nfolder ") + 1, kCache.find('\n', kCache.find("\nfolder ") + 1) - kCache.find("\nfolder ") - 1);
  struct Case {
    const char* name;
    std::string cache;
    std::string index;
  };
  const Case cases[] = {
      {"another index", kCache, kIndex + "# edited\n"},
      {"a font file changed since", replaced(kCache, firstFile, replaced(firstFile, "file ", "file 1:1.0 ")), kIndex},
      {"a font folder changed since", replaced(kCache, firstFolder, "folder 4096:1.0 /usr/share/fonts"), kIndex},
      {"a font file gone", replaced(kCache, firstFile, "file missing /nowhere/Gone.t1"), kIndex},
      {"cut short", kCache.substr(0, kCache.size() / 2), kIndex},
      {"no end", replaced(kCache, "\nend\n", "\n"), kIndex},
      {"an unknown line", replaced(kCache, "\nface ", "\nfont 1\nface "), kIndex},
      {"empty", "", kIndex},
  };
  for (const Case& c : cases) EXPECT_FALSE(scaler::readFontCache(c.cache, c.index, count)) << c.name;
  EXPECT_FALSE(scaler::readFontCache(kCache, kIndex, count + 1)) << "another number of faces";

  // Damaged measures of one face are found when the face is first used.
  auto faces = scaler::readFontCache(kCache, kIndex, count);
  ASSERT_TRUE(faces);
  scaler::CachedFace face = (*faces)[0];
  ASSERT_TRUE(scaler::faceMetricsOf(face));
  face.widths = face.widths.substr(0, face.widths.rfind(' '));
  EXPECT_FALSE(scaler::faceMetricsOf(face)) << "255 widths";
  face = (*faces)[0];
  const std::string reversed = "65,86,-1 65,84,-1";
  face.pairs = reversed;
  EXPECT_FALSE(scaler::faceMetricsOf(face)) << "pairs out of order";
}

}  // namespace
