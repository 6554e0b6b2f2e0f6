// Composition in a table font: a table of small cases (breaks, tabs, alignment, kerning, spacing,
// hyphenation, frames), and the recomposition invariant over random stories, chains and edits.
#include <algorithm>
#include <random>

#include "tests/composition/story_fixture.h"

namespace comptest {
namespace {

using Compose = StoryDocument;

struct FrameSetup {
  int width = 1000, height = 2000;
  std::uint16_t size = 12;
  char align = 'L';
  char vertical = 'T';
  int charSpacing = 0, lineSpacing = 0, paraSpacing = 0, firstIndent = 0;
  bool kerning = false, hyphenation = false;
  std::uint16_t kernThreshold = 12;
};

std::uint16_t frameFor(std::uint16_t story, const FrameSetup& s) {
  const std::uint16_t id = StoryDocument::makeFrame(story, s.width, s.height);
  StoryDocument::withFrame(id, [&](std::uint8_t* f) {
    std::uint8_t* a = f + kFrameAttrs;
    doc::putU16(a, kAttrSize, s.size);
    a[kAttrAlignment] = static_cast<std::uint8_t>(s.align);
    f[kFrameVerticalAlign] = static_cast<std::uint8_t>(s.vertical);
    doc::putU16(a, kAttrCharSpacing, static_cast<std::uint16_t>(s.charSpacing));
    doc::putU16(a, kAttrLineSpacing, static_cast<std::uint16_t>(s.lineSpacing));
    doc::putU16(a, kAttrParaSpacing, static_cast<std::uint16_t>(s.paraSpacing));
    doc::putU16(a, kAttrFirstIndent, static_cast<std::uint16_t>(s.firstIndent));
    doc::putU16(a, kAttrKerning, s.kerning);
    doc::putU16(a, kAttrKernThreshold, s.kernThreshold);
    a[kAttrHyphenation] = s.hyphenation;
  });
  return id;
}

struct Expect {
  std::uint32_t start;
  int width, count, flags, x;
};

struct Case {
  const char* name;
  std::string text;
  FrameSetup setup;
  std::vector<Expect> lines;
};

TEST_F(Compose, CaseTable) {
  FrameSetup narrow;
  narrow.width = 450;
  FrameSetup kern14 = narrow;
  kern14.width = 2000;
  kern14.size = 14;
  kern14.kerning = true;
  FrameSetup kern12 = kern14;
  kern12.size = 12;
  FrameSetup hyphen;
  hyphen.width = 900;
  hyphen.hyphenation = true;
  FrameSetup right;
  right.align = 'R';
  FrameSetup centre;
  centre.align = 'C';
  FrameSetup spaced;
  spaced.charSpacing = 10;
  FrameSetup indent;
  indent.firstIndent = 200;
  indent.width = 500;
  FrameSetup tabs;
  tabs.width = 3000;
  const Case cases[] = {
      // A word wider than the frame breaks at the first character that does not fit.
      {"long word", "abcdefgh", narrow, {{0, 400, 4, 0, 0}, {4, 400, 5, 0, 0}}},
      // A space that reaches the limit ends the line without width; the break point cuts "ab cd" lines.
      {"space at limit", "abcd efg", narrow, {{0, 400, 5, 0, 0}, {5, 300, 4, 0, 0}}},
      {"break point", "ab cdef", narrow, {{0, 200, 2, 0, 0}, {3, 400, 5, 0, 0}}},
      // Spaces after a break point are skipped; the next line starts at the first non-space.
      {"spaces skipped", "ab   cdef", narrow, {{0, 200, 2, 0, 0}, {5, 400, 5, 0, 0}}},
      {"right", "ab", right, {{0, 200, 3, 0, 800}}},
      {"centre", "ab", centre, {{0, 200, 3, 0, 400}}},
      {"character spacing", "ab", spaced, {{0, 220, 3, 0, 0}}},
      // The first line of a paragraph is indented; the next line is not.
      {"first indent", "ab cd", indent, {{0, 200, 2, 0, 200}, {3, 200, 3, 0, 0}}},
      // Kerning only above the threshold, never after a space, never for pairs not listed.
      {"kerned", "AVA V", kern14, {{0, 4 * 116 + 70 - 17, 6, 0, 0}}},
      {"threshold", "AVA V", kern12, {{0, 460, 6, 0, 0}}},
      // Left tab to 720; a decimal tab puts the point of "12.5" on the stop at 1440.
      {"left tab", "a\tb", tabs, {{0, 820, 4, 0, 0}}},
      // Hyphenation: "walking" at the limit is broken before "ing" with the hyphen.
      {"hyphenated", "go walking", hyphen, {{0, 200 + 60 + 400 + 40, 7, 1, 0}, {7, 300, 4, 0, 0}}},
      // A discretionary hyphen is the word's only break; it has no width.
      {"discretionary", "xy abcd\x1f" "efgh", hyphen, {{0, 200 + 60 + 400 + 40, 7, 1, 0}, {7, 400, 6, 0, 0}}},
  };
  for (const Case& c : cases) {
    const std::uint16_t story = makeStory(c.text);
    const std::uint16_t frame = frameFor(story, c.setup);
    ASSERT_EQ(composeFrame(frame, 0), 0) << c.name;
    const std::vector<LineFields> lines = linesOf(frame);
    ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const Expect& e = c.lines[n];
      EXPECT_EQ(lines[n].start, e.start) << c.name << " line " << n;
      EXPECT_EQ(lines[n].width, e.width) << c.name << " line " << n;
      EXPECT_EQ(lines[n].count, e.count) << c.name << " line " << n;
      EXPECT_EQ(lines[n].flags, e.flags) << c.name << " line " << n;
      EXPECT_EQ(lines[n].x, e.x) << c.name << " line " << n;
    }
    freeStory(story);
  }
}

TEST_F(Compose, DecimalTabAlignsThePoint) {
  FrameSetup tabs;
  tabs.width = 3000;
  const std::uint16_t story = makeStory("\t12.5");
  const std::uint16_t frame = frameFor(story, tabs);
  withFrame(frame, [](std::uint8_t* f) { f[kFrameAttrs + kAttrTabTypes] = 'D'; });
  ASSERT_EQ(composeFrame(frame, 0), 0);
  // "12" measures 200 and lands its end on the stop at 720; then "12.5".
  EXPECT_EQ(linesOf(frame).at(0).width, 520 + 400);
}

TEST_F(Compose, NoKerningAcrossAnAttributeChange) {
  FrameSetup s;
  s.width = 3000;
  s.size = 14;
  s.kerning = true;
  const std::uint16_t story = makeStory("AVAV");
  addRun(story, 0, 256, 14, 0);
  addRun(story, 0, 256, 14, 3);  // same look, but a change of attributes before the last V
  const std::uint16_t frame = frameFor(story, s);
  ASSERT_EQ(composeFrame(frame, 0), 0);
  // Kerned A-V at 1 only (not at 3): 4 x 116 less 17; the CR adds nothing.
  EXPECT_EQ(linesOf(frame).at(0).width, 4 * 116 - 17);
}

TEST_F(Compose, LinesThatDoNotFitGoToTheNextFrame) {
  FrameSetup s;
  s.width = 450;
  s.height = 500;  // two lines of 240
  const std::uint16_t story = makeStory("aaa bbb ccc ddd");
  const std::uint16_t first = frameFor(story, s);
  const std::uint16_t second = makeFrame(story, 450, 2000, first);
  ASSERT_EQ(composeFrame(first, 0), 0);
  EXPECT_EQ(linesOf(first).size(), 2u);
  EXPECT_EQ(textStartOf(second), 8u);
  EXPECT_FALSE(isFrameComposed(second));
  ASSERT_EQ(composeThroughFrame(second), 0);
  EXPECT_EQ(linesOf(second).at(0).start, 8u);
  EXPECT_EQ(linesOf(second).size(), 2u);
}

TEST_F(Compose, BottomAlignmentMovesEveryLineDown) {
  FrameSetup s;
  s.width = 2000;
  s.height = 4000;
  s.vertical = 'B';
  s.lineSpacing = 760;  // three lines of 240 + 760 fill 3000 twips
  const std::uint16_t story = makeStory("a\rb\rc");
  const std::uint16_t frame = frameFor(story, s);
  ASSERT_EQ(composeFrame(frame, 0), 0);
  const auto lines = linesOf(frame);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].top, 1000);
  EXPECT_EQ(lines[2].top, 3000);
}

