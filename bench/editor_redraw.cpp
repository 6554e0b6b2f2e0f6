// links: ik_view_session ik_docdesc
// The full redraw of the layout editor's page view at 640 x 480: a page of 400 objects (rectangles with
// and without fills, rounded rectangles, ellipses, lines), and a page of four text frames full of text
// in the real fonts.
#include <benchmark/benchmark.h>
#include <string>

#include "bench/view_bench_session.h"

namespace {

std::string objectsPage() {
  std::string d = "document\npage\n";
  const char* kinds[] = {"rectangle", "rounded", "ellipse", "line"};
  for (int n = 0; n < 400; ++n) {
    const int x = 360 + (n % 20) * 540, y = 360 + (n / 20) * 720;
    d += std::string("  ") + kinds[n % 4] + " box=" + std::to_string(x) + "," + std::to_string(y) + "," +
         std::to_string(x + 480) + "," + std::to_string(y + 600) + (n % 3 == 0 && n % 4 != 3 ? " fill=2 pattern=AA55AA55AA55AA55" : "") +
         "\n";
  }
  return d;
}

std::string framesPage() {
  std::string d = "document\npage\n";
  const int boxes[4][4] = {{720, 720, 5759, 7199}, {6120, 720, 11159, 7199}, {720, 7560, 5759, 14039}, {6120, 7560, 11159, 14039}};
  for (int f = 0; f < 4; ++f) {
    d += "  frame " + std::to_string(f + 1) + " box=" + std::to_string(boxes[f][0]) + "," + std::to_string(boxes[f][1]) +
         "," + std::to_string(boxes[f][2]) + "," + std::to_string(boxes[f][3]) + "\n";
  }
  d += "story 1 frames=1,2,3,4\n";
  for (int p = 0; p < 60; ++p)
    d += "  paragraph \"Paragraph " + std::to_string(p) +
         " of a long story that fills four frames of a page, set in the serif face at twelve points, "
         "justified in every frame so that the spaces share the free width.\"\n";
  for (int f = 1; f <= 4; ++f) d += "  frame " + std::to_string(f) + " align='F'\n";
  return d;
}

void redraw(benchmark::State& state, const std::string& description, ViewScale scale) {
  ViewBenchSession session;
  session.open(description, scale);
  ikview::drawPage();  // composes the frames once
  for (auto _ : state) ikview::drawPage();
}

// Condensed, the whole page is in the view: all 400 objects are drawn.
void BM_RedrawObjects(benchmark::State& state) { redraw(state, objectsPage(), ViewScale::Condensed); }
// At the actual size the view shows the top two frames; condensed, all four.
void BM_RedrawTextFrames(benchmark::State& state) { redraw(state, framesPage(), ViewScale::Normal); }
void BM_RedrawTextFramesCondensed(benchmark::State& state) { redraw(state, framesPage(), ViewScale::Condensed); }

}  // namespace

BENCHMARK(BM_RedrawObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawTextFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawTextFramesCondensed)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
