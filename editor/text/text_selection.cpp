// Text selection in the edited frame: by the keyboard (F8, then the movement keys), by the mouse (a
// double click on a word, Shift+click, a drag), its extent on the frame's lines and its highlight, a
// band of inverted scan lines drawn by exclusive-or; and the operations on it: delete, copy into the
// text clipboard, paste.
#include <algorithm>
#include <cstring>
#include <vector>

#include "document/composition/composition.h"
#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "document/stories/text_attrs.h"
#include "editor/chaining/chains.h"
#include "editor/stories/story_edit.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_internal.h"
#include "editor/workspace/workspace.h"
#include "editor/view/page_view.h"
#include "foundation/input/devices.h"
#include "foundation/tables/block_access.h"
#include "foundation/video/video_binding.h"

using doc::i16At;
using doc::putU32;
using doc::u16At;
using doc::u32At;

namespace {

// True while the inverted band is on the screen. The band is drawn by exclusive-or, so one drawing
// shows it and the next removes it; a flag out of step with the screen would make "show" erase and
// "hide" draw.
bool gHighlightShown = false;
std::vector<std::uint8_t> gClipboard;  // the text clipboard; 32-bit length, any size memory allows

EditState& e() { return editState(); }

// Inverts the selection between selStartLine/selStartX and selEndLine/selEndX on the locked
// frame's lines. Showing and hiding run this same code, so the extent and the lines must be the
// same at both calls, or pieces of the band stay behind.
void drawSelectionBand(const EditContext& ctx) {
  const int frameLeft = twipsToViewX(i16At(ctx.frame, kFrameBox));
  const int frameTop = i16At(ctx.frame, kFrameBox + 2);
  const int frameRight = twipsToViewX(i16At(ctx.frame, kFrameBox + 4));
  const PageView& v = pageView();
  hideMouse();
  std::int16_t clip[4];
  videoGetClip(clip);
  clipToView();
  const std::uint16_t colour = videoGetColor();
  videoSetColor(7);
  // The clamps at both ends keep ctx.line within the frame's lines. Lines run from top to bottom,
  // so one above the view is skipped and the first one below it ends the loop.
  for (int n = std::max(e().selStartLine, 1); n <= e().selEndLine && n <= ctx.lineCount(); ++n) {
    const std::uint8_t* l = ctx.line(n);
    const int top = pageToScreenY(twipsToViewY(frameTop + i16At(l, kLineTop)));
    const int bottom = pageToScreenY(twipsToViewY(frameTop + i16At(l, kLineTop) + i16At(l, kLineHeight)));
    if (bottom < v.viewTop) continue;
    if (top > v.viewBottom) break;
    int left = frameLeft + twipsToViewX(i16At(l, kLineX));
    int right = frameLeft + twipsToViewX(i16At(l, kLineX) + i16At(l, kLineWidth));
    // The stored x values are one more than the distance from the frame's left edge (drawStoryBand
    // adds the same 1), hence the -1 here and for selEndX.
    if (n == e().selStartLine) left = frameLeft + e().selStartX - 1;
    if (n == e().selEndLine) {
      right = frameLeft + e().selEndX - 1;
    } else if (std::uint8_t attrs[kWorkingAttrsSize];
               getAttrsAtOffset(ctx.story, ctx.frame, attrs, static_cast<std::int32_t>(u32At(l, kLineStart))),
               attrs[kAttrAlignment] == 'F') {
      // On a line with alignment 'F', other than the last selected one, the band reaches the right
      // margin less the line's indent instead of stopping at the line's own width.
      right = frameRight - twipsToViewX(i16At(attrs, kAttrRightMargin) + i16At(l, kLineRightIndent));
    }
    // `right` is the first column past the band, so the last inverted column is one less. A
    // stretch of no width gives x2 < x1 and draws nothing.
    const int x1 = pageToScreenX(left), x2 = pageToScreenX(right) - 1;
    if (x2 < x1) continue;
    // The bottom row is left out because it is the top row of an adjoining next line: inverted by
    // both lines, it would look unselected. A line with top 100 and bottom 112 inverts rows 100 to
    // 111.
    for (int y = top; y < bottom; ++y) videoXorLine(x1, y, x2, y);
  }
  videoSetColor(colour);
  videoSetClip(clip[0], clip[1], clip[2], clip[3]);
  showMouse();
}

// In the whole-story mode: every frame of the story on the current page inverted over all its lines,
// each frame made the edited one for the moment.
void drawStoryBand() {
  // drawSelectionBand takes its extent from the edit state, and the context locked is that of
  // editedFrame, so both are overwritten for each frame in turn. They are put back at the end,
  // also when a lock fails and the loop breaks off.
  const int edited = editorState().editedFrame;
  const EditState saved = e();
  const Handle storyHandle = getStoryRecord(e().editStory);
  const auto* story = storyHandle ? static_cast<const std::uint8_t*>(globalLock(storyHandle)) : nullptr;
  std::uint16_t id = story ? u16At(story, kStoryFirstFrame) : 0;
  const std::uint32_t length = story ? u32At(story, kStoryLength) : 0;
  if (story) globalUnlock(storyHandle);
  // The guard ends the walk after 4096 frames should the chain run in a circle.
  for (int guard = 0; id != 0 && guard < 4096; ++guard) {
    editorState().editedFrame = id;
    EditContext ctx;
    if (!ctx.lock()) break;
    const std::uint16_t next = u16At(ctx.frame, kFrameNext);
    const int lines = ctx.lineCount();
    // Frames on other pages, without lines, or whose text would start at or past the story's end
    // have nothing to invert.
    if (u16At(ctx.frame, kFramePage) == documentState().currentPage && lines > 0 &&
        u32At(ctx.frame, kFrameTextStart) < length) {
      const std::uint8_t* last = ctx.line(lines);
      e().selStartLine = 1;
      e().selEndLine = lines;
      e().selStartX = twipsToViewX(i16At(ctx.line(1), kLineX)) + 1;
      e().selEndX = twipsToViewX(i16At(last, kLineX) + i16At(last, kLineWidth)) + 1;
      drawSelectionBand(ctx);
    }
    ctx.unlock();
    id = next;
  }
  editorState().editedFrame = edited;
  e() = saved;
}

// The highlight switched to `shown` (it is drawn by exclusive-or).
void setHighlight(bool shown) {
  // Does nothing when the screen is already in the wanted state, so callers may hide freely. To
  // hide, call this before changing editMode, the extent or the text: the band is removed by
  // drawing it again from those. A failed lock leaves the flag as it was, since nothing was drawn.
  if (shown == gHighlightShown) return;
  if (e().editMode == kModeWholeStory) {
    drawStoryBand();
  } else {
    EditContext ctx;
    if (!ctx.lock()) return;
    drawSelectionBand(ctx);
    ctx.unlock();
  }
  gHighlightShown = shown;
}

// The mode is set before the extent is worked out because updateSelectionExtent may fall back to
// kModeCursor; the highlight then stays off. The cursor ends one character further on, so after
// extendModeKey at offset 10 character 10 is selected and the cursor asks for 11.
void beginSelection(int mode) {
  hideTextCursor();
  e().editMode = mode;
  updateSelectionExtent();
  setHighlight(e().editMode != kModeCursor);
  EditContext ctx;
  if (!ctx.lock()) return;
  placeCursorLocked(ctx, textCursor().offset + 1);
  ctx.unlock();
}

}  // namespace

