// The composer. One frame is composed line by line; composeLine sets one line from its start offset
// and the attributes in effect there, and knows nothing of the lines around it, so that recomposing
// from a line repeats exactly what a full composition does.
#include <algorithm>
#include <bitset>
#include <cstring>

#include "document/composition/composition.h"
#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/composition/kerning.h"
#include "document/hyphenation/hyphenation.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "document/stories/text_attrs.h"
#include "foundation/tables/block_access.h"
#include "foundation/tables/id_table.h"

using doc::i16At;
using doc::putU16;
using doc::putU32;
using doc::u16At;
using doc::u32At;

namespace {

constexpr int kLineGrowth = 10;
constexpr int kMaxLineChars = 255;
constexpr int kHyphenPositionsTried = 4;

bool gHyphenation = true;
std::uint32_t gComposedLines = 0;
CompositionFont gFont = {fontSelect, fontGetWidths, ifKernPair};

// The attributes and font in effect as composition moves forward through the story.
struct Attributes {
  RunCursor cursor;
  std::uint32_t nextChange = 0;
  std::uint32_t lastChange = 0;  // offset of the last run boundary passed
  FontMetrics metrics{};
  std::uint16_t widths[256] = {};

  Attributes(const std::uint8_t* story, const std::uint8_t* frame, std::span<const std::uint8_t> styles,
             std::uint32_t offset)
      : cursor(story, frame, styles) {
    moveTo(offset);
  }
  const std::uint8_t* a() const { return cursor.attrs(); }
  int word(std::size_t at) const { return i16At(a(), at); }
  void moveTo(std::uint32_t offset) {
    nextChange = cursor.advanceTo(offset);
    lastChange = offset;
    gFont.select(word(kAttrFont), word(kAttrSize), static_cast<std::uint16_t>(word(kAttrFlags)), &metrics);
    gFont.getWidths(widths);
  }
};

struct Break {
  bool valid = false;
  int width = 0, count = 0, height = 0, ascent = 0;
  std::uint32_t offset = 0;  // the space
};

struct Line {
  std::uint32_t start = 0;
  int width = 0, count = 0, x = 0, ascent = 0, top = 0, height = 0;
  std::uint8_t flags = 0;
  bool endsParagraph = false;
  int lineSpacing = 0, paraSpacing = 0;
};

struct Composer {
  const std::uint8_t* text;
  std::uint32_t length;
  int frameWidth;
  Attributes attrs;
  Attributes saved;  // the attributes at the start of the line, kept when they change within it
  bool savedValid = false;

  // State of the line being set.
  Line line;
  int x = 0, xStart = 0, rightLimit = 0;
  std::uint32_t offset = 0;
  int kernPrevious = 0;

  Composer(const std::uint8_t* t, std::uint32_t len, int width, const std::uint8_t* story,
           const std::uint8_t* frame, std::span<const std::uint8_t> styles, std::uint32_t start)
      : text(t), length(len), frameWidth(width), attrs(story, frame, styles, start), saved(attrs) {}

  void refreshIfDue() {
    if (offset < attrs.nextChange) return;
    if (!savedValid) {
      saved = attrs;
      savedValid = true;
    }
    attrs.moveTo(offset);
  }

  void raiseMetrics() {
    line.height = std::max<int>(line.height, attrs.metrics.lineHeight);
    line.ascent = std::max<int>(line.ascent, attrs.metrics.ascent);
  }

  // Takes the character at `offset` into the line; returns what it added to x.
  int takeChar() {
    refreshIfDue();
    const std::uint8_t c = text[offset];
    int add = 0;
    if (c == kCharTab) {
      const int type = tabTypeAt(frameWidth, attrs.a(), x);
      int to = x;
      if (type == 'L') to = findTabStop(frameWidth, attrs.a(), x, 9);
      if (type == 'D')
        to = alignDecimalTab({text, length}, offset, x, rightLimit, frameWidth, attrs.a(),
                             [this](std::uint8_t c) { return int{attrs.widths[c]}; });
      add = to - x;
    } else if (c != kCharDiscretionary) {
      add = attrs.widths[c] + attrs.word(kAttrCharSpacing);
      if (attrs.word(kAttrKerning) && attrs.word(kAttrSize) > attrs.word(kAttrKernThreshold) && kernPrevious &&
          offset != attrs.lastChange)
        add -= kernPair(attrs.word(kAttrFont), attrs.word(kAttrSize), kernPrevious, c, attrs.metrics.emWidth);
    }
    x += add;
    line.width += add;
    ++line.count;
    ++offset;
    kernPrevious = c;
    return add;
  }

