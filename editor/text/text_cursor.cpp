// The edited frame's context, the text cursor (placing, drawing, blinking), offsets to screen places and
// back, and the movement keys.
#include <algorithm>

#include "document/composition/composition.h"
#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/composition/kerning.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "document/stories/text_attrs.h"
#include "editor/objects/page_objects_view.h"
#include "editor/state/editor_state.h"
#include "editor/text/line_walk.h"
#include "editor/text/text_entry.h"
#include "editor/text/text_internal.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/input/devices.h"
#include "foundation/scrollbars/view_scrolling.h"
#include "foundation/tables/block_access.h"
#include "foundation/video/video_binding.h"
#include "platform/bios/bios.h"

using doc::i16At;
using doc::u16At;
using doc::u32At;

namespace {

// State shared by the editing functions. gCursor describes where the bar belongs and, in visible,
// whether it is on screen now; because the bar is drawn with XOR, that flag has to match the
// screen.
EditState gEdit;
TextCursor gCursor;
TextEditorHooks gHooks;
// The cursor's line in twips from the frame's top edge, for its place on screen.
int gLineTopTwips = 0, gLineHeightTwips = 0;

std::uint32_t now() {
  std::uint32_t ticks = 0;
  getTicks(&ticks);
  return ticks;
}

}  // namespace

EditState& editState() { return gEdit; }
TextCursor& textCursor() { return gCursor; }
void setTextEditorHooks(const TextEditorHooks& hooks) { gHooks = hooks; }
const TextEditorHooks& textEditorHooks() { return gHooks; }

void editorBeep() {
  if (gHooks.beep) {
    gHooks.beep();
  } else {
    bios::beep();
  }
}

void editorErrorMessage(int id) {
  if (gHooks.errorMessage) gHooks.errorMessage(id);
}

void editorNoMemory() {
  if (gHooks.reportNoMemory) gHooks.reportNoMemory();
}

std::uint16_t editedFrameId() { return static_cast<std::uint16_t>(editorState().editedFrame); }
bool isEditingText() { return editorState().editedFrame != 0; }

// Follows the chain from edited frame to story to text, each step taken when the one before
// succeeded. It first releases what the context already holds, so locking again does not leave a
// block locked twice. Any gap in the chain undoes the partial locks and gives false.
bool EditContext::lock() {
  unlock();
  const std::uint16_t id = editedFrameId();
  if (id == 0 || (frameHandle = getFrameRecord(id)) == 0) return false;
  frame = static_cast<std::uint8_t*>(globalLock(frameHandle));
  if (frame != nullptr && (storyHandle = getStoryRecord(u16At(frame, kFrameStory))) != 0)
    story = static_cast<std::uint8_t*>(globalLock(storyHandle));
  if (story != nullptr && (textHandle = u16At(story, kStoryText)) != 0)
    text = static_cast<std::uint8_t*>(globalLock(textHandle));
  if (text == nullptr) {
    unlock();
    return false;
  }
  return true;
}

void EditContext::unlock() {
  if (text) globalUnlock(textHandle);
  if (story) globalUnlock(storyHandle);
  if (frame) globalUnlock(frameHandle);
  // Clearing the pointers makes a second unlock harmless, which lock relies on.
  frame = story = text = nullptr;
  frameHandle = storyHandle = textHandle = 0;
}

std::uint32_t EditContext::length() const { return u32At(story, kStoryLength); }
int EditContext::lineCount() const { return i16At(frame, kFrameLineCount); }
const std::uint8_t* EditContext::line(int n) const { return frame + frameLineOffset(n); }

// Offsets and places.

int lineOfOffset(const std::uint8_t* frame, std::int32_t offset) {
  const int count = i16At(frame, kFrameLineCount);
  for (int n = 1; n <= count; ++n) {
    const std::uint8_t* l = frame + frameLineOffset(n);
    const auto start = static_cast<std::int32_t>(u32At(l, kLineStart));
    const std::int32_t end = n < count ? static_cast<std::int32_t>(u32At(frame + frameLineOffset(n + 1), kLineStart))
                                       : start + l[kLineCount];
    if (offset >= start && offset < end) return n;
    if (offset < start) return 0;
  }
  return count + 1;
}

