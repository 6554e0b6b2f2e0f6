// links: ik_scaler
// The scalable-font kit's glyph path at 12 points and 300 dpi: a first rendering (cache missed) and a
// cached one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/scaler/kit.h"

namespace {

// The program folder with the font library index: IK_PROGRAM_DIR, else bin beside the bench folder.
std::string programFolder() {
  if (const char* dir = std::getenv("IK_PROGRAM_DIR")) return dir;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin").string();
}

bool startKit(std::uint32_t cacheSize) {
  scaler::CgConfig config;
  config.mode = 500;
  config.rasterSize = 8192;
  config.programFolder = programFolder();
  return scaler::CGIFinit() == 0 && scaler::CGIFconfig(config) == 0 && scaler::CGIFfund(1, nullptr, 20720) == 0 &&
         scaler::CGIFfund(0, nullptr, cacheSize) == 0 && scaler::CGIFenter() == 0;
}

scaler::FontContext context12pt300dpi() {
  scaler::FontContext fc{};
  fc.font_id = 92500;
  fc.point_size = fc.set_size = 12 * 8;
  fc.shear = {0, 0x10000};
  fc.rotate = {0x10000, 0};
  fc.xres = fc.yres = 300 * 39375 / 1000;
  fc.xspot = fc.yspot = 0x10000;
  fc.ssnum = 0x5444;
  return fc;
}

// No cache pool: every call renders the glyph from its outline.
void firstRendering(benchmark::State& state) {
  if (!startKit(0) || scaler::CGIFfont(context12pt300dpi()) != 0) {
    state.SkipWithError("the kit did not start");
    return;
  }
  std::uint16_t c = 'A';
  for (auto _ : state) {
    const std::uint8_t* glyph = nullptr;
    benchmark::DoNotOptimize(scaler::CGIFchar(c, &glyph, 0));
    benchmark::DoNotOptimize(glyph);
    c = c == 'Z' ? 'A' : c + 1;
  }
}
BENCHMARK(firstRendering);

void cachedGlyph(benchmark::State& state) {
  if (!startKit(57072) || scaler::CGIFfont(context12pt300dpi()) != 0) {
    state.SkipWithError("the kit did not start");
    return;
  }
  const std::uint8_t* glyph = nullptr;
  for (std::uint16_t c = 'A'; c <= 'Z'; ++c) scaler::CGIFchar(c, &glyph, 0);
  std::uint16_t c = 'A';
  for (auto _ : state) {
    benchmark::DoNotOptimize(scaler::CGIFchar(c, &glyph, 0));
    benchmark::DoNotOptimize(glyph);
    c = c == 'Z' ? 'A' : c + 1;
  }
}
BENCHMARK(cachedGlyph);

}  // namespace

BENCHMARK_MAIN();