void toggleTextHighlight() {
  if (e().editMode == kModeCursor) return;
  setHighlight(!gHighlightShown);
}

// For use once the page under the band has been drawn afresh: the inversion is gone by then, so
// the flag is cleared without drawing. Called with the band still on screen, it would erase it.
// The mode is tested again because updateSelectionExtent may have ended the selection.
void redrawTextHighlight() {
  if (!isEditingText() || e().editMode == kModeCursor) return;
  gHighlightShown = false;
  if (e().editMode != kModeWholeStory) updateSelectionExtent();
  if (e().editMode != kModeCursor) setHighlight(true);
}

// Turns selStart and selEnd into lines and x positions of the edited frame, without drawing. The
// mode falls back to kModeCursor when the frame has no lines, which also ends the editing, or when
// an end lies past its last line; callers therefore test the mode before they show the highlight.
void updateSelectionExtent() {
  EditContext ctx;
  if (!ctx.lock()) return;
  if (ctx.lineCount() == 0) {
    ctx.unlock();
    e().editMode = kModeCursor;
    endTextEditing();
    return;
  }
  const TextPlace start = locateTextOffset(ctx.story, ctx.frame, ctx.text, e().selStart);
  const TextPlace end = locateTextOffset(ctx.story, ctx.frame, ctx.text, e().selEnd);
  const int count = ctx.lineCount();
  ctx.unlock();
  if (start.line > count || end.line > count) {
    e().editMode = kModeCursor;
    return;
  }
  e().selStartLine = start.line;
  e().selStartX = start.x;
  e().selEndLine = end.line;
  // selEnd is the last selected character itself, so its width is added: a character at x 40 that
  // is 6 wide gives 46.
  e().selEndX = end.x + end.charWidth;
}