TextPlace locateTextOffset(const std::uint8_t* story, const std::uint8_t* frame, const std::uint8_t* text,
                           std::int32_t offset) {
  TextPlace place;
  const int count = i16At(frame, kFrameLineCount);
  const int n = lineOfOffset(frame, offset);
  // Both misses, before and after the frame's lines, come out as count + 1, the one value callers
  // test for.
  if (n < 1 || n > count) {
    place.line = count + 1;
    return place;
  }
  const WalkedLine walked = walkLine(story, frame, text, n);
  // If the line's walk holds no character at this offset, the place stays at the line's end with
  // width 0.
  int x = walked.endX, width = 0;
  for (const WalkedChar& c : walked.chars) {
    if (static_cast<std::int32_t>(c.offset) == offset) {
      x = c.x;
      width = c.width;
      break;
    }
  }
  const std::uint8_t* l = frame + frameLineOffset(n);
  place.line = n;
  place.xTwips = x;
  place.x = twipsToViewX(x) + 1;
  place.lineTop = twipsToViewY(i16At(l, kLineTop));
  place.lineHeight = twipsToViewY(i16At(l, kLineHeight));
  place.charWidth = twipsToViewX(width);
  place.align = walked.align;
  return place;
}

// The cursor.

void updateCursorScreenPos() {
  EditContext ctx;
  if (!ctx.lock()) return;
  const int left = i16At(ctx.frame, kFrameBox), top = i16At(ctx.frame, kFrameBox + 2);
  ctx.unlock();
  gCursor.screenX = pageToScreenX(twipsToViewX(left + gCursor.xTwips)) + 1;
  gCursor.screenY = pageToScreenY(twipsToViewY(top + gLineTopTwips));
  // The height is the difference of two converted positions, so the bar's foot rounds to the same
  // place as the line's bottom edge.
  gCursor.lineHeight = pageToScreenY(twipsToViewY(top + gLineTopTwips + gLineHeightTwips)) - gCursor.screenY;
}

bool textCursorScreenPos(int* x, int* y) {
  if (!isEditingText()) return false;
  updateCursorScreenPos();
  *x = gCursor.screenX;
  *y = gCursor.screenY;
  return true;
}

// Fills in the cursor without drawing, and leaves it untouched when the offset is not in this
// frame (0).
int setCursorOffset(EditContext& ctx, std::int32_t offset) {
  const TextPlace place = locateTextOffset(ctx.story, ctx.frame, ctx.text, offset);
  if (place.line > ctx.lineCount()) return 0;
  const std::uint8_t* l = ctx.line(place.line);
  gCursor.line = place.line;
  gCursor.offset = offset;
  gCursor.x = place.x;
  gCursor.xTwips = place.xTwips;
  gCursor.lineTop = place.lineTop;
  gCursor.charWidth = place.charWidth;
  gCursor.align = place.align;
  gLineTopTwips = i16At(l, kLineTop);
  gLineHeightTwips = i16At(l, kLineHeight);
  gCursor.blinkTick = now();
  // Marks the bar as not drawn but erases nothing, so a bar still on screen has to be hidden
  // before this call.
  gCursor.visible = false;
  const int left = i16At(ctx.frame, kFrameBox), top = i16At(ctx.frame, kFrameBox + 2);
  gCursor.screenX = pageToScreenX(twipsToViewX(left + gCursor.xTwips)) + 1;
  gCursor.screenY = pageToScreenY(twipsToViewY(top + gLineTopTwips));
  gCursor.lineHeight = pageToScreenY(twipsToViewY(top + gLineTopTwips + gLineHeightTwips)) - gCursor.screenY;
  return 1;
}