TEST_F(Compose, NegativeLineSpacingStillEnds) {
  FrameSetup s;
  s.width = 50;  // no character fits: every line is empty
  s.height = 300;
  s.lineSpacing = -1000;
  const std::uint16_t story = makeStory("abc");
  const std::uint16_t frame = frameFor(story, s);
  ASSERT_EQ(composeFrame(frame, 0), 0);
  for (const LineFields& l : linesOf(frame)) EXPECT_EQ(l.count, 0);
}

TEST_F(Compose, LinesHoldAtMost255Characters) {
  FrameSetup s;
  s.width = 30000;
  s.size = 1;  // characters of 8 twips
  std::string text;
  for (int n = 0; n < 100; ++n) text += "abc ";
  const std::uint16_t story = makeStory(text);
  const std::uint16_t frame = frameFor(story, s);
  ASSERT_EQ(composeFrame(frame, 0), 0);
  const auto lines = linesOf(frame);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].count, 251);  // cut back to the last space before the 256th character
  EXPECT_EQ(lines[1].start, 252u);
}

// The recomposition invariant.

struct Chain {
  std::uint16_t story;
  std::vector<std::uint16_t> frames;
};

std::string randomText(std::mt19937& rng) {
  static const char* const kWords[] = {"the", "walking", "understanding", "nation", "a", "composition", "AV",
                                       "To", "running", "x", "extraordinarily", "tickling", "handling",
                                       "12.50", "wal\x1fking", "supercalifragilistic", "b"};
  std::string text;
  const int words = std::uniform_int_distribution<int>(5, 120)(rng);
  for (int n = 0; n < words; ++n) {
    text += kWords[rng() % std::size(kWords)];
    const int gap = rng() % 12;
    text += gap == 0 ? "\r" : gap == 1 ? "\t" : gap == 2 ? "  " : " ";
  }
  return text;
}

