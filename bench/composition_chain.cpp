// links: ik_composition ik_stories
// A 32-page document: a 200 KB story through 64 chained frames (two columns a page), in a table font.
// Measures a full composition of the chain, and recomposition of one frame after typing a character in
// the middle of the story.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "document/composition/composition.h"
#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tables/id_table.h"
#include "platform/memory/machine_memory.h"

namespace {

int gSize = 10;
int tableSelect(int, int size, std::uint16_t, FontMetrics* m) {
  gSize = size;
  *m = {static_cast<std::int16_t>(size * 20), static_cast<std::int16_t>(size * 12),
        static_cast<std::int16_t>(size * 15), 255};
  return 0;
}
void tableWidths(std::uint16_t* out) {
  for (int c = 0; c < 256; ++c) out[c] = static_cast<std::uint16_t>((c == ' ' ? 50 : c < 32 ? 0 : 90) * gSize / 10);
}
int noPairs(int, int, int) { return 0; }

constexpr int kFrames = 64;
constexpr std::uint32_t kTextSize = 200 * 1024;

struct Document {
  std::uint16_t story = 0;
  std::uint16_t frames[kFrames] = {};

  Document() {
    char folder[] = "/tmp/ik-bench-XXXXXX";
    setenv("TMP", mkdtemp(folder), 1);
    memory::setMachineMemory(memory::machineMemoryFromEnvironment());
    const char* argv[] = {"IK.LYT"};
    globalParseSwitches(1, argv);
    globalInit();
    DocumentState& s = documentState();
    s.header = globalAlloc(0, kDocHeaderSize);
    initDocHeaderBytes(static_cast<std::uint8_t*>(globalLock(s.header)));
    globalUnlock(s.header);
    s.storyTable = createIdTable(16);
    s.frameTable = createIdTable(kFrames);
    s.currentPage = 1;
    setCompositionFont({tableSelect, tableWidths, noPairs});

    static const char* const kWords[] = {"composition", "of", "the", "story", "through", "frames", "walking",
                                         "a", "understanding", "columns", "and", "pages"};
    std::string text;
    for (int n = 0; text.size() < kTextSize - 16; ++n) {
      text += kWords[(n * 7 + n / 5) % 12];
      text += n % 97 == 96 ? "\r" : " ";
    }
    text += '\r';
    story = createStory(64, static_cast<std::uint32_t>(text.size() + 1024), 0);
    auto* record = static_cast<std::uint8_t*>(globalLock(getStoryRecord(story)));
    const Handle textHandle = doc::u16At(record, kStoryText);
    std::memcpy(globalLock(textHandle), text.data(), text.size());
    globalUnlock(textHandle);
    doc::putU32(record, kStoryLength, static_cast<std::uint32_t>(text.size()));
    // A heavily formatted story: a change of size every 400 characters.
    for (std::uint32_t at = 0; at < text.size(); at += 400)
      record = insertStyleRun(getStoryRecord(story), record, 0, 2500 | std::uint32_t{9 + at / 400 % 3} << 16, at);
    globalUnlock(getStoryRecord(story));

    std::uint16_t previous = 0;
    for (int n = 0; n < kFrames; ++n) {
      frames[n] = createTextFrame(64, story, 0);
      auto* f = static_cast<std::uint8_t*>(globalLock(getFrameRecord(frames[n])));
      doc::putU16(f, kFrameBox + 0, static_cast<std::uint16_t>(n % 2 ? 6300 : 720));
      doc::putU16(f, kFrameBox + 2, 720);
      doc::putU16(f, kFrameBox + 4, static_cast<std::uint16_t>(n % 2 ? 11519 : 5939));
      doc::putU16(f, kFrameBox + 6, 15119);
      f[kFrameAttrs + kAttrHyphenation] = 1;
      globalUnlock(getFrameRecord(frames[n]));
      linkFrameAfter(story, previous, frames[n]);
      previous = frames[n];
    }
  }

  void composeAll() {
    for (std::uint16_t id : frames) composeFrame(id, 0);
  }
};

Document& document() {
  static Document d;
  return d;
}

void BM_ComposeChain(benchmark::State& state) {
  Document& d = document();
  for (auto _ : state) d.composeAll();
}
BENCHMARK(BM_ComposeChain)->Unit(benchmark::kMillisecond);

// Types one character into a middle frame as the editor does (text, runs and the later lines' offsets
// move by one) and recomposes that frame from the edited line; then takes the character out again.
void BM_RecomposeAfterTyping(benchmark::State& state) {
  Document& d = document();
  d.composeAll();
  const std::uint16_t frame = d.frames[kFrames / 2];
  const Handle fh = getFrameRecord(frame), sh = getStoryRecord(d.story);
  bool insert = true;
  for (auto _ : state) {
    auto* f = static_cast<std::uint8_t*>(globalLock(fh));
    auto* s = static_cast<std::uint8_t*>(globalLock(sh));
    auto* t = static_cast<std::uint8_t*>(globalLock(doc::u16At(s, kStoryText)));
    const int editedLine = 20;
    const std::uint32_t at = doc::u32At(f + frameLineOffset(editedLine), kLineStart) + 3;
    std::uint32_t length = doc::u32At(s, kStoryLength);
    if (insert) {
      std::memmove(t + at + 1, t + at, length - at);
      t[at] = 'e';
      ++length;
    } else {
      std::memmove(t + at, t + at + 1, length - at - 1);
      --length;
    }
    doc::putU32(s, kStoryLength, length);
    for (int n = 0; n < doc::u16At(s, kStoryRunCount); ++n) {
      std::uint8_t* run = s + storyRunOffset(n);
      if (doc::u32At(run, kRunStart) > at) doc::putU32(run, kRunStart, doc::u32At(run, kRunStart) + (insert ? 1 : -1));
    }
    for (int n = editedLine + 1; n <= doc::u16At(f, kFrameLineCount); ++n) {
      std::uint8_t* l = f + frameLineOffset(n);
      doc::putU32(l, kLineStart, doc::u32At(l, kLineStart) + (insert ? 1 : -1));
    }
    globalUnlock(doc::u16At(s, kStoryText));
    globalUnlock(sh);
    globalUnlock(fh);
    composeFrame(frame, editedLine);
    insert = !insert;
  }
}
BENCHMARK(BM_RecomposeAfterTyping)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