void endTextSelection() {
  setHighlight(false);
  e().editMode = kModeCursor;
}

// Like redrawTextHighlight, this expects the page to have been drawn anew. No extent is worked
// out, as drawStoryBand sets one for each frame.
void redrawStoryHighlight() {
  if (e().editMode != kModeWholeStory) return;
  gHighlightShown = false;
  setHighlight(true);
}

int selectEntireStoryCommand() {
  const std::uint16_t frame = textFrameIdOf(editorState().selectedObject);
  if (frame == 0) {
    editorErrorMessage(kMsgNoTextFrame);
    return 0;
  }
  // The old highlight is removed while the edit state still describes it; closing the edit or
  // changing the mode first would leave nothing to draw it from.
  if (isEditingText()) {
    hideTextCursor();
    setHighlight(false);
    closeFrameEdit();
  }
  e().editMode = kModeCursor;
  const Handle frameHandle = getFrameRecord(frame);
  const auto* f = frameHandle ? static_cast<const std::uint8_t*>(globalLock(frameHandle)) : nullptr;
  const std::uint16_t story = f ? u16At(f, kFrameStory) : 0;
  if (f) globalUnlock(frameHandle);
  const Handle storyHandle = story ? getStoryRecord(story) : 0;
  const auto* sp = storyHandle ? static_cast<const std::uint8_t*>(globalLock(storyHandle)) : nullptr;
  if (sp == nullptr) return 0;
  const std::uint32_t length = u32At(sp, kStoryLength);
  const std::uint16_t first = u16At(sp, kStoryFirstFrame);
  globalUnlock(storyHandle);
  // The story's frames stand for the edited one, from the first: the page shows them highlighted.
  e().editStory = story;
  e().selStart = 0;
  // The end is inclusive: a story of 10 characters is selected from 0 to 9.
  e().selEnd = static_cast<std::int32_t>(length) - 1;
  editorState().editedFrame = first;
  e().editMode = kModeWholeStory;
  setHighlight(true);
  return 0;
}

int cutTextCommand() {
  if (!hasTextSelection()) {
    editorBeep();
    return 0;
  }
  gClipboard.clear();
  deleteSelection(true);
  return 0;
}

int copyTextCommand() {
  if (!hasTextSelection()) {
    editorBeep();
    return 0;
  }
  // copySelectedText leaves the clipboard alone when it can't lock the text or the range is out of
  // bounds; clearing first means a failed copy leaves it empty and not with earlier text.
  gClipboard.clear();
  copySelectedText();
  return 0;
}

int pasteTextCommand() {
  if (!isEditingText() || gClipboard.empty()) {
    editorBeep();
    return 0;
  }
  pasteText();
  return 0;
}

// Each press depends on the mode: while extending, it stops the extension and keeps the selection;
// with a finished selection, it drops that one and starts again at the cursor; otherwise it starts
// with the cursor's character alone.
void extendModeKey() {
  if (e().editMode == kModeExtending) {
    e().editMode = kModeSelection;
    return;
  }
  if (e().editMode == kModeSelection) endTextSelection();
  e().selStart = e().selEnd = e().selAnchor = textCursor().offset;
  beginSelection(kModeExtending);
}

// The selection runs between the anchor and the cursor, ends included, except that going backwards
// leaves the anchor's character out. With the anchor at 10, a cursor at 14 selects 10 to 14, at 10
// just 10, and at 6 selects 6 to 9.
void extendSelectionToCursor() {
  setHighlight(false);
  const std::int32_t at = textCursor().offset;
  if (at > e().selAnchor) {
    e().selStart = e().selAnchor;
    e().selEnd = at;
  } else if (at == e().selAnchor) {
    e().selStart = e().selEnd = at;
  } else {
    e().selStart = at;
    e().selEnd = e().selAnchor - 1;
  }
  updateSelectionExtent();
  setHighlight(e().editMode != kModeCursor);
}

