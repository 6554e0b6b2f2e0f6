// links: ik_pictures
// A 2400 x 3300 page (8 x 11 inches at 300 dpi, text-like ink) turned a quarter and scaled to half size,
// merging and sampling, with the scaled rows handed to an image output that keeps nothing.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/services/program_services.h"
#include "document/pictures/bitmap.h"
#include "document/pictures/scaler.h"
#include "foundation/memory/memory_manager.h"


namespace {

constexpr int kWidth = 2400;
constexpr int kHeight = 3300;

// Lines of text-like ink: words of random strokes on a baseline grid, about a tenth of the page black.
std::vector<std::uint8_t> page() {
  std::vector<std::uint8_t> block(bitmapBlockSize(kWidth, kHeight), 0xFF);
  setBitmapSize(block.data(), kWidth, kHeight);
  std::mt19937 random(3);
  for (int y = 150; y + 40 < kHeight - 150; y += 50)
    for (int x = 150; x < kWidth - 150; x += 8 + static_cast<int>(random() % 40)) {
      const int word = 20 + static_cast<int>(random() % 90);
      for (int dy = 0; dy < 36; ++dy)
        for (int dx = 0; dx < word && x + dx < kWidth - 150; ++dx)
          if (random() % 3 == 0) bitmapRow(block.data(), y + dy)[(x + dx) / 8] &= static_cast<std::uint8_t>(~(0x80 >> ((x + dx) % 8)));
      x += word;
    }
  return block;
}

const std::vector<std::uint8_t>& source() {
  static const std::vector<std::uint8_t> bitmap = page();
  return bitmap;
}

std::uint16_t fetchPageRow(int row, std::uint8_t* buffer) {
  std::memcpy(buffer + kBitmapHeaderSize, bitmapRow(source().data(), row), bitmapRowBytes(kWidth));
  return 0;
}

std::uint64_t rowsDrawn = 0;
void countRow(int, int, const void*, std::uint16_t, std::uint16_t) { ++rowsDrawn; }

void startMemory() {
  static bool started = false;
  if (started) return;
  started = true;
  setenv("TMP", "/tmp", 0);
  const char* argv[] = {"IK.LYT"};
  globalParseSwitches(1, argv);
  globalInit();
  ProgramServices services;
  services.putMonoImage = countRow;
  setProgramServices(services);
}

void TurnQuarterClockwise(benchmark::State& state) {
  std::vector<std::uint8_t> source = page();
  std::vector<std::uint8_t> turned(bitmapBlockSize(kHeight, kWidth));
  for (auto _ : state) {
    std::memset(turned.data(), 0xFF, turned.size());
    setBitmapSize(turned.data(), kHeight, kWidth);
    selectBitmaps(source.data(), turned.data(), kTurnClockwise);
    transformRows(0, kHeight);
    benchmark::DoNotOptimize(turned.data());
  }
}
BENCHMARK(TurnQuarterClockwise)->Unit(benchmark::kMillisecond);

void ScaleToHalf(benchmark::State& state) {
  startMemory();
  source();
  const auto flags = static_cast<std::uint16_t>(state.range(0));
  for (auto _ : state) {
    scaleBitmap(kWidth, kHeight, kWidth / 2, kHeight / 2, 0, 0, 15, flags, 0, 0x7FFF, fetchPageRow);
  }
  state.counters["rows"] = static_cast<double>(rowsDrawn) / static_cast<double>(state.iterations());
  rowsDrawn = 0;
}
BENCHMARK(ScaleToHalf)->Arg(0)->Arg(kScaleSample)->Arg(kScaleIndexTables)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