Chain randomChain(std::mt19937& rng) {
  Chain c;
  c.story = StoryDocument::makeStory(randomText(rng));
  std::uint32_t length = 0;
  StoryDocument::withStory(c.story, [&](std::uint8_t* s, std::uint8_t*) { length = doc::u32At(s, kStoryLength); });
  const int runs = rng() % 6;
  for (int n = 0; n < runs; ++n) {
    const std::uint32_t at = rng() % length;
    if (rng() % 3 == 0) {
      const std::uint16_t style = rng() % 2;
      StoryDocument::addRun(c.story, 1, 0xFFFF, style, at);
      StoryDocument::addRun(c.story, 0, 0xFFFF, style, std::min<std::uint32_t>(length - 1, at + 1 + rng() % 40));
    } else {
      StoryDocument::addRun(c.story, static_cast<std::uint16_t>(rng() % 2 ? 0x80 : 0), 2500,
                            static_cast<std::uint16_t>(8 + rng() % 12), at);
    }
  }
  const int frames = 1 + rng() % 3;
  std::uint16_t previous = 0;
  for (int n = 0; n < frames; ++n) {
    FrameSetup s;
    s.width = 300 + rng() % 3000;
    s.height = 300 + rng() % 3000;
    s.align = "LRCF"[rng() % 4];
    s.kerning = rng() % 2;
    s.hyphenation = rng() % 2;
    s.charSpacing = rng() % 3 == 0 ? 7 : 0;
    s.lineSpacing = rng() % 3 == 0 ? 30 : 0;
    s.paraSpacing = rng() % 3 == 0 ? 50 : 0;
    s.firstIndent = rng() % 3 == 0 ? 150 : 0;
    const std::uint16_t id = StoryDocument::makeFrame(c.story, s.width, s.height, previous);
    StoryDocument::withFrame(id, [&](std::uint8_t* f) {
      std::uint8_t* a = f + kFrameAttrs;
      a[kAttrAlignment] = static_cast<std::uint8_t>(s.align);
      doc::putU16(a, kAttrKerning, s.kerning);
      a[kAttrHyphenation] = s.hyphenation;
      doc::putU16(a, kAttrCharSpacing, static_cast<std::uint16_t>(s.charSpacing));
      doc::putU16(a, kAttrLineSpacing, static_cast<std::uint16_t>(s.lineSpacing));
      doc::putU16(a, kAttrParaSpacing, static_cast<std::uint16_t>(s.paraSpacing));
      doc::putU16(a, kAttrFirstIndent, static_cast<std::uint16_t>(s.firstIndent));
      if (rng() % 4 == 0) f[kFrameParagraphStyle] = 1 + rng() % 2;
    });
    c.frames.push_back(id);
    previous = id;
  }
  return c;
}

std::vector<std::uint8_t> frameBytes(std::uint16_t id) {
  std::vector<std::uint8_t> bytes;
  StoryDocument::withFrame(id, [&](std::uint8_t* f) {
    const int lines = doc::u16At(f, kFrameLineCount);
    bytes.assign(f, f + frameRecordSize(lines));
    doc::putU16(bytes.data(), kFrameLineIndex, 0);  // which lines were recomposed differs by design
  });
  return bytes;
}