// The view moved by dx or dy as the screen's contents, with the strip uncovered drawn, when that gives
// the origin that setting it gives; false when the view is to be drawn anew instead (a move both ways
// or by a view or more, a page edge in the way, a text selection shown, a redraw owed at its place).
bool scrollScreenBy(int dx, int dy) {
  const ViewArea& a = pageView().visible;
  const int width = a.right - a.left + 1, height = a.bottom - a.top + 1;
  const bool across = width < getPageWidth();
  int direction = 0, amount = 0;
  // The two comparisons are equal when both distances are zero or both are not: 0, 0 and 30, 15
  // are refused, 30, 0 goes on.
  if (gEdit.editMode != kModeCursor || (dx != 0) == (dy != 0) || renderOwed()) return false;
  if (dy > 0 && dy < height && a.bottom + dy <= getPageHeight()) {
    direction = kScrollViewDown, amount = dy;
  } else if (dy < 0 && -dy < height) {
    direction = kScrollViewUp, amount = -dy;
  } else if (dx > 0 && dx < width && across && a.right + dx < getPageWidth()) {
    direction = kScrollViewRight, amount = dx;
  } else if (dx < 0 && -dx < width && across && -dx <= a.left) {
    direction = kScrollViewLeft, amount = -dx;
  } else {
    return false;
  }
  // The bar is erased before the screen contents move; otherwise it would travel with them, and
  // the next XOR would hit another place.
  hideTextCursor();
  return scrollView(direction, amount) != 0;
}

// The view scrolled so that the cursor shows; true when the origin moved (the view was then drawn anew,
// or its contents moved on screen).
bool scrollToCursor() {
  PageView& v = pageView();
  int dx = 0, dy = 0;
  // Scrolls 20 beyond what is needed, so the cursor does not land on the very edge: screenX 650
  // with viewRight 639 gives 31. The test against the top comes last and wins, so a line taller
  // than the view shows its upper end.
  if (gCursor.screenX > v.viewRight) dx = gCursor.screenX - v.viewRight + 20;
  if (gCursor.screenX < v.viewLeft) dx = gCursor.screenX - v.viewLeft - 20;
  if (gCursor.screenY + gCursor.lineHeight > v.viewBottom) dy = gCursor.screenY + gCursor.lineHeight - v.viewBottom + 20;
  if (gCursor.screenY < v.viewTop) dy = gCursor.screenY - v.viewTop - 20;
  if (scrollScreenBy(dx, dy)) {
    updateCursorScreenPos();
    gCursor.visible = false;
    return true;
  }
  const int oldX = v.visible.left, oldY = v.visible.top;
  v.visible.left = std::max(oldX + dx, 0);
  v.visible.top = std::max(oldY + dy, 0);
  updateVisibleArea();
  // The origin is compared after clamping and updateVisibleArea, so a request that moved nothing
  // costs no redraw.
  if (v.visible.left == oldX && v.visible.top == oldY) return false;
  updateCursorScreenPos();
  redrawPageView();
  gCursor.visible = false;
  return true;
}

// Gives 0 when the offset is refused, 1 when placed, 2 when the view scrolled as well. Offsets
// from the frame's text start up to the text length - 1 are considered.
int placeCursorLocked(EditContext& ctx, std::int32_t offset) {
  if (offset < static_cast<std::int32_t>(u32At(ctx.frame, kFrameTextStart))) return 0;
  if (offset >= static_cast<std::int32_t>(ctx.length())) return 0;
  if (setCursorOffset(ctx, offset) == 0) return 0;
  // The blocks are released while the view may be redrawn and are locked again afterwards. A
  // pointer into them taken before this call must be fetched anew.
  ctx.unlock();
  const bool scrolled = scrollToCursor();
  ctx.lock();
  return scrolled ? 2 : 1;
}

int placeCursor(std::int32_t offset) {
  EditContext ctx;
  if (!ctx.lock()) return 0;
  return placeCursorLocked(ctx, offset);
}

int moveCursorTo(std::int32_t offset) { return placeCursor(offset); }

