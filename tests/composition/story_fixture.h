// An open document for story and composition tests: header, style table (two styles of our own), story
// and frame tables on a running memory manager, with composition measuring in a table font:
// at 12 points every character is 100 twips wide, 'M' 150, a space 60, '-' 40; widths scale with the
// size; line height is size x 20, ascent size x 15. The kerning table kerns "AV" by 10 % and "To" by 20 %.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/composition/composition.h"
#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/composition/kerning.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "document/stories/text_attrs.h"
#include "foundation/tables/id_table.h"
#include "tests/tables/memory_session.h"

namespace comptest {

inline int gSize = 12;

inline int tableSelect(int, int size, std::uint16_t, FontMetrics* metrics) {
  gSize = size;
  metrics->lineHeight = static_cast<std::int16_t>(size * 20);
  metrics->emWidth = static_cast<std::int16_t>(150 * size / 12);
  metrics->ascent = static_cast<std::int16_t>(size * 15);
  metrics->last = 255;
  return 0;
}

inline int tableWidth(int c, int size) {
  const int base = c == 'M' ? 150 : c == ' ' ? 60 : c == '-' ? 40 : c < 32 ? 0 : 100;
  return base * size / 12;
}

inline void tableWidths(std::uint16_t* out) {
  for (int c = 0; c < 256; ++c) out[c] = static_cast<std::uint16_t>(tableWidth(c, gSize));
}

inline int noScalerPairs(int, int, int) { return 0; }

inline std::vector<std::uint8_t> kerningTable() {
  std::vector<std::uint8_t> t(kKerningTableSize, 0);
  const char* pairs[] = {"AV", "To"};
  const std::int8_t percent[] = {10, 20};
  for (int n = 0; n < 2; ++n) {
    t[2 + 2 * n] = static_cast<std::uint8_t>(pairs[n][0]);
    t[3 + 2 * n] = static_cast<std::uint8_t>(pairs[n][1]);
    t[2 + 2 * kKerningPairs + n] = static_cast<std::uint8_t>(percent[n]);
  }
  return t;
}

// A style table of two styles: 1 "Heading" sets bold (0x80) at 18 points and 'C'; 2 "Wide" sets
// character spacing 20 and leaves the size unset (255).
inline Handle makeStyleTable() {
  const std::uint32_t size = kStyleTableHead + 2 * kStyleRecordSize;
  const Handle h = globalAlloc(0, size);
  auto* t = static_cast<std::uint8_t*>(globalLock(h));
  std::memset(t, 0xFF, size);
  t[0] = t[1] = 0;
  std::uint8_t* heading = t + kStyleTableHead;
  doc::putU16(heading, kAttrFlags, 0x80);
  doc::putU16(heading, kAttrSize, 18);
  heading[kAttrAlignment] = 'C';
  doc::putText(heading, kStyleName, kStyleNameSize, "Heading");
  std::uint8_t* wide = heading + kStyleRecordSize;
  doc::putU16(wide, kAttrCharSpacing, 20);
  doc::putText(wide, kStyleName, kStyleNameSize, "Wide");
  globalUnlock(h);
  return h;
}

class StoryDocument : public iktest::MemorySession {
 public:
  void SetUp() override {
    MemorySession::SetUp();
    startDocument();
  }
  void TearDown() override {
    endDocument();
    MemorySession::TearDown();
  }

  void startDocument() {
    DocumentState& s = documentState();
    s = DocumentState{};
    s.header = globalAlloc(0, kDocHeaderSize);
    initDocHeaderBytes(static_cast<std::uint8_t*>(globalLock(s.header)));
    globalUnlock(s.header);
    s.styleTable = makeStyleTable();
    s.storyTable = createIdTable(16);
    s.frameTable = createIdTable(16);
    s.currentPage = s.firstPageNumber = s.pageCount = 1;
    previousFont = setCompositionFont({tableSelect, tableWidths, noScalerPairs});
    const auto kern = kerningTable();
    setKerningTable(kern);
    enableHyphenation();
  }

  void endDocument() {
    freeStories();
    DocumentState& s = documentState();
    for (Handle h : {s.header, s.styleTable, s.storyTable, s.frameTable})
      if (h) globalUnlockFree(h);
    s = DocumentState{};
    setCompositionFont(previousFont);
  }