void selectWordAtCursor() {
  setHighlight(false);
  EditContext ctx;
  if (!ctx.lock()) return;
  const std::uint32_t length = ctx.length();
  const std::int32_t at = textCursor().offset;
  e().selStart = std::max(wordBoundary(ctx.text, length, at, -1), 0);
  e().selEnd = wordBoundary(ctx.text, length, at, 1);
  const std::uint8_t* last = ctx.line(std::max(ctx.lineCount(), 1));
  // The offset of the frame's last character: a last line that starts at 200 with 30 characters
  // ends at 229. A word that runs on past it is refused below, because the extent is kept in lines
  // of this frame.
  const std::int32_t frameEnd = static_cast<std::int32_t>(u32At(last, kLineStart)) + last[kLineCount] - 1;
  ctx.unlock();
  if (e().selEnd > frameEnd) {
    editorBeep();
    e().editMode = kModeCursor;
    return;
  }
  hideTextCursor();
  e().editMode = kModeSelection;
  updateSelectionExtent();
  setHighlight(e().editMode != kModeCursor);
}

void extendSelectionToPoint(int screenX, int screenY) {
  hideTextCursor();
  setHighlight(false);
  EditContext ctx;
  if (!ctx.lock()) return;
  const std::int32_t at = offsetAtPoint(ctx, screenX, screenY);
  placeCursorLocked(ctx, at);
  ctx.unlock();
  // With no selection yet, an empty stretch at the anchor gives both cases below something to grow
  // from. With the anchor at 20, a click at 12 selects 12 to 20, here with the anchor's character
  // included.
  if (e().editMode == kModeCursor) e().selStart = e().selEnd = e().selAnchor;
  if (at < e().selAnchor) {
    // The old start becomes the end; one that lies before the new start (a second Shift+click before
    // the anchor) would turn the selection round, and the anchor ends it instead.
    e().selEnd = e().selStart >= at ? e().selStart : e().selAnchor;
    e().selStart = at;
  } else {
    // A click at or past the anchor keeps a start that lies before it: 12 to 20 becomes 12 to 25
    // after a click at 25.
    e().selStart = std::min(e().selStart, e().selAnchor);
    e().selEnd = at;
  }
  e().editMode = kModeSelection;
  updateSelectionExtent();
  setHighlight(e().editMode != kModeCursor);
}

void dragSelection(int screenX, int screenY) {
  hideTextCursor();
  EditContext ctx;
  if (!ctx.lock()) return;
  const std::uint8_t* last = ctx.line(std::max(ctx.lineCount(), 1));
  const std::int32_t frameEnd = static_cast<std::int32_t>(u32At(last, kLineStart)) + last[kLineCount] - 1;
  // A drag past the text stops at the frame's last character, as the selection can't leave the
  // edited frame.
  const std::int32_t at = std::min(offsetAtPoint(ctx, screenX, screenY), frameEnd);
  if (e().editMode != kModeCursor) {
    const std::int32_t was = textCursor().offset;
    placeCursorLocked(ctx, at);
    ctx.unlock();
    // The highlight is removed and drawn again just when the cursor has reached another character,
    // not at each call while the mouse rests.
    if (textCursor().offset != was) extendSelectionToCursor();
    return;
  }
  // A button held still over the cursor's character selects nothing.
  if (at == textCursor().offset) {
    ctx.unlock();
    toggleTextCursor(1);
    return;
  }
  // The old cursor offset is taken before placeCursorLocked moves the cursor. selAnchor is not set
  // here and must already hold the starting point, since the next call extends from it.
  e().selStart = e().selEnd = textCursor().offset;
  placeCursorLocked(ctx, at);
  ctx.unlock();
  beginSelection(kModeSelection);
}

// Operations on the selection.

namespace {

std::uint16_t firstFrameOfEditedStory() {
  const tables::BlockAccess story(getStoryRecord(e().editStory));
  return story ? u16At(story.bytes().data(), kStoryFirstFrame) : editedFrameId();
}

}  // namespace

std::size_t textClipboardLength() { return gClipboard.size(); }
// The pointer holds until the clipboard is next changed or cleared.
const std::uint8_t* textClipboardBytes() { return gClipboard.data(); }
void clearTextClipboard() { gClipboard.clear(); }

void copySelectedText() {
  if (e().editMode == kModeCursor) return;
  EditContext ctx;
  if (!ctx.lock()) return;
  const auto from = static_cast<std::size_t>(e().selStart), to = static_cast<std::size_t>(e().selEnd);
  // Both ends are included, so 5 to 9 copies five bytes. An end of -1, from an empty story,
  // becomes a huge unsigned value and fails the length test. The text alone is copied, without its
  // style runs.
  if (to >= from && to < ctx.length()) gClipboard.assign(ctx.text + from, ctx.text + to + 1);
  ctx.unlock();
}