// Drawing the same bar twice restores the screen, so showing and hiding are one operation. Clip,
// colour and write mode are put back as they were found.
void xorCursorImage() {
  hideMouse();
  std::int16_t clip[4];
  videoGetClip(clip);
  clipToView();
  const std::uint16_t colour = videoGetColor();
  const std::uint16_t mode = videoGetWriteMode();
  videoSetColor(7);  // on paper (colour 7) the bar is black
  videoSetWriteMode(kWriteModeXor);
  const int x = gCursor.screenX - 1, top = gCursor.screenY, bottom = gCursor.screenY + gCursor.lineHeight - 1;
  videoLine(x, top, x, bottom);
  // The foot begins one pixel right of the bar: a pixel drawn by both lines would be inverted
  // twice and vanish.
  if (gEdit.insertMode == 0) videoLine(x + 1, bottom, x + 3, bottom);  // the overtype foot
  videoSetWriteMode(mode);
  videoSetColor(colour);
  videoSetClip(clip[0], clip[1], clip[2], clip[3]);
  showMouse();
}

// Flag 0 hides a visible bar and does nothing to a hidden one; another flag flips it, so 1 also
// erases a bar that is showing. Outside cursor mode the bar is left alone.
void toggleTextCursor(int flag) {
  if (!isEditingText() || gEdit.editMode != kModeCursor) return;
  if (flag == 0) {
    // Zero makes the last blink look long past, so the next blinkTextCursor call brings the bar
    // back unless the tick count itself is below 7.
    gCursor.blinkTick = 0;
    if (!gCursor.visible) return;
  } else {
    gCursor.blinkTick = now();
  }
  gCursor.visible = !gCursor.visible;
  xorCursorImage();
}

void blinkTextCursor(std::uint32_t ticks) {
  // The bar flips once 7 ticks have passed: after a blink at 100, 106 is too early and 107 flips
  // it. A count lying before the last blink gives a negative difference and waits.
  if (!isEditingText() || static_cast<std::int32_t>(ticks - gCursor.blinkTick) < 7) return;
  toggleTextCursor(1);
}

void hideTextCursor() { toggleTextCursor(0); }

void showTextCursor() {
  if (!gCursor.visible) toggleTextCursor(1);
}

void redrawTextCursor() {
  // For use after the screen under the bar was drawn anew. If the old bar were still there, the
  // XOR would erase it instead.
  gCursor.visible = false;
  showTextCursor();
}

void setTypingDisplayMode(int value) { gEdit.realFontTyping = value; }

// A click's place.

std::int32_t offsetAtPoint(EditContext& ctx, int screenX, int screenY) {
  const int px = viewToTwipsX(screenToPageX(screenX)) - i16At(ctx.frame, kFrameBox);
  const int py = viewToTwipsY(screenToPageY(screenY)) - i16At(ctx.frame, kFrameBox + 2);
  const int count = ctx.lineCount();
  if (count < 1) return static_cast<std::int32_t>(u32At(ctx.frame, kFrameTextStart));
  int n = count;
  for (int k = 1; k <= count; ++k) {
    const std::uint8_t* l = ctx.line(k);
    if (i16At(l, kLineTop) + i16At(l, kLineHeight) > py) {
      n = k;
      break;
    }
  }
  if (ctx.length() <= 2 && ctx.text[u32At(ctx.line(1), kLineStart)] == kCharCR) n = 1;
  const WalkedLine walked = walkLine(ctx.story, ctx.frame, ctx.text, n);
  const std::uint8_t* l = ctx.line(n);
  auto offset = static_cast<std::int32_t>(u32At(l, kLineStart) + l[kLineCount]);
  for (const WalkedChar& c : walked.chars) {
    // A character from x 500 with advance 120 takes clicks up to 619; 620 goes to the next. A
    // click left of the line meets c.x > px at its first character, and one beyond the paragraph's
    // end stops at the CR.
    if (c.c == kCharCR || c.x > px || c.x + c.advance > px) {
      offset = static_cast<std::int32_t>(c.offset);
      break;
    }
  }
  // Held to the last byte of the text, the highest offset placeCursorLocked accepts.
  return std::min(offset, static_cast<std::int32_t>(ctx.length()) - 1);
}