  // A story holding `text` (a CR is added when it does not end in one), with room to grow.
  static std::uint16_t makeStory(const std::string& body) {
    std::string text = body;
    if (text.empty() || text.back() != '\r') text += '\r';
    const std::uint16_t id = createStory(8, static_cast<std::uint32_t>(text.size() + 256), 0);
    EXPECT_NE(id, 0);
    withStory(id, [&](std::uint8_t* s, std::uint8_t* t) {
      std::memcpy(t, text.data(), text.size());
      doc::putU32(s, kStoryLength, static_cast<std::uint32_t>(text.size()));
    });
    return id;
  }

  template <typename Fn>
  static void withStory(std::uint16_t id, Fn fn) {
    const Handle record = getStoryRecord(id);
    auto* s = static_cast<std::uint8_t*>(globalLock(record));
    const Handle text = doc::u16At(s, kStoryText);
    auto* t = static_cast<std::uint8_t*>(globalLock(text));
    fn(s, t);
    globalUnlock(text);
    globalUnlock(record);
  }

  static void addRun(std::uint16_t story, std::uint16_t word0, std::uint16_t word1, std::uint16_t word2,
                     std::uint32_t offset) {
    const Handle record = getStoryRecord(story);
    auto* s = static_cast<std::uint8_t*>(globalLock(record));
    ASSERT_NE(insertStyleRun(record, s, word0, word1 | std::uint32_t{word2} << 16, offset), nullptr);
    globalUnlock(record);
  }

  // A frame of the story with a box of width x height twips, linked after `after` (0: the first).
  static std::uint16_t makeFrame(std::uint16_t story, int width, int height, std::uint16_t after = 0) {
    const std::uint16_t id = createTextFrame(4, story, 0);
    EXPECT_NE(id, 0);
    withFrame(id, [&](std::uint8_t* f) {
      doc::putU16(f, kFrameBox + 0, 1000);
      doc::putU16(f, kFrameBox + 2, 2000);
      doc::putU16(f, kFrameBox + 4, static_cast<std::uint16_t>(1000 + width - 1));
      doc::putU16(f, kFrameBox + 6, static_cast<std::uint16_t>(2000 + height - 1));
      doc::putU16(f, kFrameTopInset, 0);
      doc::putU16(f, kFrameBottomInset, 0);
      doc::putU16(f, kFrameAttrs + kAttrLeftMargin, 0);
      doc::putU16(f, kFrameAttrs + kAttrRightMargin, 0);
    });
    linkFrameAfter(story, after, id);
    return id;
  }

  template <typename Fn>
  static void withFrame(std::uint16_t id, Fn fn) {
    const Handle h = getFrameRecord(id);
    auto* f = static_cast<std::uint8_t*>(globalLock(h));
    ASSERT_NE(f, nullptr);
    fn(f);
    globalUnlock(h);
  }

  struct LineFields {
    std::uint32_t start;
    int width, count, flags, x, ascent, top, height;
    bool operator==(const LineFields&) const = default;
  };

  static std::vector<LineFields> linesOf(std::uint16_t id) {
    std::vector<LineFields> lines;
    withFrame(id, [&](std::uint8_t* f) {
      for (int n = 1; n <= doc::u16At(f, kFrameLineCount); ++n) {
        const std::uint8_t* l = f + frameLineOffset(n);
        lines.push_back({doc::u32At(l, kLineStart), doc::i16At(l, kLineWidth), l[kLineCount], l[kLineFlags],
                         doc::i16At(l, kLineX), doc::i16At(l, kLineAscent), doc::i16At(l, kLineTop),
                         doc::i16At(l, kLineHeight)});
      }
    });
    return lines;
  }

  static std::uint32_t textStartOf(std::uint16_t id) {
    std::uint32_t start = 0;
    withFrame(id, [&](std::uint8_t* f) { start = doc::u32At(f, kFrameTextStart); });
    return start;
  }

  CompositionFont previousFont{};
};

inline std::ostream& operator<<(std::ostream& os, const StoryDocument::LineFields& l) {
  return os << "{start " << l.start << " width " << l.width << " count " << l.count << " flags " << l.flags
            << " x " << l.x << " ascent " << l.ascent << " top " << l.top << " height " << l.height << "}";
}

}  // namespace comptest
