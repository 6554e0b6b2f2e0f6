/*
 * Draws composed frame text and the texts of page field objects on screen. drawFrameText locks a
 * frame, its story and the text and hands them to renderFrameLines, which walks the composed lines
 * character by character and reloads a RunFont when the offset reaches the next style run.
 * Positions are added up in twips and converted to screen units just before drawing. Progress is
 * kept in the frame's render start line and the shared RenderState, from which continueFrameRender
 * picks up an interrupted render. drawFieldObject goes its own way: it measures its text and draws
 * it in one pass.
 */
#include "editor/text/frame_render.h"

#include <algorithm>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/composition/kerning.h"
#include "document/fonts/font_layer.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pagenumbers/page_numbers.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "document/stories/text_attrs.h"
#include "editor/text/run_font.h"
#include "editor/view/page_view.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/video/video_binding.h"

using doc::i16At;
using doc::u16At;
using doc::u32At;

namespace {

RenderState& render() { return editorState().render; }

// One character drawn at screen (x, y): a glyph of the real font (spaces skipped) or a cell.
void drawCharAt(int x, int y, std::uint8_t c, bool realFonts) {
  if (realFonts) {
    if (c != ' ') fontDrawChar(x, y, c);
    return;
  }
  const char cell[2] = {static_cast<char>(toScreenChar(c)), 0};
  videoSetColor(editorState().textColor);
  drawTextAt(cell, x, y, 255);
}

// The spaces of a line that share the free width of a fully justified line: none for a line ending in a
// CR after its trailing spaces, or for one whose last character is one of the story's last two.
int justifiedSpaces(const std::uint8_t* text, std::uint32_t length, std::uint32_t start, int count) {
  if (count <= 0) return 0;
  std::uint32_t last = start + static_cast<std::uint32_t>(count) - 1;
  // With length 100 the last two characters are 98 and 99: a line ending at 98 gives 98 + 2 >= 100
  // and gets no share, one ending at 97 does.
  if (last + 2 >= length) return 0;
  // Trailing spaces are cut off first, so they neither hide a closing CR nor take part in the
  // division.
  int n = count;
  while (n > 0 && text[start + n - 1] == ' ') --n;
  if (n > 0 && text[start + n - 1] == kCharCR) return 0;
  int spaces = 0;
  for (int k = 0; k < n; ++k) spaces += text[start + k] == ' ';
  return spaces;
}

}  // namespace

int justificationShare(int freeWidth, int spaces) {
  if (spaces <= 0) return 0;
  // Whole twips per space: 100 twips over 7 spaces give 14 each and leave 2 unused. A line wider
  // than its room gives a negative quotient, raised to 0 so that spaces are not squeezed.
  return std::max(freeWidth / spaces, 0);
}

int lineSpaceShare(const std::uint8_t* text, std::uint32_t length, const std::uint8_t* line, const std::uint8_t* attrs,
                   int frameWidth) {
  if (attrs[kAttrAlignment] != 'F') return 0;
  const int spaces = justifiedSpaces(text, length, u32At(line, kLineStart), line[kLineCount]);
  // What the line leaves free between its indents and margin: a frame 5000 wide, x 100, right
  // margin 200, no right indent and a line width of 4000 leave 700, or 70 for each of 10 spaces.
  const int freeWidth = frameWidth - (i16At(line, kLineX) + i16At(line, kLineRightIndent) + i16At(attrs, kAttrRightMargin)) -
                        i16At(line, kLineWidth);
  return justificationShare(freeWidth, spaces);
}

void setRenderInterruptible(int flag) { render().renderFlag = flag; }

void forgetFontSelection() { fontSelect(1, 2, 3, nullptr); }

