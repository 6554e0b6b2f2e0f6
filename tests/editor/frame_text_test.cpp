// Frame text on screen: glyphs where composition put them, full justification with and without spaces,
// the cell font, the interrupted render and its continuation, page numbers and headers.
#include <cstring>
#include <vector>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/fonts/font_layer.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "document/stories/text_attrs.h"
#include "editor/objects/page_objects_view.h"
#include "editor/text/frame_render.h"
#include "editor/workspace/workspace.h"
#include "foundation/services/program_services.h"
#include "platform/bios/bios.h"
#include "tests/editor/editor_fixture.h"

namespace {

struct Glyph {
  int x, y;
  std::vector<std::uint8_t> image;
};
std::vector<Glyph> glyphs;

void recordGlyph(int x, int y, const void* image, std::uint16_t, std::uint16_t) {
  const auto* p = static_cast<const std::uint8_t*>(image);
  const int w = p[0] | p[1] << 8, h = p[2] | p[3] << 8;
  glyphs.push_back({x, y, std::vector<std::uint8_t>(p, p + 4 + (w + 7) / 8 * h)});
}

// The glyphs the font layer draws while `draw` runs, instead of drawing them.
template <class F>
std::vector<Glyph> recordGlyphs(F draw) {
  ProgramServices services = programServices();
  const ProgramServices saved = services;
  services.putMonoImage = recordGlyph;
  setProgramServices(services);
  glyphs.clear();
  draw();
  setProgramServices(saved);
  return glyphs;
}

// Line n (from 1) of frame `id`.
struct LineInfo {
  int frameLeft, frameTop, frameRight, x, top, ascent, width, count;
  std::uint32_t start;
};
LineInfo frameLine(int id, int n) {
  const Handle h = getFrameRecord(static_cast<std::uint16_t>(id));
  const auto* f = static_cast<const std::uint8_t*>(globalLock(h));
  const std::uint8_t* l = f + frameLineOffset(n);
  const LineInfo info{doc::i16At(f, kFrameBox),   doc::i16At(f, kFrameBox + 2), doc::i16At(f, kFrameBox + 4),
                      doc::i16At(l, kLineX),      doc::i16At(l, kLineTop),      doc::i16At(l, kLineAscent),
                      doc::i16At(l, kLineWidth),  l[kLineCount],                doc::u32At(l, kLineStart)};
  globalUnlock(h);
  return info;
}
int lineCount(int id) {
  const Handle h = getFrameRecord(static_cast<std::uint16_t>(id));
  const auto* f = static_cast<const std::uint8_t*>(globalLock(h));
  const int n = doc::i16At(f, kFrameLineCount);
  globalUnlock(h);
  return n;
}

std::string oneFrame(const std::string& frameSettings, const std::string& text, const std::string& head = "document") {
  return head + "\npage\n  frame 1 box=1440,1440,5759,7199\nstory 1 frames=1\n  paragraph \"" + text +
         "\"\n  frame 1 " + frameSettings + "\n";
}

// The rightmost ink column of a screen row range, left of column `right`.
int rightmostInk(int y1, int y2, int right) {
  const PageView& v = pageView();
  for (int x = right - 1; x >= v.viewLeft; --x)
    for (int y = y1; y <= y2; ++y)
      if (ikview::screenPixel(x, y) == 0) return x;
  return -1;
}

}  // namespace

