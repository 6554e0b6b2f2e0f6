// links: ik_fonts
// A 12-point glyph at 300 dpi drawn through the scalable-font interface: the first rendering (no glyph
// cache) and a cached one. The image output is a stand-in that only takes the image.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "document/fonts/scalable_fonts.h"
#include "document/model/document.h"
#include "foundation/services/program_services.h"
#include "foundation/memory/memory_manager.h"
#include "platform/dos/paths.h"

namespace {

std::string programFolderPath() {
  if (const char* dir = std::getenv("IK_PROGRAM_DIR")) return dir;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin").string();
}

const void* lastImage = nullptr;
void takeImage(int, int, const void* image, std::uint16_t, std::uint16_t) { lastImage = image; }

bool startScaler(std::uint32_t cacheSize) {
  static bool memory = false;
  const char* argv[] = {"P:\\IK.LYT", nullptr};
  if (!memory) {
    globalParseSwitches(1, argv);
    globalInit();
    memory = true;
  }
  dos::initDrives();
  if (!dos::mapDrive('P' - 'A', programFolderPath())) return false;
  initDocEngine(argv);
  ProgramServices services;
  services.putMonoImage = takeImage;
  setProgramServices(services);
  ifSetMemSizes(8192, 20720, cacheSize);
  ifSet(0, 0, 0, 0, {300, 300}, 1);
  ifSet(2500, 12, 0, 96, {300, 300}, 1);
  return true;
}

void firstRendering(benchmark::State& state) {
  if (!startScaler(0)) return state.SkipWithError("no program folder");
  int c = 'A';
  for (auto _ : state) {
    ifDrawChar(c, 100, 100, 0);
    benchmark::DoNotOptimize(lastImage);
    c = c == 'Z' ? 'A' : c + 1;
  }
}
BENCHMARK(firstRendering);

void cachedGlyph(benchmark::State& state) {
  if (!startScaler(57072)) return state.SkipWithError("no program folder");
  for (int c = 'A'; c <= 'Z'; ++c) ifDrawChar(c, 100, 100, 0);
  int c = 'A';
  for (auto _ : state) {
    ifDrawChar(c, 100, 100, 0);
    benchmark::DoNotOptimize(lastImage);
    c = c == 'Z' ? 'A' : c + 1;
  }
}
BENCHMARK(cachedGlyph);

}  // namespace

BENCHMARK_MAIN();