std::int32_t offsetFromPoint(int x, int y) {
  EditContext ctx;
  if (!ctx.lock()) return -1;
  return offsetAtPoint(ctx, x, y);
}

// Movement keys.

std::int32_t wordBoundary(const std::uint8_t* text, std::uint32_t length, std::int32_t offset, int step) {
  const auto isWord = [&](std::int32_t at) {
    const std::uint8_t c = text[at];
    // The range from '0' to 'z' also takes in the punctuation between digits and letters, such as
    // ':' and '_'; bytes above 'z' end a word.
    return c == '\'' || (c >= '0' && c <= 'z');
  };
  if (offset < 0 || offset >= static_cast<std::int32_t>(length) || !isWord(offset)) return offset;
  std::int32_t n = offset;
  for (;;) {
    const std::int32_t next = n + step;
    if (next < 0 || next > static_cast<std::int32_t>(length) - 1) return next;
    if (!isWord(next)) return n;
    n = next;
  }
}

// With no selection, anchor and start follow the cursor, so a selection begun next starts from
// here.
void anchorAtCursor() {
  gEdit.selStartLine = gCursor.line;
  gEdit.selAnchor = gEdit.selStart = gCursor.offset;
  gEdit.selStartX = gCursor.x;
  gEdit.editMode = kModeCursor;
}

// Closes a movement key. The bar must be hidden on entry, as the toggle at the end would erase a
// visible one.
void afterMovement() {
  if (gEdit.editMode == kModeExtending) extendSelectionToCursor();
  if (gEdit.editMode == kModeCursor) anchorAtCursor();
  toggleTextCursor(1);
}

void cursorKey(int key) {
  EditContext ctx;
  if (!ctx.lock()) return;
  hideTextCursor();
  const int lines = ctx.lineCount();
  // The stored line may exceed the present line count, so it is brought into range before a line
  // record is read.
  const int n = std::clamp(gCursor.line, 1, std::max(lines, 1));
  const std::uint8_t* l = ctx.line(n);
  const auto start = static_cast<std::int32_t>(u32At(l, kLineStart));
  const int count = l[kLineCount];
  std::int32_t target = gCursor.offset;
  const auto sameColumnOn = [&](int other) {
    const std::uint8_t* o = ctx.line(other);
    const auto otherStart = static_cast<std::int32_t>(u32At(o, kLineStart));
    // The column is counted in characters, not by x: offset 27 on a line starting at 20 is column
    // 7. On a line of 5 characters starting at 0 it is cut to 4, the last character.
    return otherStart + std::min<std::int32_t>(gCursor.offset - start, std::max(o[kLineCount] - 1, 0));
  };
  switch (key) {
    case kKeyHome: target = start; break;
    case kKeyUp:
      if (n <= 1) {
        editorBeep();
      } else {
        target = sameColumnOn(n - 1);
      }
      break;
    case kKeyDown:
      if (n >= lines) {
        editorBeep();
      } else {
        target = sameColumnOn(n + 1);
      }
      break;
    case kKeyLeft:
      if (gCursor.offset <= static_cast<std::int32_t>(u32At(ctx.frame, kFrameTextStart))) {
        editorBeep();
      } else {
        target = gCursor.offset - 1;
      }
      break;
    // Needs no check of its own: placeCursorLocked refuses an offset past the text or this frame's
    // lines, and the cursor stays.
    case kKeyRight: target = gCursor.offset + 1; break;
    case kKeyEnd:
      if (count >= 2) target = ctx.text[start + count - 1] == kCharCR ? start + count - 1 : start + count;
      break;
    case kKeyCtrlPgUp: target = static_cast<std::int32_t>(u32At(ctx.line(1), kLineStart)); break;
    case kKeyCtrlPgDn: {
      const std::uint8_t* last = ctx.line(lines);
      target = static_cast<std::int32_t>(u32At(last, kLineStart)) + last[kLineCount] - 1;
      break;
    }
    default: break;
  }
  // An unchanged target, as after a beep, skips placing; afterMovement still runs, because the bar
  // was hidden above and has to come back.
  if (target != gCursor.offset) placeCursorLocked(ctx, target);
  ctx.unlock();
  afterMovement();
}