TEST_F(EditorViewTest, GlyphsStandWhereCompositionPutThem) {
  open(oneFrame("align='L'", "Hello world, this is the first line of a frame that runs on to a second one."));
  const auto drawn = recordGlyphs([] { ikview::drawPage(); });
  ASSERT_GE(lineCount(1), 2);
  // The first glyph of each line: the font layer's own glyph for the line's first character, at the
  // line's start and baseline on screen, one pixel right and down.
  FontMetrics metrics;
  {
    const Handle h = getFrameRecord(1);
    const auto* f = static_cast<const std::uint8_t*>(globalLock(h));
    const int font = doc::u16At(f, kFrameAttrs + kAttrFont), size = doc::u16At(f, kFrameAttrs + kAttrSize);
    const std::uint16_t flags = doc::u16At(f, kFrameAttrs + kAttrFlags);
    globalUnlock(h);
    fontSelect(font, size, flags, &metrics);
  }
  for (const int n : {1, 2}) {
    const LineInfo l = frameLine(1, n);
    const int x = pageToScreenX(twipsToViewX(l.frameLeft + l.x)) + 1;
    const int y = pageToScreenY(twipsToViewY(l.frameTop + l.top + l.ascent)) + 1;
    const char first = n == 1 ? 'H' : [&] {
      const Handle story = getStoryRecord(1);
      const auto* s = static_cast<const std::uint8_t*>(globalLock(story));
      const auto* text = static_cast<const char*>(globalLock(doc::u16At(s, kStoryText)));
      const char c = text[l.start];
      globalUnlock(doc::u16At(s, kStoryText));
      globalUnlock(story);
      return c;
    }();
    const auto expected = recordGlyphs([&] { fontDrawChar(x, y, first); });
    ASSERT_EQ(expected.size(), 1u);
    const auto it = std::find_if(drawn.begin(), drawn.end(), [&](const Glyph& g) {
      return g.x == expected[0].x && g.y == expected[0].y && g.image == expected[0].image;
    });
    EXPECT_NE(it, drawn.end()) << "line " << n << ": '" << first << "' at " << x << "," << y;
  }
  // And on screen: every ink pixel of the first glyph (1 bits: the layer draws glyphs inverted) is ink.
  ikview::drawPage();
  const Glyph& g = drawn.front();
  const int w = g.image[0] | g.image[1] << 8, h = g.image[2] | g.image[3] << 8;
  int ink = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (g.image[4 + y * ((w + 7) / 8) + x / 8] & (0x80 >> (x % 8))) {
        EXPECT_EQ(pixel(g.x + x, g.y + y), kInk);
        ++ink;
      }
  EXPECT_GT(ink, 10);
}

TEST_F(EditorViewTest, FullJustificationSharesTheFreeWidthAmongTheSpaces) {
  const std::string text = "Many short words fill this line and then the next one and one more after it.";
  open(oneFrame("align='L'", text));
  ikview::drawPage();
  const LineInfo l = frameLine(1, 1);
  const int y1 = pageToScreenY(twipsToViewY(l.frameTop + l.top)), y2 = pageToScreenY(twipsToViewY(l.frameTop + l.top + l.ascent));
  const int frameRight = pageToScreenX(twipsToViewX(l.frameRight));
  const int leftRagged = rightmostInk(y1, y2, frameRight);
  open(oneFrame("align='F'", text));
  ikview::drawPage();
  const int justified = rightmostInk(y1, y2, frameRight);
  EXPECT_GT(justified, leftRagged);
  EXPECT_GE(justified, frameRight - 8) << "the line ends at the frame's right edge";
  EXPECT_LE(justified, frameRight);
  // The last line of the story is not stretched.
  const LineInfo last = frameLine(1, lineCount(1));
  const int ly = pageToScreenY(twipsToViewY(last.frameTop + last.top + last.ascent));
  const int lastJustified = rightmostInk(ly - 3, ly, frameRight);
  open(oneFrame("align='L'", text));
  ikview::drawPage();
  EXPECT_EQ(lastJustified, rightmostInk(ly - 3, ly, frameRight));
}

TEST_F(EditorViewTest, AJustifiedLineWithoutSpacesIsDrawnAsItIs) {
  // One word longer than the frame: its lines are cut inside the word and have no spaces to share.
  const std::string word(120, 'W');
  open(oneFrame("align='L' hyphenation=0", word + " end."));
  ikview::drawPage();
  const auto ragged = framebuffer();
  ASSERT_GE(lineCount(1), 2);
  open(oneFrame("align='F' hyphenation=0", word + " end."));
  ikview::drawPage();
  EXPECT_EQ(framebuffer(), ragged);
  EXPECT_EQ(justificationShare(500, 0), 0);
  EXPECT_EQ(justificationShare(500, 3), 166);
  EXPECT_EQ(justificationShare(-10, 3), 0);
}

TEST_F(EditorViewTest, TheCellFontDrawsEveryCharacterAsACellWhereItsWidthPutsIt) {
  open(oneFrame("align='L'", "A\tE F", "document text-display=0"));
  ikview::drawPage();
  const LineInfo l = frameLine(1, 1);
  const int y = pageToScreenY(twipsToViewY(l.frameTop + l.top)) + 1;
  const int x = pageToScreenX(twipsToViewX(l.frameLeft + l.x)) + 1;
  const char* row = host::machine()->shadowText[y / 16];
  EXPECT_EQ(row[x / 8], 'A');
  // The tab goes to the first stop, half an inch from the frame's left edge: "E" stands there.
  const int tab = pageToScreenX(twipsToViewX(l.frameLeft + 720)) + 1;
  EXPECT_EQ(row[tab / 8], 'E');
}