  void cutTo(const Break& b) {
    line.width = b.width;
    line.count = b.count;
    line.height = b.height;
    line.ascent = b.ascent;
  }

  // Hyphenation of the word that did not fit: true when the line now ends in a hyphen or before the
  // current character (no break point), false when the caller cuts it at the break point as usual.
  bool hyphenateAtLimit(const Break& space, int overflowAdd) {
    if (!gHyphenation || !attrs.a()[kAttrHyphenation] || line.count <= 1) return false;
    const std::uint32_t from = space.valid ? space.offset + 1 : line.start;
    char word[41];
    const std::uint32_t wordStart = from + extractWord(text, length, word, from);
    if (!word[0]) return false;
    std::uint16_t breaks[hyphenation::kMaxBreaks];
    hyphenate(word, breaks);
    if (breaks[0] < 2) return false;

    const Line before = line;  // with the character that did not fit
    const int xBefore = x;
    const std::uint32_t offsetBefore = offset;
    if (savedValid) attrs = saved;
    if (space.valid) {
      cutTo(space);
      offset = line.start + space.count;
      kernPrevious = offset > line.start ? text[offset - 1] : 0;
    } else {
      line.width = 0;
      line.count = 0;
      line.height = attrs.metrics.lineHeight;
      line.ascent = attrs.metrics.ascent;
      offset = line.start;
      kernPrevious = 0;
    }
    x = xStart + line.width;

    Break hyphen;
    for (int k = 0; k < kHyphenPositionsTried && k < hyphenation::kMaxBreaks && breaks[k]; ++k) {
      const std::uint32_t end = wordStart + breaks[k] - 1;
      while (offset < end && offset < length) {
        takeChar();
        raiseMetrics();
      }
      const int hyphenWidth = attrs.widths['-'] + attrs.word(kAttrCharSpacing);
      if (x + hyphenWidth >= rightLimit) break;
      hyphen = {true, line.width + hyphenWidth, line.count, line.height, line.ascent, offset};
    }
    if (hyphen.valid) {
      cutTo(hyphen);
      line.flags |= kLineHyphenated;
      return true;
    }
    if (space.valid) return false;
    line = before;
    line.width -= overflowAdd;
    --line.count;
    x = xBefore - overflowAdd;
    offset = offsetBefore - 1;
    return true;
  }

  Line composeLine(std::uint32_t start, int top, int leftIndent, int rightIndent) {
    line = Line{};
    line.start = start;
    offset = start;
    savedValid = false;
    if (offset >= attrs.nextChange) attrs.moveTo(offset);
    const std::uint8_t previous = start == 0 ? kCharCR : text[start - 1];
    xStart = leftIndent + attrs.word(kAttrLeftMargin) + (previous == kCharCR ? attrs.word(kAttrFirstIndent) : 0);
    rightLimit = frameWidth - rightIndent - attrs.word(kAttrRightMargin);
    x = xStart;
    line.height = attrs.metrics.lineHeight;
    line.ascent = attrs.metrics.ascent;
    kernPrevious = 0;
    Break space;
    while (x <= rightLimit && offset < length) {
      const std::uint8_t c = text[offset];
      if (line.count == kMaxLineChars) {
        if (space.valid) cutTo(space);
        break;
      }
      if (c == kCharCR) {
        ++line.count;
        ++offset;
        line.endsParagraph = true;
        break;
      }
      if (c == ' ' && line.count > 0 && text[offset - 1] != ' ')
        space = {true, line.width, line.count, line.height, line.ascent, offset};
      const int add = takeChar();
      if (c == kCharTab || c == kCharDiscretionary) continue;
      if (x < rightLimit) {
        raiseMetrics();
        continue;
      }
      if (c == ' ') {
        line.width -= add;  // the space ends the line and adds no width
        break;
      }
      if (hyphenateAtLimit(space, add)) break;
      if (space.valid) {
        cutTo(space);
      } else {
        line.width -= add;
        --line.count;
      }
      break;
    }
    line.lineSpacing = attrs.word(kAttrLineSpacing);
    line.paraSpacing = attrs.word(kAttrParaSpacing);
    const int slack = rightLimit - line.width - xStart;
    const std::uint8_t align = attrs.a()[kAttrAlignment];
    line.x = xStart + (slack > 0 ? (align == 'R' ? slack : align == 'C' ? slack / 2 : 0) : 0);
    line.top = top;
    // The next line starts from the attributes at this line's start (or later), never from ones that
    // lie beyond where it starts.
    if (savedValid) attrs = saved;
    savedValid = false;
    ++gComposedLines;
    return line;
  }
};

void writeLine(std::uint8_t* l, const Line& line, int top) {
  putU32(l, kLineStart, line.start);
  putU16(l, kLineWidth, static_cast<std::uint16_t>(line.width));
  l[kLineCount] = static_cast<std::uint8_t>(line.count);
  l[kLineFlags] = line.flags;
  putU16(l, kLineX, static_cast<std::uint16_t>(line.x));
  putU16(l, kLineAscent, static_cast<std::uint16_t>(line.ascent));
  putU16(l, kLineTop, static_cast<std::uint16_t>(top));
  putU16(l, kLineHeight, static_cast<std::uint16_t>(line.height));
}

// A line that begins inside a word: the line before it was broken in that word, and its hyphenation
// depended on the word's letters on this line.
bool beginsInsideWord(const std::uint8_t* text, std::uint32_t length, std::uint32_t start) {
  return start > 0 && start < length && text[start - 1] != ' ' && text[start - 1] != kCharCR;
}

// The locked records of one frame's composition.
struct Locks {
  Handle frame, story, text;
  std::uint8_t* f = nullptr;
  const std::uint8_t* s = nullptr;
  const std::uint8_t* t = nullptr;
  tables::BlockAccess styles{documentState().styleTable};
  Locks(Handle fr, Handle st, Handle tx) : frame(fr), story(st), text(tx) {}
  ~Locks() {
    if (f) globalUnlock(frame);
    if (s) globalUnlock(story);
    if (t) globalUnlock(text);
  }
};

}  // namespace

