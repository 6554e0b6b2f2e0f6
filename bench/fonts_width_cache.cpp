// links: ik_fonts
// Width look-ups through the font layer's cache: fontCharWidth of the current font, and switching
// between two cached fonts (fontSelect of a slot that is already filled).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "document/fonts/font_layer.h"
#include "document/model/document.h"
#include "foundation/memory/memory_manager.h"
#include "platform/dos/paths.h"

namespace {

// The program folder with IF.LST and the font library index: IK_PROGRAM_DIR, else bin beside bench.
std::string programFolderPath() {
  if (const char* dir = std::getenv("IK_PROGRAM_DIR")) return dir;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin").string();
}

bool startLayer() {
  static bool started = false;
  if (started) return true;
  const char* argv[] = {"P:\\IK.LYT", nullptr};
  globalParseSwitches(1, argv);
  globalInit();
  dos::initDrives();
  if (!dos::mapDrive('P' - 'A', programFolderPath())) return false;
  initDocEngine(argv);
  fontSetResolution(300, 300);
  fontSelect(10, 20, 0, nullptr);
  started = true;
  return true;
}

void charWidth(benchmark::State& state) {
  if (!startLayer()) return state.SkipWithError("no program folder");
  FontMetrics m;
  fontSelect(2500, 12, 0, &m);
  int c = 32;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fontCharWidth(c));
    c = c == 126 ? 32 : c + 1;
  }
}
BENCHMARK(charWidth);

void switchCachedFonts(benchmark::State& state) {
  if (!startLayer()) return state.SkipWithError("no program folder");
  FontMetrics m;
  fontSelect(2500, 12, 0, &m);
  fontSelect(2244, 10, 0, &m);
  bool first = true;
  for (auto _ : state) {
    fontSelect(first ? 2500 : 2244, first ? 12 : 10, 0, &m);
    benchmark::DoNotOptimize(fontCharWidth('e'));
    first = !first;
  }
}
BENCHMARK(switchCachedFonts);

}  // namespace

BENCHMARK_MAIN();
