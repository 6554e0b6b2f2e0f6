// links: ik_view_session ik_docdesc
// Typing one character in the middle of a long story: a 32-page document whose story runs through 64
// linked frames (two columns a page), headless at 640 x 480. BM_Recompose measures the story change and
// the recomposition from the cursor's line; BM_TypeAndRedraw the whole keystroke through the editor:
// the story change, the recomposition and the redraw of the changed lines. Each reports the 99th
// percentile of its keystrokes (p99_us); the argument is the story's size in KB, up to the largest the
// editor's conventional memory holds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "document/composition/composition.h"
#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "editor/stories/story_edit.h"
#include "editor/text/text_entry.h"
#include "bench/view_bench_session.h"

namespace {

constexpr std::uint32_t kLastEdited = 110000;

std::string chainDocument(int kilobytes) {
  std::string d = "document\n";
  std::string frames;
  for (int p = 1; p <= 32; ++p) {
    d += "page\n";
    for (int c = 0; c < 2; ++c) {
      const int id = 2 * (p - 1) + c + 1, x = 720 + c * 5580;
      d += "  frame " + std::to_string(id) + " box=" + std::to_string(x) + ",720," + std::to_string(x + 5219) + ",14399\n";
      frames += (id > 1 ? "," : "") + std::to_string(id);
    }
  }
  d += "story 1 frames=" + frames + "\n";
  const std::string paragraph =
      "A paragraph of a long story typed into the middle, set in twelve points, long enough to wrap a few times.";
  for (int size = 0; size < kilobytes * 1024; size += static_cast<int>(paragraph.size()) + 1)
    d += "  paragraph \"" + paragraph + "\"\n";
  return d;
}

std::uint32_t storyLength() {
  const Handle h = getStoryRecord(1);
  const std::uint32_t length = doc::u32At(static_cast<const std::uint8_t*>(globalLock(h)), kStoryLength);
  globalUnlock(h);
  return length;
}

struct Session {
  ViewBenchSession view;
  explicit Session(int kilobytes) {
    view.open(chainDocument(kilobytes), ViewScale::Normal);
    composeThroughFrame(64);
    // Editing opens in the frame holding the middle of the story.
    // The 64 frames hold about 180 KB: in a longer story the cursor stays within them.
    const auto middle = static_cast<std::int32_t>(std::min<std::uint32_t>(storyLength() / 2, kLastEdited));
    if (!showStoryPosition(1, middle)) throw std::runtime_error("no frame holds the story's middle");
  }
  ~Session() { endTextEditing(); }
};

double percentile99(std::vector<double>& us) {
  if (us.empty()) return 0;
  std::sort(us.begin(), us.end());
  return us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

void BM_TypeAndRedraw(benchmark::State& state) {
  Session session(static_cast<int>(state.range(0)));
  const std::uint32_t before = storyLength();
  std::vector<double> us;
  int n = 0;
  for (auto _ : state) {
    EventRecord key;
    key.type = kEventKey;
    key.code = ++n % 6 == 0 ? ' ' : 'e';
    const auto t0 = std::chrono::steady_clock::now();
    handleEditKey(key);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["p99_us"] = percentile99(us);
  if (storyLength() - before != static_cast<std::uint32_t>(n)) state.SkipWithError("keystrokes were refused");
}

// The story change and recomposition alone, as typing makes them: one byte in, the later line starts
// moved, the frame composed from the line.
void BM_Recompose(benchmark::State& state) {
  Session session(static_cast<int>(state.range(0)));
  const std::uint16_t frameId = editedFrameId();
  std::vector<double> us;
  int n = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const Handle fh = getFrameRecord(frameId);
    auto* f = static_cast<std::uint8_t*>(globalLock(fh));
    const Handle sh = getStoryRecord(1);
    auto* s = static_cast<std::uint8_t*>(globalLock(sh));
    if (reserveStoryText(s, 1, 128) != 1) {
      globalUnlock(sh);
      globalUnlock(fh);
      state.SkipWithError("the story text could not grow");
      break;
    }
    const std::uint32_t length = doc::u32At(s, kStoryLength);
    auto* text = static_cast<std::uint8_t*>(globalLock(doc::u16At(s, kStoryText)));
    const std::int32_t at = textCursor().offset;
    std::memmove(text + at + 1, text + at, length - static_cast<std::uint32_t>(at));
    text[at] = ++n % 6 == 0 ? ' ' : 'e';
    doc::putU32(s, kStoryLength, length + 1);
    const int line = std::max(textCursor().line, 1);
    for (int k = line + 1; k <= doc::i16At(f, kFrameLineCount); ++k) {
      std::uint8_t* l = f + frameLineOffset(k);
      doc::putU32(l, kLineStart, doc::u32At(l, kLineStart) + 1);
    }
    globalUnlock(doc::u16At(s, kStoryText));
    globalUnlock(sh);
    globalUnlock(fh);
    composeFrame(frameId, line);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    textCursor().offset = at + 1;
  }
  state.counters["p99_us"] = percentile99(us);
}

}  // namespace

BENCHMARK(BM_Recompose)->Arg(50)->Arg(100)->Arg(200)->Arg(300)->Arg(400)->Arg(480)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeAndRedraw)->Arg(50)->Arg(100)->Arg(200)->Arg(300)->Arg(400)->Arg(480)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