CompositionFont setCompositionFont(const CompositionFont& font) {
  const CompositionFont previous = gFont;
  gFont.select = font.select ? font.select : fontSelect;
  gFont.getWidths = font.getWidths ? font.getWidths : fontGetWidths;
  gFont.kernPair = font.kernPair ? font.kernPair : ifKernPair;
  return previous;
}

const CompositionFont& compositionFont() { return gFont; }
void enableHyphenation() { gHyphenation = true; }
void disableHyphenation() { gHyphenation = false; }
bool hyphenationEnabled() { return gHyphenation; }
std::uint32_t composedLineCount() { return gComposedLines; }
void resetComposedLineCount() { gComposedLines = 0; }

std::uint32_t lineContinuation(const std::uint8_t* text, std::uint32_t length, std::uint32_t start, int count) {
  std::uint32_t next = start + count;
  if (next == 0 || next >= length) return std::min(next, length);
  const std::uint8_t last = text[next - 1];
  if (count > 0 && last != ' ' && last != kCharCR && text[next] == ' ')
    while (next < length && text[next] == ' ') ++next;
  return next;
}

int composeFrame(std::uint16_t id, int fromLine) {
  const Handle frameHandle = getFrameRecord(id);
  if (!frameHandle) return 0;
  Handle storyHandle = kNoHandle;
  {
    tables::BlockAccess f(frameHandle);
    if (!f || f.bytes().size() < kFrameHeaderSize) return 0;
    storyHandle = getStoryRecord(u16At(f.bytes().data(), kFrameStory));
  }
  if (!storyHandle) return 0;
  Handle textHandle = kNoHandle;
  {
    tables::BlockAccess s(storyHandle);
    if (!s || s.bytes().size() < kStoryHeaderSize) return 0;
    textHandle = u16At(s.bytes().data(), kStoryText);
  }
  if (!textHandle) return 0;

  Locks locks(frameHandle, storyHandle, textHandle);
  locks.f = static_cast<std::uint8_t*>(globalLock(frameHandle));
  locks.s = static_cast<const std::uint8_t*>(globalLock(storyHandle));
  locks.t = static_cast<const std::uint8_t*>(globalLock(textHandle));
  if (!locks.f || !locks.s || !locks.t) return 0;
  // The run table must lie inside the story block.
  if (storyRecordSize(u16At(locks.s, kStoryRunCount)) > globalSize(storyHandle)) return 0;
  std::uint8_t* f = locks.f;
  const std::uint8_t* text = locks.t;
  const std::uint32_t length = std::min(u32At(locks.s, kStoryLength), globalSize(textHandle));
  const std::span<const std::uint8_t> styles =
      locks.styles ? styleTableBytes(locks.styles.bytes().data(), static_cast<std::uint32_t>(locks.styles.bytes().size()))
                   : std::span<const std::uint8_t>{};

  const int topInset = i16At(f, kFrameTopInset);
  const int heightLimit =
      topInset + (i16At(f, kFrameBox + 6) - i16At(f, kFrameBox + 2) - topInset - i16At(f, kFrameBottomInset) + 1);
  const int frameWidth = i16At(f, kFrameBox + 4) - i16At(f, kFrameBox + 0) + 1;
  const char verticalAlign = static_cast<char>(f[kFrameVerticalAlign]);

  // Where to start: a full composition, or the old lines up to the start line are kept.
  const int oldCount = std::min<int>(u16At(f, kFrameLineCount), u16At(f, kFrameLineCapacity));
  const int asked = fromLine - 1;
  bool recompose = fromLine >= 1 && asked < oldCount && verticalAlign == 'T';
  int index = 0;
  if (recompose) {
    index = asked > 0 ? asked - 1 : 0;
    while (index > 0 && beginsInsideWord(text, length, u32At(f + frameLineOffset(index + 1), kLineStart))) --index;
    recompose = u32At(f + frameLineOffset(index + 1), kLineStart) <= length;
  }
  if (!recompose) index = 0;
  int y = recompose ? i16At(f + frameLineOffset(index + 1), kLineTop) : topInset;
  std::uint32_t offset =
      recompose ? u32At(f + frameLineOffset(index + 1), kLineStart) : std::min(u32At(f, kFrameTextStart), length);

  Composer composer(text, length, frameWidth, locks.s, f, styles, offset);
  bool topChanged = false, stoppedEarly = false, dropped = false;
  int lines = index;
  std::uint32_t end = offset;
  while (offset < length && y <= heightLimit) {
    if (index >= u16At(f, kFrameLineCapacity)) {
      if (!growFrameLines(frameHandle, index + kLineGrowth)) {
        locks.f = f = static_cast<std::uint8_t*>(globalLock(frameHandle));
        putU16(f, kFrameLineCount, static_cast<std::uint16_t>(lines));
        putU16(f, kFrameFlags, u16At(f, kFrameFlags) & ~kFrameComposed);
        return -1;
      }
      locks.f = f = static_cast<std::uint8_t*>(globalLock(frameHandle));
      if (!f) return -1;
    }
    putU16(f, kFrameLineIndex, static_cast<std::uint16_t>(index));
    std::uint8_t* record = f + frameLineOffset(index + 1);
    std::uint8_t old[kFrameLineSize];
    std::memcpy(old, record, kFrameLineSize);
    const Line line = composer.composeLine(offset, y, i16At(record, kLineLeftIndent), i16At(record, kLineRightIndent));
    const int paragraph = line.endsParagraph ? line.paraSpacing : 0;
    if (y + line.height + paragraph > heightLimit) {
      end = line.start;  // the line does not fit: it goes to the next frame
      dropped = true;
      break;
    }
    writeLine(record, line, y);
    lines = index + 1;
    const bool keptBefore = recompose && index < oldCount;
    if (keptBefore && index > asked && !topChanged && std::memcmp(old, record, kFrameLineSize) == 0) {
      lines = oldCount;
      const std::uint8_t* last = f + frameLineOffset(oldCount);
      end = lineContinuation(text, length, u32At(last, kLineStart), last[kLineCount]);
      stoppedEarly = true;
      break;
    }
    if (keptBefore && i16At(old, kLineTop) != y) topChanged = true;
    offset = lineContinuation(text, length, line.start, line.count);
    end = offset;
    y += std::max(1, line.height + line.lineSpacing + paragraph);
    ++index;
    if (y > heightLimit) break;
  }
  if (!stoppedEarly && !dropped && offset >= length) end = length;
  putU16(f, kFrameLineCount, static_cast<std::uint16_t>(lines));

  if (!stoppedEarly && (verticalAlign == 'C' || verticalAlign == 'B') && heightLimit - y > 0) {
    const int shift = verticalAlign == 'C' ? (heightLimit - y) / 2 : heightLimit - y;
    for (int n = 1; n <= lines; ++n) {
      std::uint8_t* l = f + frameLineOffset(n);
      putU16(l, kLineTop, static_cast<std::uint16_t>(i16At(l, kLineTop) + shift));
    }
  }
  putU16(f, kFrameFlags, u16At(f, kFrameFlags) | kFrameComposed);

  // Every later frame of the chain starts where this one ends and must be composed again.
  std::bitset<kMaxId + 1> seen;
  seen[id] = true;
  for (std::uint16_t next = u16At(f, kFrameNext); next && !seen[next];) {
    seen[next] = true;
    const Handle h = getFrameRecord(next);
    tables::BlockAccess bytes(h);
    if (!bytes || bytes.bytes().size() < kFrameHeaderSize) break;
    std::uint8_t* n = bytes.bytes().data();
    putU16(n, kFrameFlags, u16At(n, kFrameFlags) & ~kFrameComposed);
    putU32(n, kFrameTextStart, end);
    next = u16At(n, kFrameNext);
  }
  return 0;
}
