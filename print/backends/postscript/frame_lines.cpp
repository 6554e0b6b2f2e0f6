#include "print/backends/postscript/frame_lines.h"

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/composition/kerning.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "document/stories/text_attrs.h"
#include "print/status/status_box.h"

using doc::i16At;
using doc::putU16;
using doc::u16At;
using doc::u32At;

namespace {

struct Walk {
  const std::uint8_t* story;
  const std::uint8_t* frame;
  const std::uint8_t* text;
  std::uint32_t length;
  const FrameTextCallbacks& calls;
  std::uint8_t attrs[kWorkingAttrsSize] = {};
  FontMetrics metrics{};

  int attr(std::size_t at) const { return i16At(attrs, at); }
  int frameLeft() const { return i16At(frame, kFrameBox); }
  int frameWidth() const { return i16At(frame, kFrameBox + 4) - frameLeft() + 1; }

  // Reads the attributes at `offset` and selects their font; returns the next run's offset through
  // `nextRun` and the selection's code.
  int loadAttrs(std::uint32_t offset, std::uint32_t& nextRun) {
    nextRun = getAttrsAtOffset(story, frame, attrs, static_cast<std::int32_t>(offset));
    return calls.selectFont(attr(kAttrFont), attr(kAttrSize), u16At(attrs, kAttrFlags), &metrics);
  }

  // The extra width of each space of a fully justified line, and how many spaces take it.
  void justification(const std::uint8_t* line, std::uint32_t pos, int& spaces, int& extra) const {
    spaces = 0;
    extra = 0;
    if (attrs[kAttrAlignment] != 'F') return;
    int n = line[kLineCount];
    std::uint32_t p = pos + n - 1;
    if (p + 2 >= length) return;  // the story's last line is not stretched
    while (n > 0 && text[p] == ' ') --p, --n;
    if (text[p] == kCharCR) return;
    for (int k = 0; k < n; ++k)
      if (text[p - k] == ' ') ++spaces;
    if (spaces == 0) return;
    const int room = frameWidth() - (i16At(line, kLineX) + i16At(line, kLineRightIndent) + attr(kAttrRightMargin));
    extra = (room - i16At(line, kLineWidth)) / spaces;
  }
};

}  // namespace

int drawFrameLines(std::uint8_t* frame, const std::uint8_t* story, const std::uint8_t* text, int firstLine,
                   int lastLine, const FrameTextCallbacks& calls) {
  Walk walk{story, frame, text, u32At(story, kStoryLength), calls};
  int cursor = firstLine;
  putU16(frame, kFrameRenderStart, static_cast<std::uint16_t>(cursor));
  const int lineCount = i16At(frame, kFrameLineCount);
  if (cursor > lineCount || cursor > lastLine) return 0;

  const std::uint8_t* first = frame + frameLineOffset(cursor);
  std::uint32_t nextRun = 0;
  if (const int rc = walk.loadAttrs(u32At(first, kLineStart), nextRun); rc != 0) return rc;
  std::int64_t runStart = -1;
  const int left = walk.frameLeft();
  const int top = i16At(frame, kFrameBox + 2);

  for (; cursor <= lineCount && cursor <= lastLine; putU16(frame, kFrameRenderStart, static_cast<std::uint16_t>(++cursor))) {
    const std::uint8_t* line = frame + frameLineOffset(cursor);
    std::uint32_t pos = u32At(line, kLineStart);
    int spaces = 0, extra = 0;
    walk.justification(line, pos, spaces, extra);
    int x = left + i16At(line, kLineX);
    const int y = top + i16At(line, kLineTop) + i16At(line, kLineAscent);
    int previous = 0;
    const int rightLimit = walk.frameWidth() - i16At(line, kLineRightIndent) - walk.attr(kAttrRightMargin);

    for (int k = line[kLineCount]; k > 0 && pos < walk.length; --k, ++pos) {
      if (pos >= nextRun) {
        runStart = nextRun;
        const int rc = walk.loadAttrs(pos, nextRun);
        if (rc != 0 && calls.fontChangeFailureEnds) return rc;
      }
      const std::uint8_t c = text[pos];
      if (c == kCharCR) break;
      if (c == kCharTab) {
        int relative = x - left;
        const int type = tabTypeAt(walk.frameWidth(), walk.attrs, relative);
        if (type == 'L') relative = findTabStop(walk.frameWidth(), walk.attrs, relative, 9);
        if (type == 'D')
          relative = alignDecimalTab({text, walk.length}, pos, relative, rightLimit, walk.frameWidth(), walk.attrs,
                                     [&calls](std::uint8_t ch) { return calls.charWidth(ch); });
        x = left + relative;
      } else if (c != kCharDiscretionary) {
        if (walk.attr(kAttrKerning) != 0 && walk.attr(kAttrSize) > walk.attr(kAttrKernThreshold) && previous != 0 &&
            static_cast<std::int64_t>(pos) != runStart)
          x -= kernPair(walk.attr(kAttrFont), walk.attr(kAttrSize), previous, c, walk.metrics.emWidth);
        if (const int rc = calls.drawChar(x + 1, y + 1, c); rc != 0) return rc;
        x += calls.charWidth(c) + walk.attr(kAttrCharSpacing);
        if (spaces > 0 && c == ' ') {
          x += extra;
          --spaces;
        }
      }
      previous = c;
    }
    if (line[kLineFlags] & kLineHyphenated) calls.drawChar(x + 1, y + 1, '-');
  }
  return 0;
}

int drawFrameText(std::uint16_t frameId, const FrameTextCallbacks& calls) {
  const Handle frameHandle = getFrameRecord(frameId);
  if (frameHandle == 0) return 0;
  auto* frame = static_cast<std::uint8_t*>(globalLock(frameHandle));
  if (frame == nullptr) {
    prtOutOfMemory();
    return 1;
  }
  const Handle storyHandle = getStoryRecord(u16At(frame, kFrameStory));
  if (storyHandle == 0) {
    globalUnlock(frameHandle);
    return 0;
  }
  int result = 1;
  if (auto* story = static_cast<std::uint8_t*>(globalLock(storyHandle))) {
    const Handle textHandle = u16At(story, kStoryText);
    if (u32At(story, kStoryLength) == 0) {
      result = 0;
    } else if (auto* text = textHandle ? static_cast<std::uint8_t*>(globalLock(textHandle)) : nullptr) {
      result = drawFrameLines(frame, story, text, 1, 999, calls);
      globalUnlock(textHandle);
    } else {
      prtOutOfMemory();
    }
    globalUnlock(storyHandle);
  } else {
    prtOutOfMemory();
  }
  globalUnlock(frameHandle);
  return result;
}