// An edit as the text editor makes it: the text changes at `at`, runs after it move, and the lines
// after the edited line move by the same amount.
void edit(std::uint16_t story, std::uint16_t frame, std::uint32_t at, bool insert, char c, int& editedLine) {
  StoryDocument::withStory(story, [&](std::uint8_t* s, std::uint8_t* t) {
    std::uint32_t length = doc::u32At(s, kStoryLength);
    if (insert) {
      std::memmove(t + at + 1, t + at, length - at);
      t[at] = static_cast<std::uint8_t>(c);
      ++length;
    } else {
      std::memmove(t + at, t + at + 1, length - at - 1);
      --length;
    }
    doc::putU32(s, kStoryLength, length);
    for (int n = 0; n < doc::u16At(s, kStoryRunCount); ++n) {
      std::uint8_t* run = s + storyRunOffset(n);
      const std::uint32_t start = doc::u32At(run, kRunStart);
      if (start > at || (insert && start == at && at > 0))
        doc::putU32(run, kRunStart, insert ? start + 1 : std::max(start - 1, at));
    }
  });
  StoryDocument::withFrame(frame, [&](std::uint8_t* f) {
    const int lines = doc::u16At(f, kFrameLineCount);
    editedLine = 1;
    for (int n = 1; n <= lines; ++n)
      if (doc::u32At(f + frameLineOffset(n), kLineStart) <= at) editedLine = n;
    for (int n = editedLine + 1; n <= lines; ++n) {
      std::uint8_t* l = f + frameLineOffset(n);
      doc::putU32(l, kLineStart, doc::u32At(l, kLineStart) + (insert ? 1 : -1));
    }
  });
}

TEST_F(Compose, RecomposingFromTheEditedLineEqualsAFullComposition) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 300; ++round) {
    const Chain chain = randomChain(rng);
    for (std::uint16_t id : chain.frames) ASSERT_EQ(composeFrame(id, 0), 0);
    const std::uint16_t frame = chain.frames[rng() % chain.frames.size()];
    std::uint32_t from = 0, to = 0;
    withFrame(frame, [&](std::uint8_t* f) {
      from = doc::u32At(f, kFrameTextStart);
      const int lines = doc::u16At(f, kFrameLineCount);
      if (lines) {
        const std::uint8_t* last = f + frameLineOffset(lines);
        to = doc::u32At(last, kLineStart) + last[kLineCount];
      }
    });
    if (to <= from + 1) {
      freeStory(chain.story);
      continue;
    }
    const std::uint32_t at = from + rng() % (to - from - 1);
    const bool insert = rng() % 3 != 0;
    const char c = " eaxV\r\t\x1f"[rng() % 8];
    int editedLine = 1;
    edit(chain.story, frame, at, insert, c, editedLine);

    // The same frame composed in full from a copy of its record.
    const std::uint16_t copy = createTextFrame(4, chain.story, 0);
    const std::vector<std::uint8_t> before = frameBytes(frame);
    withFrame(copy, [&](std::uint8_t* f) {
      std::memcpy(f + 2, before.data() + 2, kFrameHeaderSize - 2);
      doc::putU16(f, kFrameLineCount, 0);
      doc::putU16(f, kFrameLineCapacity, 4);
      doc::putU16(f, kFrameNext, 0);
    });
    ASSERT_EQ(composeFrame(frame, editedLine), 0);
    ASSERT_EQ(composeFrame(copy, 0), 0);

    std::vector<std::uint8_t> got = frameBytes(frame), want = frameBytes(copy);
    ASSERT_EQ(linesOf(frame), linesOf(copy)) << "round " << round << " edit at " << at;
    for (auto* bytes : {&got, &want}) {
      doc::putU16(bytes->data(), kFrameId, 0);
      doc::putU16(bytes->data(), kFrameNext, 0);
      doc::putU16(bytes->data(), kFrameLineCapacity, 0);
      doc::putU16(bytes->data(), kFrameRenderStart, 0);
    }
    EXPECT_EQ(got, want) << "round " << round;
    if (chain.frames.back() != frame) {
      const std::uint16_t next = chain.frames[std::find(chain.frames.begin(), chain.frames.end(), frame) -
                                              chain.frames.begin() + 1];
      const std::uint32_t startAfterPartial = textStartOf(next);
      withFrame(copy, [&](std::uint8_t* f) { doc::putU16(f, kFrameNext, next); });
      ASSERT_EQ(composeFrame(copy, 0), 0);
      EXPECT_EQ(textStartOf(next), startAfterPartial) << "round " << round;
    }
    freeFrame(copy);
    freeStory(chain.story);
  }
}

TEST_F(Compose, TypingInALongParagraphRecomposesAFewLines) {
  std::string text;
  for (int n = 0; n < 400; ++n) text += "word ";
  const std::uint16_t story = makeStory(text);
  const std::uint16_t frame = makeFrame(story, 3000, 30000);
  ASSERT_EQ(composeFrame(frame, 0), 0);
  const std::size_t lineCount = linesOf(frame).size();
  ASSERT_GT(lineCount, 50u);
  int editedLine = 0;
  edit(story, frame, 1002, true, 'x', editedLine);
  resetComposedLineCount();
  ASSERT_EQ(composeFrame(frame, editedLine), 0);
  EXPECT_LE(composedLineCount(), 4u);
  EXPECT_EQ(linesOf(frame).size(), lineCount);
}

}  // namespace
}  // namespace comptest