// Returns 27 when the question about deleting a whole story is answered with Esc, with nothing
// changed; otherwise 0, even if there was nothing to remove.
int deleteSelection(bool copyFirst) {
  if (e().editMode == kModeCursor) return 0;
  if (e().editMode == kModeWholeStory && textEditorHooks().askDeleteStory &&
      textEditorHooks().askDeleteStory() == 27)
    return 27;
  if (copyFirst) copySelectedText();
  setHighlight(false);
  EditContext ctx;
  if (!ctx.lock()) return 0;
  const std::int32_t from = e().selStart, to = e().selEnd;
  const bool wholeStory = e().editMode == kModeWholeStory;
  // editAt stays -1 in this snapshot, so redisplayChangedLines draws the changed band afresh
  // instead of moving rows on the screen.
  LineSnapshot snapshot;
  const int firstLine = std::max(lineOfOffset(ctx.frame, from), 1);
  if (to >= from && deleteStoryText(ctx, from, to)) {
    markModified();
    // Lines after the one holding the end of the stretch start earlier by its size: deleting 10 to
    // 14 takes 5 off. The snapshot must follow this step, so that lines which merely moved in the
    // story compare equal after composing and are not redrawn.
    shiftLineOffsets(ctx.frame, std::max(lineOfOffset(ctx.frame, to), firstLine) + 1, -(to - from + 1));
    snapshotLines(ctx, snapshot);
    ctx.unlock();
    e().editMode = kModeCursor;
    if (wholeStory) {
      // Every frame of the chain changed: all are composed again and the view drawn anew.
      invalidateFrameChain(firstFrameOfEditedStory());
      composeThroughFrame(editedFrameId());
      redrawPageView();
    } else {
      composeFrame(editedFrameId(), -1);
      redisplayChangedLines(snapshot, firstLine, -(to - from + 1));
    }
  } else {
    ctx.unlock();
    e().editMode = kModeCursor;
  }
  if (ctx.lock()) {
    // When the tail of the story went, `from` may lie past the text; the cursor then goes to the
    // last character, so 40 becomes 39 in a story now 40 long.
    placeCursorLocked(ctx, std::min(from, static_cast<std::int32_t>(ctx.length()) - 1));
    ctx.unlock();
  }
  anchorAtCursor();
  toggleTextCursor(1);
  return 0;
}

void pasteText() {
  if (e().editMode != kModeCursor) {
    editorBeep();
    return;
  }
  if (gClipboard.empty()) return;
  hideTextCursor();
  EditContext ctx;
  if (!ctx.lock()) return;
  const auto n = static_cast<std::uint32_t>(gClipboard.size());
  // On failure reserveEditedText has already unlocked the context, so there is no unlock here. On
  // success it has locked it again, so text and story pointers must be taken after this call.
  if (!reserveEditedText(ctx, n)) {
    editorNoMemory();
    toggleTextCursor(1);
    return;
  }
  const std::int32_t at = textCursor().offset;
  const std::uint32_t length = ctx.length();
  // The tail moves up first to open the gap, by memmove since the two ranges can overlap. Pasting
  // 5 bytes at 40 into 100 moves the 60 bytes from 40 to 45.
  std::memmove(ctx.text + at + n, ctx.text + at, length - static_cast<std::uint32_t>(at));
  std::memcpy(ctx.text + at, gClipboard.data(), n);
  putU32(ctx.story, kStoryLength, length + n);
  shiftRunOffsets(ctx.story, static_cast<std::uint32_t>(std::max(at, 1)), static_cast<std::int32_t>(n));
  const int line = std::max(textCursor().line, 1);
  // The lines below the cursor's are shifted before the snapshot for the same reason as in
  // deleteSelection; the cursor's own line is passed on to be redrawn in any case.
  shiftLineOffsets(ctx.frame, line + 1, static_cast<std::int32_t>(n));
  doc::putU16(ctx.frame, kFrameFlags, u16At(ctx.frame, kFrameFlags) & ~kFrameComposed);
  markModified();
  LineSnapshot snapshot;
  snapshotLines(ctx, snapshot);
  ctx.unlock();
  composeFrame(editedFrameId(), -1);
  redisplayChangedLines(snapshot, line, static_cast<std::int32_t>(n));
  if (ctx.lock()) {
    // The cursor goes back to the paste offset, in front of the pasted text.
    placeCursorLocked(ctx, at);
    ctx.unlock();
  }
  anchorAtCursor();
  toggleTextCursor(1);
}