// Locks frame, story and text in that order, each found through the one before, and releases them
// in reverse. A missing or unlockable block, or an empty story, ends in nothing drawn.
void drawFrameText(int frameId) {
  const Handle frameHandle = getFrameRecord(static_cast<std::uint16_t>(frameId));
  if (frameHandle == 0) return;
  auto* frame = static_cast<std::uint8_t*>(globalLock(frameHandle));
  if (!frame) return;
  const Handle storyHandle = getStoryRecord(u16At(frame, kFrameStory));
  const auto* story = storyHandle ? static_cast<const std::uint8_t*>(globalLock(storyHandle)) : nullptr;
  if (story && u32At(story, kStoryLength) != 0) {
    const Handle textHandle = u16At(story, kStoryText);
    if (const auto* text = textHandle ? static_cast<const std::uint8_t*>(globalLock(textHandle)) : nullptr) {
      hideMouse();
      // 999 is just an upper bound; the line loop also stops at the frame's own line count.
      renderFrameLines(frame, story, text, 1, 999);
      showMouse();
      globalUnlock(textHandle);
    }
  }
  if (story) globalUnlock(storyHandle);
  globalUnlock(frameHandle);
}

void continueFrameRender(std::uint8_t* frame, const std::uint8_t* story, const std::uint8_t* text) {
  renderFrameLines(frame, story, text, u16At(frame, kFrameRenderStart), render().renderEndLine);
}

