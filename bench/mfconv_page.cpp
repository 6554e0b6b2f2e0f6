// links: ik_cgm_converter
// mfconv converting a page-sized drawing (8 x 10 inches at 300 dpi, 10 bands): a grid of filled and
// hatched boxes, circles, dashed lines and text; plotted data, one polyline of 300 to a million
// points at 2400 x 2400 (the sizes bench/compare.sh sets against plotutils); and long lines of many
// widths.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cgmconv/converter/converter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void word(Bytes& b, int w) {
  b.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
  b.push_back(static_cast<std::uint8_t>(w & 0xFF));
}

void element(Bytes& b, int cls, int id, std::initializer_list<int> words, const std::string& text = "") {
  Bytes p;
  for (int w : words) word(p, w);
  if (!text.empty()) {
    p.push_back(static_cast<std::uint8_t>(text.size()));
    p.insert(p.end(), text.begin(), text.end());
  }
  if (p.size() < 31) word(b, cls << 12 | id << 5 | static_cast<int>(p.size()));
  else {
    word(b, cls << 12 | id << 5 | 31);
    word(b, static_cast<int>(p.size()));
  }
  b.insert(b.end(), p.begin(), p.end());
  if (p.size() % 2) b.push_back(0);
}

Bytes pageDrawing() {
  Bytes b;
  element(b, 0, 1, {}, "bench");
  element(b, 1, 1, {1});
  element(b, 0, 3, {}, "page");
  element(b, 2, 6, {0, 0, 8000, 10000});
  element(b, 0, 4, {});
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 8; ++col) {
      const int x = col * 1000 + 100, y = row * 1000 + 100;
      element(b, 5, 22, {1 + (row + col) % 3});
      element(b, 5, 23, {(row * 8 + col) % 64});
      element(b, 5, 24, {1 + col % 6});
      element(b, 4, 11, {x, y, x + 700, y + 700});
      element(b, 4, 12, {x + 350, y + 350, 250});
      element(b, 5, 2, {1 + col % 5});
      element(b, 4, 1, {x, y, x + 800, y + 800});
      element(b, 4, 4, {x, y + 750, 1}, "Box " + std::to_string(row * 8 + col));
    }
  element(b, 0, 5, {});
  element(b, 0, 2, {});
  return b;
}

// A curve with noise, as plotted measurements are: short segments, in polylines of 4000 points that
// join end to start.
Bytes plottedData(int points) {
  Bytes b;
  element(b, 0, 1, {}, "bench");
  element(b, 1, 1, {1});
  element(b, 0, 3, {}, "data");
  element(b, 2, 6, {0, 0, 10000, 10000});
  element(b, 0, 4, {});
  std::uint32_t seed = 7;
  std::vector<int> line;
  for (int i = 0; i < points; ++i) {
    seed = seed * 1103515245u + 12345u;
    line.push_back(static_cast<int>(static_cast<long long>(i) * 10000 / points));
    line.push_back(5000 + static_cast<int>(3000 * std::sin(i * 20.0 / points)) + static_cast<int>(seed >> 16) % 97);
    if (line.size() == 8000 || i + 1 == points) {
      Bytes p;
      for (int w : line) word(p, w);
      word(b, 4 << 12 | 1 << 5 | 31);
      word(b, static_cast<int>(p.size()));
      b.insert(b.end(), p.begin(), p.end());
      line.assign(line.end() - 2, line.end());
    }
  }
  element(b, 0, 5, {});
  element(b, 0, 2, {});
  return b;
}

// Long lines of every width from the thinnest to some 60 pixels, many running out of the picture, in
// polylines of a few points: the segments no kept shape covers.
Bytes thickLines(int lines) {
  Bytes b;
  element(b, 0, 1, {}, "bench");
  element(b, 1, 1, {1});
  element(b, 0, 3, {}, "lines");
  element(b, 2, 6, {0, 0, 10000, 10000});
  element(b, 0, 4, {});
  std::uint32_t seed = 11;
  const auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
  };
  for (int line = 0; line < lines; ++line) {
    element(b, 5, 3, {1 + line % 25, 0});
    Bytes p;
    for (int i = 0; i < 4; ++i) {
      word(p, next(14000) - 2000);
      word(p, next(14000) - 2000);
    }
    word(b, 4 << 12 | 1 << 5 | static_cast<int>(p.size()));
    b.insert(b.end(), p.begin(), p.end());
  }
  element(b, 0, 5, {});
  element(b, 0, 2, {});
  return b;
}

void convert(benchmark::State& state, const Bytes& drawing, const char* config) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("MFB" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "PAGE.CGM", std::ios::binary).write(reinterpret_cast<const char*>(drawing.data()), static_cast<std::streamsize>(drawing.size()));
  std::ofstream(folder / "PAGE.CFG") << config;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  // The converter's progress messages go to /dev/null while it runs; the report keeps standard output.
  std::fflush(stdout);
  const int saved = dup(1);
  std::FILE* quiet = std::fopen("/dev/null", "w");
  dup2(fileno(quiet), 1);
  char* args[] = {const_cast<char*>("mfconv"), const_cast<char*>("/PAGE.CFG"), const_cast<char*>("PAGE.CGM"),
                  const_cast<char*>("PAGE.TIF"), nullptr};
  for (auto _ : state) benchmark::DoNotOptimize(mfconv::mfconvMain(4, args));
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::fclose(quiet);
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}

void BM_ConvertPage(benchmark::State& state) { convert(state, pageDrawing(), "IMAGEWIDTH 2400; IMAGELENGTH 3000;"); }
BENCHMARK(BM_ConvertPage)->Unit(benchmark::kMillisecond);

void BM_ConvertPlottedData(benchmark::State& state) {
  convert(state, plottedData(static_cast<int>(state.range(0))), "IMAGEWIDTH 2400; IMAGELENGTH 2400;");
  state.counters["points"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ConvertPlottedData)->Arg(300)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ConvertThickLines(benchmark::State& state) { convert(state, thickLines(2000), "IMAGEWIDTH 2400; IMAGELENGTH 3000;"); }
BENCHMARK(BM_ConvertThickLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