// Gives the selection one font, size and set of flags, replacing the runs inside it. It marks the
// text for composing but neither composes nor draws. In whole-story mode with no edited frame, the
// story's first frame stands in so that a context can be locked; editedFrame is restored on both
// ways out.
void applyRunToSelection(int font, int size, std::uint16_t flags) {
  const int edited = editorState().editedFrame;
  if (e().editMode == kModeWholeStory && edited == 0) {
    const Handle story = getStoryRecord(e().editStory);
    const auto* st = story ? static_cast<const std::uint8_t*>(globalLock(story)) : nullptr;
    editorState().editedFrame = st ? u16At(st, kStoryFirstFrame) : 0;
    if (st) globalUnlock(story);
  }
  EditContext ctx;
  if (!ctx.lock()) {
    editorState().editedFrame = edited;
    return;
  }
  markModified();
  std::int32_t end = e().selEnd;
  const auto length = static_cast<std::int32_t>(ctx.length());
  // The paragraph end that follows the selection is included.
  if (end + 1 < length && ctx.text[end] != kCharCR && ctx.text[end + 1] == kCharCR) ++end;
  // The look after the selection is read before the runs go, because it may come from one of them.
  // If 10 to 19 is selected and a bold run starts at 15, the text from 20 is bold through that run
  // and needs a run of its own at 20 once it is removed.
  const RunLook after = lookAt(ctx.story, ctx.frame, end + 1);
  removeRunsInRange(ctx.story, static_cast<std::uint32_t>(e().selStart), static_cast<std::uint32_t>(end));
  if (end + 1 < length) {
    // Inserting a run can hand back another address for the story, which must replace ctx.story
    // before its next use; on null the old pointer is kept.
    if (std::uint8_t* s = insertStyleRun(ctx.storyHandle, ctx.story, after.flags, after.words1and2(),
                                         static_cast<std::uint32_t>(end) + 1))
      ctx.story = s;
  }
  const RunLook chosen{flags, static_cast<std::uint16_t>(font), static_cast<std::uint16_t>(size)};
  if (std::uint8_t* s = insertStyleRun(ctx.storyHandle, ctx.story, chosen.flags, chosen.words1and2(),
                                       static_cast<std::uint32_t>(e().selStart)))
    ctx.story = s;
  dropShadowedRuns(ctx.story);
  doc::putU16(ctx.frame, kFrameFlags, u16At(ctx.frame, kFrameFlags) & ~kFrameComposed);
  const std::uint16_t first = u16At(ctx.story, kStoryFirstFrame);
  // With the whole story selected, the frame's own attributes take the new look too, and every
  // frame of the chain is invalidated below, not just this one.
  if (e().editMode == kModeWholeStory) {
    doc::putU16(ctx.frame, kFrameAttrs + kAttrFlags, flags);
    doc::putU16(ctx.frame, kFrameAttrs + kAttrFont, static_cast<std::uint16_t>(font));
    doc::putU16(ctx.frame, kFrameAttrs + kAttrSize, static_cast<std::uint16_t>(size));
  }
  ctx.unlock();
  if (e().editMode == kModeWholeStory) invalidateFrameChain(first);
  editorState().editedFrame = edited;
}

// Composes the edited frame from the cursor's line and redraws from there down. The cursor ends at
// the start of that line, not at its old offset, and the selection's ends come out as they went
// in. When placing the cursor yields 2, that is returned and the redraw is skipped.
int refreshCursorLine() {
  EditContext ctx;
  if (!ctx.lock()) return 0;
  const std::int32_t keptStart = e().selStart, keptEnd = e().selEnd;
  hideTextCursor();
  const int line = std::clamp(textCursor().line, 1, std::max(ctx.lineCount(), 1));
  const auto lineStart = static_cast<std::int32_t>(u32At(ctx.line(line), kLineStart));
  ctx.unlock();
  composeFrame(editedFrameId(), line);
  int result = 0;
  if (ctx.lock()) {
    result = placeCursorLocked(ctx, lineStart) == 2 ? 2 : 0;
    ctx.unlock();
  }
  // The line is read from the cursor again, since composing may have put the same offset on
  // another line.
  if (result != 2) redrawFromLine(textCursor().line);
  e().selStart = keptStart;
  e().selEnd = keptEnd;
  toggleTextCursor(1);
  return result;
}