void renderFrameLines(std::uint8_t* frame, const std::uint8_t* story, const std::uint8_t* text, int fromLine,
                      int toLine) {
  RenderState& rs = render();
  const EditorState& s = editorState();
  const bool realFonts = documentWord(kHdrTextDisplay, 1) != 0;
  doc::putU16(frame, kFrameRenderStart, static_cast<std::uint16_t>(fromLine));
  const int lineCount = i16At(frame, kFrameLineCount);
  const std::uint32_t length = u32At(story, kStoryLength);
  // With nothing owed from an earlier render, an old end line must not survive, because an
  // interruption below keeps the larger of the old and the new one.
  if (rs.renderResume == 0) rs.renderEndLine = 0;

  RunFont font;
  if (fromLine >= 1 && fromLine <= lineCount) {
    forgetFontSelection();
    font.load(story, frame, u32At(frame + frameLineOffset(fromLine), kLineStart));
  }

  const PageView& v = s.pageView;
  int clipLeft = v.viewLeft, clipTop = v.viewTop, clipRight = v.viewRight, clipBottom = v.viewBottom;
  // A partial redraw narrows the clip to the redraw rectangle, which also decides below which
  // lines and characters are skipped.
  if (s.redraw.fullRedraw == 0) {
    const PageViewRect& r = s.redraw.redrawRect;
    clipLeft = r.left, clipTop = r.top, clipRight = r.right, clipBottom = std::min(r.bottom, v.viewBottom);
  }
  std::int16_t kept[4];
  videoGetClip(kept);
  videoSetClip(clipLeft, clipTop, clipRight, clipBottom);
  hideMouse();

  const int frameLeft = i16At(frame, kFrameBox), frameTop = i16At(frame, kFrameBox + 2);
  // The box's right edge is inclusive, hence the + 1: edges 100 and 5099 make a width of 5000.
  const int frameWidth = i16At(frame, kFrameBox + 4) - frameLeft + 1;
  int line = fromLine;
  for (; line <= lineCount && line <= toLine; ++line) {
    const std::uint8_t* l = frame + frameLineOffset(line);
    const int top = frameTop + i16At(l, kLineTop);
    const int screenTop = pageToScreenY(twipsToViewY(top));
    const int screenBottom = pageToScreenY(twipsToViewY(top + i16At(l, kLineHeight)));
    // Lines above the clip are passed over. The first line wholly below it ends the render and
    // cancels what was owed, as the lines after it lie further down still.
    if (screenBottom < clipTop) continue;
    if (clipBottom < screenTop) {
      rs.renderEndLine = 0;
      rs.renderResume = 0;
      break;
    }
    std::uint32_t pos = u32At(l, kLineStart);
    const int count = l[kLineCount];
    if (pos >= font.nextRun) font.load(story, frame, pos);
    // Real glyphs are placed by their baseline, the line's top plus its ascent; screen cells are
    // placed by their top edge.
    const int y = realFonts ? top + i16At(l, kLineAscent) : top;
    const int screenY = pageToScreenY(twipsToViewY(y));

    // Share and right limit come from the attributes in force at the line's first character and
    // hold for the whole line, even when a later run changes font. The load above must therefore
    // come first.
    const int share = lineSpaceShare(text, length, l, font.attrs, frameWidth);
    const int rightLimit = frameWidth - i16At(l, kLineRightIndent) - font.attr(kAttrRightMargin);

    int x = frameLeft + i16At(l, kLineX);
    int previous = 0;
    bool ended = false;
    for (int k = 0; k < count && pos < length; ++k, ++pos) {
      if (pos >= font.nextRun) font.load(story, frame, pos);
      const std::uint8_t c = text[pos];
      if (c == kCharCR) {
        ended = true;
        break;
      }
      if (c == kCharTab) {
        // Tab stops are measured from the frame's left edge, so x is made relative and turned back
        // afterwards: x 1500 in a frame at 1000 is 500, and a stop at 720 puts x at 1720.
        int relative = x - frameLeft;
        const int type = tabTypeAt(frameWidth, font.attrs, relative);
        if (type == 'L') relative = findTabStop(frameWidth, font.attrs, relative, 9);
        if (type == 'D')
          relative = alignDecimalTab({text, length}, pos, relative, rightLimit, frameWidth, font.attrs,
                                     [&font](std::uint8_t ch) { return int{font.widths[ch]}; });
        x = frameLeft + relative;
        previous = c;
        continue;
      }
      if (c == kCharDiscretionary) {
        previous = c;
        continue;
      }
      // Kerning needs a size above the threshold: with threshold 12, size 12 is left alone and 14
      // is kerned. The first character of a line has no previous one, and the character at which
      // the font was loaded is skipped because its neighbour may be set in another font.
      if (font.attr(kAttrKerning) != 0 && font.attr(kAttrSize) > font.attr(kAttrKernThreshold) && previous != 0 &&
          pos != font.runStart)
        x -= kernPair(font.attr(kAttrFont), font.attr(kAttrSize), previous, c, font.metrics.emWidth);
      const int screenX = pageToScreenX(twipsToViewX(x));
      if (screenX > clipRight) {
        ended = true;
        break;
      }
      // In a partial redraw a character ending left of the strip is not drawn, but x still
      // advances past it, so the rest of the line keeps its place.
      if (s.redraw.fullRedraw != 0 || screenX + twipsToViewX(font.widths[c]) >= clipLeft) {
        drawCharAt(screenX + 1, screenY + 1, c, realFonts);
      }
      x += font.widths[c] + font.attr(kAttrCharSpacing);
      if (c == ' ') x += share;
      previous = c;
    }
    // The hyphen belongs after the line's last character, so it is left out when the loop stopped
    // early at a CR or at the right clip edge.
    if (!ended && (l[kLineFlags] & kLineHyphenated)) {
      const int screenX = pageToScreenX(twipsToViewX(x));
      if (screenX <= clipRight) drawCharAt(screenX + 1, screenY + 1, '-', realFonts);
    }
    // The next line is stored before input is polled, so an interrupted render resumes after the
    // line just finished and gains at least that line.
    doc::putU16(frame, kFrameRenderStart, static_cast<std::uint16_t>(line + 1));
    if (rs.renderFlag != 0 && pollInput(0) != 0) {
      // The further end wins: if lines up to 40 were owed and this call was to draw up to 20, 40
      // stays owed.
      rs.renderEndLine = std::max(toLine, rs.renderEndLine);
      rs.renderResume = 1;
      showMouse();
      videoSetClip(kept[0], kept[1], kept[2], kept[3]);
      return;
    }
  }
  const int next = u16At(frame, kFrameRenderStart);
  // The debt is settled once the frame's lines are through or the owed end is passed: with 40
  // owed, a stored next line of 41 clears it and 40 does not.
  if (next > lineCount || (rs.renderResume != 0 && next > rs.renderEndLine)) {
    rs.renderResume = 0;
    rs.renderEndLine = 0;
  }
  showMouse();
  videoSetClip(kept[0], kept[1], kept[2], kept[3]);
}

