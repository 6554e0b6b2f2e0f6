// Fuzz entry of the soft-font reader: the input as a PCL soft font, its head judged and named as the
// folder scan does, its folder scanned, and its character widths read as they go into a driver.
#include <filesystem>

#include "printutils/glyphset/soft_font_reader.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    std::filesystem::create_directory(fuzztest::scratchFolder() + "/FONTS");
    return true;
  }();
  fuzztest::FuzzRun run;
  const std::span<const std::uint8_t> head(data, std::min(size, kSoftFontHeadBytes));
  if (isPortraitPclFont(head) && makePclFontName(head).size() > kMaxPclFontName) fuzztest::fail("a font name too long");
  fuzztest::putFile("FONTS/FUZZ.SFP", data, size);
  fuzztest::keep(findPclFonts("C:\\FONTS\\").size());
  PclFontMetrics metrics;
  if (readCharacterWidths("C:\\FONTS\\FUZZ.SFP", metrics)) {
    if (metrics.table.first < 0 || metrics.table.last > 255) fuzztest::fail("a width table outside the codes");
  }
  return ready ? 0 : 1;
}