void wordKey(int key) {
  EditContext ctx;
  if (!ctx.lock()) return;
  hideTextCursor();
  const std::uint32_t length = ctx.length();
  std::int32_t n = 0;
  if (key == kKeyCtrlLeft) {
    // Starting one to the left lets a cursor at a word's start reach the word before. In "one two
    // three" from 8, offset 7 is a space, the spaces are skipped to 6, and the second call gives
    // 4, the start of "two".
    n = wordBoundary(ctx.text, length, gCursor.offset - 1, -1);
    while (n > 0 && ctx.text[n] == ' ') --n;
    n = std::max(wordBoundary(ctx.text, length, n, -1), 0);
  } else {
    n = wordBoundary(ctx.text, length, gCursor.offset + 1, 1);
    // In cursor mode the key goes on to the next word: in "one two three" from 0 the boundary is
    // 2, and the loop passes the space and stops at 4. While a selection is being extended it
    // stays on the word's last character.
    if (gEdit.editMode == kModeCursor) {
      do {
        ++n;
      } while (n < static_cast<std::int32_t>(length) && static_cast<std::int8_t>(ctx.text[n]) <= 0x40);
      n = std::min(n, static_cast<std::int32_t>(length) - 1);
    }
  }
  placeCursorLocked(ctx, n);
  ctx.unlock();
  afterMovement();
}

void jumpKey(int key) {
  EditContext ctx;
  if (!ctx.lock()) return;
  std::int32_t target = -1;
  // Copied out while the story is locked, since both branches below release the context before it
  // is used.
  const std::uint16_t storyId = u16At(ctx.story, kStoryId);
  if (key == kKeyF6 || key == kKeyShiftF6) {
    const std::uint16_t other = u16At(ctx.frame, key == kKeyF6 ? kFrameNext : kFramePrevious);
    ctx.unlock();
    // The frame is composed first so that the text start read from its record is up to date.
    if (other != 0 && isFrameComposed(other) == 0) composeThroughFrame(other);
    const Handle h = other != 0 ? getFrameRecord(other) : 0;
    if (const auto* f = h ? static_cast<const std::uint8_t*>(globalLock(h)) : nullptr) {
      target = static_cast<std::int32_t>(u32At(f, kFrameTextStart));
      globalUnlock(h);
    }
  } else {
    target = key == kKeyCtrlHome ? 0 : static_cast<std::int32_t>(ctx.length()) - 1;
    ctx.unlock();
  }
  // The target is still -1 when there is no frame to go to, and becomes -1 for the end of an empty
  // story; both give a beep and leave the cursor alone.
  if (target < 0) {
    editorBeep();
    return;
  }
  hideTextCursor();
  if (!showStoryPosition(storyId, target)) editorBeep();
  toggleTextCursor(1);
}

// Finds the tab stop left of the cursor, turns it into a screen point on the cursor's line and
// goes to the character there, as a click would.
void backTabKey() {
  EditContext ctx;
  if (!ctx.lock()) return;
  hideTextCursor();
  std::uint8_t attrs[kWorkingAttrsSize] = {};
  getAttrsAtOffset(ctx.story, ctx.frame, attrs, gCursor.offset);
  const int frameWidth = i16At(ctx.frame, kFrameBox + 4) - i16At(ctx.frame, kFrameBox) + 1;
  // The search begins one twip left of the cursor, so a cursor standing on a stop does not start
  // from that stop.
  const int stop = findTabStop(frameWidth, attrs, gCursor.xTwips - 1, kKeyShiftTab);
  const int x = pageToScreenX(twipsToViewX(i16At(ctx.frame, kFrameBox) + stop)) + 1;
  const std::int32_t target = offsetAtPoint(ctx, x, gCursor.screenY + 1);
  placeCursorLocked(ctx, target);
  ctx.unlock();
  afterMovement();
}

// Stories and frames on the page.