void drawFieldObject(Handle handle) {
  auto* object = static_cast<std::uint8_t*>(globalLock(handle));
  if (!object) return;
  const bool realFonts = documentWord(kHdrTextDisplay, 1) != 0;
  std::int16_t box[4] = {};
  const char* text = nullptr;
  const auto type = static_cast<ObjectType>(object[kObjType]);
  int fontId = 0, fontSize = 0;
  std::uint16_t fontFlags = 0;
  if (type == ObjectType::HeaderFooter) {
    // Measuring takes the handle, not the pointer, so the object is released meanwhile and its
    // address taken afresh from the second lock.
    globalUnlock(handle);
    text = measureHeaderFooter(box, handle);
    object = static_cast<std::uint8_t*>(globalLock(handle));
    if (!object) return;
  } else if (type == ObjectType::PageNumber) {
    const DocumentState& d = documentState();
    fontId = documentWord(kHdrPageNumberFont, 0);
    fontFlags = static_cast<std::uint16_t>(documentWord(kHdrPageNumberFlags, 0));
    const Handle header = getDocHeader();
    const auto* h = header ? static_cast<const std::uint8_t*>(globalLock(header)) : nullptr;
    fontSize = h ? pageNumberPointSize(h) : 12;
    if (h) globalUnlock(header);
    // The printed number counts from the document's first page number: page 3 of a document
    // starting at 5 shows 7.
    text = measurePageNumber(box, d.currentPage + d.firstPageNumber - 1);
  } else {
    globalUnlock(handle);
    return;
  }
  const int textW = twipsToViewX(box[2] - box[0]), textH = twipsToViewY(box[3] - box[1]);
  int startX = pageToScreenX(i16At(object, kObjBox)), startY = pageToScreenY(i16At(object, kObjBox + 2));
  forgetFontSelection();
  FontMetrics metrics{};
  if (type == ObjectType::PageNumber) {
    const int boxW = i16At(object, kObjBox + 4) - i16At(object, kObjBox);
    const int boxH = i16At(object, kObjBox + 6) - i16At(object, kObjBox + 2);
    // Centred when the text is smaller than the box: 60 in a box of 100 starts 20 further right. A
    // larger text starts at the box's edge.
    if (textW < boxW) startX += (boxW - textW) / 2;
    if (textH < boxH) startY += (boxH - textH) / 2;
    fontSelect(fontId, fontSize, fontFlags, &metrics);
  } else {
    fontGetMetrics(&metrics);
  }
  const int baseline = twipsToViewY(viewToTwipsY(startY) + metrics.ascent);
  // x is kept in twips and converted for each character, so rounding errors do not add up along
  // the text.
  int x = viewToTwipsX(startX);
  const int cellY = startY;
  for (const char* p = text; p && *p; ++p) {
    const auto c = static_cast<std::uint8_t>(*p);
    const int screenX = twipsToViewX(x);
    x += fontCharWidth(c);
    if (c == ' ') continue;
    if (realFonts) {
      fontDrawChar(screenX, baseline, c);
    } else {
      const char cell[2] = {static_cast<char>(toScreenChar(c)), 0};
      videoSetColor(editorState().textColor);
      drawTextAt(cell, screenX, cellY, 255);
    }
  }
  forgetFontSelection();
  globalUnlock(handle);
}
