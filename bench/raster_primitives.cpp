// links: ik_raster ik_pictures
// The hot loops of the print manager's raster back ends on one 300 dpi letter page (2400 x 3300 dots),
// drawn as the back ends draw it: in bands of 32768 bytes (109 rows), each band cleared to white and
// every object redrawn into it, clipped. One iteration is one page. Beside the page workloads, the glyph
// page is also blitted by a plain pixel-by-pixel copy, the baseline the byte-wise kernels must beat, and
// its rows are run-length coded as a DCX page's rows are.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "document/pictures/bitmap.h"
#include "document/pictures/pcx_writer.h"
#include "print/raster/raster.h"
#include "print/raster/shapes.h"

namespace {

constexpr int kPageWidth = 2400;
constexpr int kPageHeight = 3300;
constexpr int kRowBytes = kPageWidth / 8;
constexpr int kBandBytes = 32768;
constexpr int kBandRows = kBandBytes / kRowBytes;

constexpr std::uint8_t kHatch[8] = {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11};

std::vector<std::uint8_t>& bandBuffer() {
  static std::vector<std::uint8_t> band(kBandBytes);
  return band;
}

// Calls draw(top) for every band of the page, with the band made the target and cleared to white.
template <typename Draw>
void forEachBand(Draw&& draw) {
  std::vector<std::uint8_t>& band = bandBuffer();
  for (int top = 0; top < kPageHeight; top += kBandRows) {
    const int rows = std::min(kBandRows, kPageHeight - top);
    std::memset(band.data(), 0xFF, band.size());
    rasterInit(kPageWidth, rows, band.data());
    draw(top);
    benchmark::DoNotOptimize(band.data());
  }
}

void countPageBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRowBytes * kPageHeight);
}

struct Glyph {
  int x;
  int y;
};

// A text page: 60 lines of 80 glyphs of 28 x 42 dots (about 12 points), at columns that fall on every
// bit offset. Ink is 1 in the glyph, as the scaler gives it.
struct TextPage {
  std::vector<std::uint8_t> glyph;
  std::vector<Glyph> glyphs;
  TextPage() : glyph(bitmapBlockSize(28, 42)) {
    std::mt19937 random(1);
    for (std::uint8_t& byte : glyph) byte = static_cast<std::uint8_t>(random() & random());
    setBitmapSize(glyph.data(), 28, 42);
    for (int line = 0; line < 60; ++line) {
      for (int column = 0; column < 80; ++column) glyphs.push_back({150 + column * 26 + line % 8, 100 + line * 52});
    }
  }
};

const TextPage& textPage() {
  static const TextPage page;
  return page;
}

void PatternFillPage(benchmark::State& state) {
  for (auto _ : state) {
    forEachBand([](int top) {
      expandFillPattern(kHatch, 3, 3);
      rasterSetColour(0);
      rasterSetPatternPhase(3, top);
      rasterRect(3, 0, kPageWidth - 4, kBandRows - 1, kRasterFill);
    });
  }
  countPageBytes(state);
}
BENCHMARK(PatternFillPage)->Unit(benchmark::kMillisecond);

// Rules and underlines: 40 solid spans of 8 to 800 dots on every row.
void SolidSpansPage(benchmark::State& state) {
  std::vector<int> starts(40 * 16);
  std::vector<int> lengths(starts.size());
  std::mt19937 random(2);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    starts[i] = static_cast<int>(random() % (kPageWidth - 800));
    lengths[i] = 8 + static_cast<int>(random() % 792);
  }
  for (auto _ : state) {
    forEachBand([&](int top) {
      rasterSetColour(0);
      for (int row = 0; row < kBandRows; ++row) {
        const std::size_t set = static_cast<std::size_t>((row + top) % 16) * 40;
        for (std::size_t i = set; i < set + 40; ++i) rasterLine(starts[i], row, starts[i] + lengths[i], row);
      }
    });
  }
  countPageBytes(state);
}
BENCHMARK(SolidSpansPage)->Unit(benchmark::kMillisecond);

// Glyphs go in with AND and inversion, each into every band it touches.
void GlyphBlitsPage(benchmark::State& state) {
  const TextPage& page = textPage();
  for (auto _ : state) {
    forEachBand([&](int top) {
      for (const Glyph& g : page.glyphs) {
        if (g.y + 42 <= top || g.y >= top + kBandRows) continue;
        blitBitmapClipped(g.x, g.y - top, page.glyph.data(), kBlitAnd | kBlitInvert);
      }
    });
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(page.glyphs.size()));
}
BENCHMARK(GlyphBlitsPage)->Unit(benchmark::kMillisecond);