Handle findFrameObject(std::uint16_t frameId) {
  const int count = countofKARDOObject();
  for (int n = 0; n < count; ++n) {
    const Handle object = getPageObject(n);
    const tables::BlockAccess bytes(object);
    if (!bytes) continue;
    const std::uint8_t* r = bytes.bytes().data();
    if (r[kObjType] == static_cast<std::uint8_t>(ObjectType::Rectangle) && u16At(r, kObjFrameId) == frameId) return object;
  }
  return 0;
}

// The frame of the story's chain that holds offset m, its chain composed as far as it; 0 none.
std::uint16_t frameHoldingOffset(std::uint16_t storyId, std::int32_t m) {
  const Handle storyHandle = getStoryRecord(storyId);
  const auto* story = storyHandle ? static_cast<const std::uint8_t*>(globalLock(storyHandle)) : nullptr;
  if (!story) return 0;
  std::uint16_t id = u16At(story, kStoryFirstFrame);
  globalUnlock(storyHandle);
  // The guard ends the walk after 4096 frames, should a damaged chain lead back into itself.
  for (int guard = 0; id != 0 && guard < 4096; ++guard) {
    if (isFrameComposed(id) == 0) composeThroughFrame(id);
    const Handle h = getFrameRecord(id);
    const auto* f = h ? static_cast<const std::uint8_t*>(globalLock(h)) : nullptr;
    if (!f) return 0;
    const int lines = i16At(f, kFrameLineCount);
    const auto start = static_cast<std::int32_t>(u32At(f, kFrameTextStart));
    std::int32_t end = start;
    if (lines > 0) {
      const std::uint8_t* last = f + frameLineOffset(lines);
      end = static_cast<std::int32_t>(u32At(last, kLineStart)) + last[kLineCount];
    }
    // The link is copied before the record is released; f must not be read after the unlock.
    const std::uint16_t next = u16At(f, kFrameNext);
    globalUnlock(h);
    // The end is exclusive: a frame starting at 100 whose last line starts at 180 with 20
    // characters holds 100 to 199, and 200 is looked for in the next frame. A frame without lines
    // is passed over.
    if (lines > 0 && m >= start && m < end) return id;
    id = next;
  }
  return 0;
}

// Brings up the page that holds the offset, makes its frame the edited one and puts the cursor
// there. The order matters: page first, then the object on it, then the editor state, then the
// cursor. The bar is left undrawn for the caller to show.
bool showStoryPosition(std::uint16_t storyId, std::int32_t m) {
  const std::uint16_t id = frameHoldingOffset(storyId, m);
  if (id == 0) return false;
  if (gEdit.editMode != kModeCursor) endTextSelection();
  const Handle h = getFrameRecord(id);
  const auto* f = static_cast<const std::uint8_t*>(globalLock(h));
  const int page = f ? u16At(f, kFramePage) : 0;
  if (f) globalUnlock(h);
  bool redraw = false;
  if (page != documentState().currentPage) {
    hideTextCursor();
    // The old frame and object are let go before the page's objects are replaced, so the editor
    // does not hold a handle from the page being left.
    editorState().editedFrame = 0;
    editorState().selectedObject = 0;
    if (gHooks.switchPage) {
      gHooks.switchPage(page);
    } else {
      freePageObjects();
      documentState().currentPage = static_cast<std::int16_t>(page);
      // Page numbers in the records start at 1 and the reader is given one less: page 3 is read as
      // 2.
      readKARDOPage(page - 1, 1);
    }
    scrollToPageTop();
    redraw = true;
  }
  const Handle object = findFrameObject(id);
  if (object == 0) return false;
  // Set before the lock below, since EditContext finds its frame through editedFrame.
  editorState().editedFrame = id;
  editorState().selectedObject = object;
  gEdit.editStory = storyId;
  EditContext ctx;
  if (!ctx.lock() || setCursorOffset(ctx, m) == 0) return false;
  ctx.unlock();
  // A scroll brings the screen up to date itself; when the view did not move, a newly switched
  // page still has to be drawn.
  if (!scrollToCursor() && redraw) redrawPageView();
  gCursor.visible = false;
  anchorAtCursor();
  return true;
}