TEST_F(EditorViewTest, AnInterruptedRenderContinuedGivesTheSameScreen) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "Line " + std::to_string(i) + " of a frame long enough for many lines on screen. ";
  open(oneFrame("align='F'", text));
  ikview::drawPage();
  const auto whole = framebuffer();
  const int lines = lineCount(1);
  ASSERT_GE(lines, 12);

  clearPageView();
  setRenderInterruptible(1);
  RenderState& rs = editorState().render;
  int stops = 0;
  ASSERT_TRUE(bios::stuffKey('a'));
  drawPageObjects();
  while (rs.renderResume != 0 && stops < 100) {
    ++stops;
    const Handle frame = getFrameRecord(1);
    auto* f = static_cast<std::uint8_t*>(globalLock(frame));
    EXPECT_EQ(doc::u16At(f, kFrameRenderStart), stops + 1) << "a key stops the render after each line";
    const auto* story = static_cast<const std::uint8_t*>(globalLock(getStoryRecord(1)));
    const Handle textHandle = doc::u16At(story, kStoryText);
    const auto* t = static_cast<const std::uint8_t*>(globalLock(textHandle));
    if (stops < 5) bios::stuffKey('a');  // four more keys, then the rest in one go
    continueFrameRender(f, story, t);
    globalUnlock(textHandle);
    globalUnlock(getStoryRecord(1));
    globalUnlock(frame);
  }
  setRenderInterruptible(0);
  EXPECT_EQ(stops, 5);
  EXPECT_EQ(rs.renderEndLine, 0);
  EXPECT_EQ(framebuffer(), whole);
}

TEST_F(EditorViewTest, APageNumberIsCentredAndHeadersShowTheirFields) {
  open(R"(document number-style=1 number-prefix="Page" first-page-number=5 text-display=0
header-field centre text="Issue # of &N"
page
page
  page-number box=1440,1440,5759,2159
  header box=1440,360,10799,719 position=1
)", 2);
  ikview::drawPage();
  // The page number's ink is centred in its box (80..319 across, 80..119 down, outline excluded).
  int left = 1000, right = -1, top = 1000, bottom = -1;
  for (int y = 82; y <= 117; ++y)
    for (int x = 82; x <= 317; ++x)
      if (pagePixel(x, y) == kInk) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  ASSERT_GE(right, 0);
  EXPECT_NEAR(left - 80, 319 - right, 6) << "the text measured with its trailing blank";
  EXPECT_NEAR(top - 80, 119 - bottom, 4);
  // The header's text stands in its box.
  int ink = 0;
  for (int y = 21; y < 39; ++y)
    for (int x = 81; x < 200; ++x) ink += pagePixel(x, y) == kInk;
  EXPECT_GT(ink, 20);
}

TEST_F(EditorViewTest, AHyphenatedLineEndsInAHyphen) {
  // Two composed lines of "abcdefgh", the first cut after "abcd" by hyphenation.
  open(R"(document text-display=0
page
  frame 1 box=1440,1440,5759,7199
story 1 frames=1
  text "abcdefgh"
  frame 1 flags=1
  line start=0 count=4 flags=1 width=400 x=0 top=0 height=320 ascent=240
  line start=4 count=4 flags=0 width=400 x=0 top=320 height=320 ascent=240
)");
  ikview::drawPage();
  auto rowAt = [](int topTwips) {
    const int y = pageToScreenY(twipsToViewY(1440 + topTwips)) + 1;
    return std::string(host::machine()->shadowText[y / 16], 80);
  };
  EXPECT_NE(rowAt(0).find('-'), std::string::npos);
  EXPECT_EQ(rowAt(320).find('-'), std::string::npos);
}

TEST_F(EditorViewTest, PairsAreKernedOnlyAboveTheThreshold) {
  // "AV" at 24 points: kerned with a threshold of 12 points, not with one of 30.
  auto secondGlyphX = [&](int threshold) {
    open(oneFrame("size=24 kerning=1 kern-above=" + std::to_string(threshold), "AV"));
    const auto drawn = recordGlyphs([] { ikview::drawPage(); });
    EXPECT_EQ(drawn.size(), 2u);
    return drawn.size() == 2 ? drawn[1].x - drawn[0].x : 0;
  };
  const int kerned = secondGlyphX(12), plain = secondGlyphX(30);
  EXPECT_LT(kerned, plain);
}