void plainBlit(std::uint8_t* band, int rows, int x, int y, const std::uint8_t* bitmap) {
  for (int j = 0; j < bitmapHeight(bitmap); ++j) {
    const int ty = y + j;
    if (ty < 0 || ty >= rows) continue;
    const std::uint8_t* source = bitmapRow(bitmap, j);
    for (int i = 0; i < bitmapWidth(bitmap); ++i) {
      const int tx = x + i;
      if (tx < 0 || tx >= kPageWidth) continue;
      if (((source[i / 8] >> (7 - i % 8)) & 1) == 0) continue;
      std::uint8_t& at = band[ty * kRowBytes + tx / 8];
      at = static_cast<std::uint8_t>(at & ~(0x80 >> (tx % 8)));
    }
  }
}

void GlyphBlitsPagePerPixel(benchmark::State& state) {
  const TextPage& page = textPage();
  for (auto _ : state) {
    forEachBand([&](int top) {
      const int rows = std::min(kBandRows, kPageHeight - top);
      for (const Glyph& g : page.glyphs) {
        if (g.y + 42 <= top || g.y >= top + kBandRows) continue;
        plainBlit(bandBuffer().data(), rows, g.x, g.y - top, page.glyph.data());
      }
    });
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(page.glyphs.size()));
}
BENCHMARK(GlyphBlitsPagePerPixel)->Unit(benchmark::kMillisecond);

// The text page's rows, drawn band by band, each run-length coded as a PCX row.
void GlyphRowsToPcx(benchmark::State& state) {
  const TextPage& page = textPage();
  std::vector<std::uint8_t> encoded;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    forEachBand([&](int top) {
      for (const Glyph& g : page.glyphs) {
        if (g.y + 42 <= top || g.y >= top + kBandRows) continue;
        blitBitmapClipped(g.x, g.y - top, page.glyph.data(), kBlitAnd | kBlitInvert);
      }
      const int rows = std::min(kBandRows, kPageHeight - top);
      for (int y = 0; y < rows; ++y) {
        pcxEncodeRow({bandBuffer().data() + y * kRowBytes, static_cast<std::size_t>(kRowBytes)}, encoded);
        bytes += static_cast<std::int64_t>(encoded.size());
      }
    });
  }
  benchmark::DoNotOptimize(bytes);
  countPageBytes(state);
}
BENCHMARK(GlyphRowsToPcx)->Unit(benchmark::kMillisecond);

// A full-page picture as the bitmap scaler hands it over: one row bitmap per page row, replace mode;
// argument 0 places it on the byte grid, 5 off it.
void PictureRowsPage(benchmark::State& state) {
  const int x = static_cast<int>(state.range(0));
  std::vector<std::uint8_t> row(bitmapBlockSize(kPageWidth - 16, 1));
  std::mt19937 random(3);
  for (std::uint8_t& byte : row) byte = static_cast<std::uint8_t>(random());
  setBitmapSize(row.data(), kPageWidth - 16, 1);
  for (auto _ : state) {
    forEachBand([&](int top) {
      const int rows = std::min(kBandRows, kPageHeight - top);
      for (int y = 0; y < rows; ++y) blitBitmapClipped(x, y, row.data(), kBlitReplace);
    });
  }
  countPageBytes(state);
}
BENCHMARK(PictureRowsPage)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

// Patterned ellipses and rounded-rectangle corners spread over the page, each redrawn in every band it
// touches, then their outlines.
void EllipseFillsPage(benchmark::State& state) {
  struct Box {
    int x1, y1, x2, y2;
  };
  const std::vector<Box> boxes = {{100, 100, 2300, 1500}, {300, 1400, 1100, 3200}, {1200, 1600, 2200, 2400},
                                  {1300, 2500, 1500, 2700}, {1600, 2500, 2300, 3200}};
  for (auto _ : state) {
    forEachBand([&](int top) {
      for (const Box& b : boxes) {
        if (b.y2 < top || b.y1 >= top + kBandRows) continue;
        expandFillPattern(kHatch, 3, 3);
        rasterSetColour(0);
        rasterEllipse(kRasterFill, b.x1, b.y1 - top, b.x2, b.y2 - top, top);
        expandFillPattern(nullptr, 0, 0);
        rasterEllipse(2, b.x1, b.y1 - top, b.x2, b.y2 - top, top);
        const int r = 31;
        const int x1 = b.x1, y1 = b.y1 - top;
        rasterArc(kRasterFill, x1, y1, x1 + 2 * r, y1 + 2 * r, x1 + r, y1, x1, y1 + r, top);
      }
    });
  }
  countPageBytes(state);
}
BENCHMARK(EllipseFillsPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
