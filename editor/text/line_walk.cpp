/*
 * Replays the drawing of one composed line without drawing, and records where each character
 * lands. It takes the same steps in the same order as renderFrameLines and shares its RunFont, tab
 * and kerning calls and lineSpaceShare; a change to one walk has to be made in the other, or the
 * cursor drifts from the glyphs.
 */
#include "editor/text/line_walk.h"

#include "document/composition/frame_records.h"
#include "document/composition/kerning.h"
#include "document/fonts/font_layer.h"
#include "document/model/record_bytes.h"
#include "document/stories/story_records.h"
#include "document/stories/text_attrs.h"
#include "editor/text/frame_render.h"
#include "editor/text/run_font.h"

using doc::i16At;
using doc::u32At;

WalkedLine walkLine(const std::uint8_t* story, const std::uint8_t* frame, const std::uint8_t* text, int n) {
  WalkedLine out;
  const int lineCount = i16At(frame, kFrameLineCount);
  // A line number out of range gives the default result: no characters, endX 0 and alignment 'L'.
  if (n < 1 || n > lineCount) return out;
  const std::uint8_t* l = frame + frameLineOffset(n);
  const std::uint32_t length = u32At(story, kStoryLength);
  const int frameWidth = i16At(frame, kFrameBox + 4) - i16At(frame, kFrameBox) + 1;
  std::uint32_t pos = u32At(l, kLineStart);
  const int count = l[kLineCount];
  forgetFontSelection();
  RunFont font;
  font.load(story, frame, pos);
  out.align = static_cast<char>(font.attrs[kAttrAlignment]);
  const int share = lineSpaceShare(text, length, l, font.attrs, frameWidth);
  const int rightLimit = frameWidth - i16At(l, kLineRightIndent) - font.attr(kAttrRightMargin);
  // x counts from the frame's left edge here, whereas drawing adds the frame's position.
  int x = i16At(l, kLineX);
  int previous = 0;
  out.chars.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count && pos < length; ++k, ++pos) {
    if (pos >= font.nextRun) font.load(story, frame, pos);
    const std::uint8_t c = text[pos];
    if (c == kCharCR) {
      // A CR is recorded with no advance but with its width, so the cursor has a place at a
      // paragraph's end.
      out.chars.push_back({pos, c, x, 0, int{font.widths[c]}});
      break;
    }
    if (c == kCharTab) {
      int relative = x;
      const int type = tabTypeAt(frameWidth, font.attrs, relative);
      if (type == 'L') relative = findTabStop(frameWidth, font.attrs, relative, 9);
      if (type == 'D')
        relative = alignDecimalTab({text, length}, pos, relative, rightLimit, frameWidth, font.attrs,
                                   [&font](std::uint8_t ch) { return int{font.widths[ch]}; });
      out.chars.push_back({pos, c, x, relative - x, relative - x});
      x = relative;
      previous = c;
      continue;
    }
    if (c == kCharDiscretionary) {
      out.chars.push_back({pos, c, x, 0, 0});
      previous = c;
      continue;
    }
    if (font.attr(kAttrKerning) != 0 && font.attr(kAttrSize) > font.attr(kAttrKernThreshold) && previous != 0 &&
        pos != font.runStart)
      x -= kernPair(font.attr(kAttrFont), font.attr(kAttrSize), previous, c, font.metrics.emWidth);
    const int advance = font.widths[c] + font.attr(kAttrCharSpacing) + (c == ' ' ? share : 0);
    out.chars.push_back({pos, c, x, advance, int{font.widths[c]}});
    x += advance;
    previous = c;
  }
  out.endX = x;
  forgetFontSelection();
  return out;
}
