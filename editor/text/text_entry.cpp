// Starting and ending the editing of a frame, and the table that routes each key pressed meanwhile.
#include "editor/text/text_entry.h"

#include "document/composition/composition.h"
#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "document/stories/text_attrs.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_internal.h"
#include "editor/view/page_view.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/tables/id_table.h"

using doc::i16At;
using doc::putU16;
using doc::putU32;
using doc::u16At;
using doc::u32At;

namespace {

// Opens a rectangle's text frame for typing, closes it again, and dispatches the keys pressed in
// between. A click goes through startTextEntry, which finds or creates the frame, has readyStory
// make its story typable, and only then records the frame as edited and places the cursor. Leaving
// runs through closeFrameEdit, which needs the edited frame still recorded, so callers clear that
// id afterwards. Hyphenation is turned off when a frame opens and on again when it closes. The
// value below holds the time of the last cursor-placing or word-selecting click.
std::uint32_t gLastClickTicks = 0;

// A missing table counts as full, so callers refuse to create a story instead of working without a
// table.
bool storyTableFull() {
  const Handle table = documentState().storyTable;
  return table == 0 || countIdEntries(table) >= kMaxStories;
}

// The frame record of a rectangle, made with a story when it has none; 0 when refused.
std::uint16_t frameOfObject(Handle object) {
  auto* r = static_cast<std::uint8_t*>(globalLock(object));
  if (!r) return 0;
  const bool rectangle = r[kObjType] == static_cast<std::uint8_t>(ObjectType::Rectangle);
  std::uint16_t frameId = rectangle ? u16At(r, kObjFrameId) : 0;
  // Unlocked before anything is created, because allocation may move memory; the record is locked
  // afresh below to store the new id.
  globalUnlock(object);
  if (!rectangle) return 0;
  if (frameId == 0) {
    // Tested before the frame is made, so a full table doesn't leave a frame that must be thrown
    // away again.
    if (storyTableFull()) {
      editorErrorMessage(kMsgNoMoreStories);
      return 0;
    }
    frameId = createTextFrame(30, 0, 0);
    if (frameId == 0) {
      editorNoMemory();
      return 0;
    }
    // The rectangle gets its frame id only after the story exists. On failure the frame is freed
    // here and the object still has id 0, so a later click can try again.
    if (newStoryForFrame(frameId, 256) == 0) {
      freeFrame(frameId);
      return 0;
    }
    if ((r = static_cast<std::uint8_t*>(globalLock(object)))) {
      putU16(r, kObjFrameId, frameId);
      globalUnlock(object);
    }
    markModified();
    syncFrameBox(object, true);
  }
  return frameId;
}

// The story of the frame readied for typing: a story, a first run, a text block; false when editing is
// refused (no text reaches the frame) or memory ran out.
bool readyStory(std::uint16_t frameId, bool& refused) {
  refused = false;
  const Handle frameHandle = getFrameRecord(frameId);
  auto* frame = frameHandle ? static_cast<std::uint8_t*>(globalLock(frameHandle)) : nullptr;
  if (!frame) return false;
  std::uint16_t storyId = u16At(frame, kFrameStory);
  // A frame with a predecessor shows text that flows on from earlier frames. An empty story
  // therefore can't be started from it, and the two checks below refuse.
  const bool continuation = u16At(frame, kFramePrevious) != 0;
  globalUnlock(frameHandle);
  // Covers both a frame without a story and one whose story id no longer has a record.
  if (storyId == 0 || getStoryRecord(storyId) == 0) {
    if ((storyId = newStoryForFrame(frameId, 256)) == 0) return false;
  }
  const Handle storyHandle = getStoryRecord(storyId);
  auto* story = static_cast<std::uint8_t*>(globalLock(storyHandle));
  if (!story) return false;
  const EditState& e = editState();
  if (u16At(story, kStoryRunCount) == 0) {
    // The packed argument holds the font in the low 16 bits and the size in the high 16: font 3 at
    // size 12 gives 0x000C0003.
    std::uint8_t* grown = insertStyleRun(storyHandle, story, e.defaultFlags,
                                         static_cast<std::uint16_t>(e.defaultFont) |
                                             static_cast<std::uint32_t>(e.defaultSize) << 16,
                                         0);
    if (!grown) {
      globalUnlock(storyHandle);
      editorNoMemory();
      return false;
    }
    // Inserting a run can relocate the record, so the old pointer must not be used after this.
    story = grown;
  }
  if (u16At(story, kStoryText) == 0) {
    if (continuation) {
      globalUnlock(storyHandle);
      refused = true;
      return false;
    }
    const Handle text = globalAlloc(0, 256);
    if (text == 0) {
      globalUnlock(storyHandle);
      editorNoMemory();
      return false;
    }
    putU16(story, kStoryText, static_cast<std::uint16_t>(text));
    putU32(story, kStoryCapacity, 256);
    putU32(story, kStoryLength, 0);
  }
  // Reached for a block just allocated as well as for an existing one of length 0. Two CRs are
  // written, so the story has its final CR and a character before it for the cursor to stand on.
  if (u32At(story, kStoryLength) == 0) {
    if (continuation) {
      globalUnlock(storyHandle);
      refused = true;
      return false;
    }
    const Handle textHandle = u16At(story, kStoryText);
    if (auto* text = static_cast<std::uint8_t*>(globalLock(textHandle))) {
      text[0] = text[1] = kCharCR;
      globalUnlock(textHandle);
      putU32(story, kStoryLength, 2);
    }
    // The story must be unlocked before composing, which may move memory.
    globalUnlock(storyHandle);
    composeFrame(frameId, -1);
  } else {
    globalUnlock(storyHandle);
  }
  // Line data must be current before the test below, so a frame not yet composed is composed along
  // with those leading to it.
  if (isFrameComposed(frameId) == 0) composeThroughFrame(frameId);
  // A frame that no text reaches cannot be typed in.
  frame = static_cast<std::uint8_t*>(globalLock(frameHandle));
  story = static_cast<std::uint8_t*>(globalLock(storyHandle));
  // The frame must start before the story's end and hold at least one line. With a length of 2, a
  // start of 0 can pass, while a start of 2 means the text ran out earlier in the chain.
  const bool reached = frame && story && u32At(frame, kFrameTextStart) < u32At(story, kStoryLength) &&
                       i16At(frame, kFrameLineCount) > 0;
  if (story) globalUnlock(storyHandle);
  if (frame) globalUnlock(frameHandle);
  refused = !reached;
  return reached;
}

// endTextEditing does nothing when no frame is open, so this also serves a first click on a frame
// that can't be edited.
void refuseEditing() {
  endTextEditing();
  editorBeep();
  if (textEditorHooks().refuseFrame) textEditorHooks().refuseFrame();
}

}  // namespace

// Reports its own failures, so callers only need to clean up. The new story is tied in both
// directions: the frame records the story id, and the frame is linked at the head of the story's
// chain.
std::uint16_t newStoryForFrame(std::uint16_t frameId, std::uint32_t textCapacity) {
  if (storyTableFull()) {
    editorErrorMessage(kMsgNoMoreStories);
    return 0;
  }
  const std::uint16_t storyId = createStory(20, textCapacity, 0);
  if (storyId == 0) {
    editorNoMemory();
    return 0;
  }
  setFrameStory(frameId, storyId);
  linkFrameAfter(storyId, 0, frameId);
  return storyId;
}

// True in the extending and whole-story modes too, since anything but the plain cursor mode
// counts.
bool hasTextSelection() { return isEditingText() && editState().editMode != kModeCursor; }

bool startTextEntry(Handle object, const EventRecord& event) {
  EditState& e = editState();
  const std::uint16_t frameId = object ? frameOfObject(object) : 0;
  if (frameId == 0) {
    if (isEditingText()) endTextEditing();
    return false;
  }
  // A click in the frame already open. The order matters: a held button drags, then Shift extends,
  // and only a plain click drops the selection and may select a word.
  if (frameId == editedFrameId()) {
    if (e.lastMouseEvent == kEventButtonDown) {
      dragSelection(event.x, event.y);
      return true;
    }
    if ((event.shift & 0x03) != 0) {
      extendSelectionToPoint(event.x, event.y);
      return true;
    }
    if (e.editMode != kModeCursor) endTextSelection();
    // Unsigned subtraction stays right when the tick counter wraps. After a click at tick 100, one
    // at 105 gives 5 and may select a word, while one at 110 gives 10 and just places the cursor.
    const std::uint32_t since = event.time - gLastClickTicks;
    if (since >= 2 && since <= 9 && offsetFromPoint(event.x, event.y) == textCursor().offset) {
      gLastClickTicks = event.time;
      selectWordAtCursor();
      return true;
    }
    hideTextCursor();
  } else if (isEditingText()) {
    // Switching frames closes the old one without endTextEditing, so the endTool hook isn't called
    // and the text tool stays in use.
    closeFrameEdit();
    hideTextCursor();
    endTextSelection();
    editorState().editedFrame = 0;
  }
  bool refused = false;
  if (!readyStory(frameId, refused)) {
    if (refused) refuseEditing();
    return false;
  }
  setTypingDisplayMode(documentWord(kHdrTextDisplay, 1) != 0 ? 1 : 0);
  gLastClickTicks = event.time;
  // Set before the lock, because EditContext::lock fails while no frame is edited; a failed lock
  // takes it back.
  editorState().editedFrame = frameId;
  editorState().selectedObject = object;
  EditContext ctx;
  if (!ctx.lock()) {
    editorState().editedFrame = 0;
    return false;
  }
  e.editStory = u16At(ctx.story, kStoryId);
  const std::int32_t at = offsetAtPoint(ctx, event.x, event.y);
  setCursorOffset(ctx, at);
  ctx.unlock();
  disableHyphenation();
  // Marks the button as held, so further button-down events in this frame drag a selection from
  // the anchor set below.
  e.lastMouseEvent = kEventButtonDown;
  e.pendingSize = 0;
  e.editMode = kModeCursor;
  anchorAtCursor();
  textCursor().visible = false;
  toggleTextCursor(1);
  return true;
}

bool startTextEntry(Handle object, int x, int y) {
  EventRecord event;
  event.type = kEventButtonDown;
  event.x = static_cast<std::int16_t>(pageToScreenX(x));
  event.y = static_cast<std::int16_t>(pageToScreenY(y));
  getTicks(&event.time);
  const bool started = startTextEntry(object, event);
  editState().lastMouseEvent = kEventButtonUp;  // no button is held: the next click places the cursor
  return started;
}

// Leaves the frame recorded as edited; the caller clears it. A frame with the hyphenation
// attribute was composed without hyphens while open, so it is marked uncomposed, composed again
// and redrawn.
void closeFrameEdit() {
  if (!isEditingText()) return;
  endTextSelection();
  enableHyphenation();
  EditContext ctx;
  if (!ctx.lock()) return;
  const bool hyphenates = ctx.frame[kFrameAttrs + kAttrHyphenation] != 0;
  if (hyphenates) putU16(ctx.frame, kFrameFlags, u16At(ctx.frame, kFrameFlags) & ~kFrameComposed);
  // Kept in a local because composing and redrawing happen after the context is unlocked.
  const std::uint16_t id = editedFrameId();
  ctx.unlock();
  if (hyphenates) {
    hideTextCursor();
    composeFrame(id, -1);
    redrawFrameInside(id);
  }
}

void endTextEditing() {
  if (!isEditingText()) return;
  // Must come before editedFrame is cleared, or closeFrameEdit would return at once and
  // hyphenation would stay off.
  closeFrameEdit();
  hideTextCursor();
  endTextSelection();
  editorState().editedFrame = 0;
  editState().editStory = 0;
  if (textEditorHooks().endTool) textEditorHooks().endTool();
}

void handleEditKey(const EventRecord& event) {
  EditState& e = editState();
  const int key = event.code;
  // A pending size of 0 means no typing attributes are waiting. Keys that move the cursor drop
  // them, while character keys leave them for insertCharacter.
  const auto cancelPending = [&] { e.pendingSize = 0; };
  // Keys that act at the cursor call this first: if the view has left the cursor outside its top
  // or bottom, the cursor is placed anew at its own offset.
  const auto visible = [] {
    const TextCursor& c = textCursor();
    const PageView& v = pageView();
    if (c.screenY > v.viewBottom || c.screenY < v.viewTop) moveCursorTo(c.offset);
  };
  // Codes 80h to FFh are typed with Shift+F10 before the character; from the keyboard they beep.
  if (key >= 0x20 && key <= 0x7F) {
    visible();
    insertCharacter(key);
    return;
  }
  switch (key) {
    case 0: return;
    case kKeyTab:
    case kKeyEnter:
      visible();
      insertCharacter(key);
      return;
    case kKeyCtrlHyphen: insertCharacter(key); return;
    case kKeyBackspace:
      visible();
      backspaceKey(key);
      return;
    case kKeyDel:
      visible();
      deleteAtCursor(key);
      return;
    case kKeyIns:
      hideTextCursor();
      // Flips between 0 and 1, so the message id below becomes 954 for overtype or 955 for insert.
      e.insertMode ^= 1;
      toggleTextCursor(1);
      if (textEditorHooks().statusMessage) textEditorHooks().statusMessage(kMsgOvertype + e.insertMode);
      return;
    case kKeyEsc: {
      const bool wholeStory = e.editMode == kModeWholeStory;
      // Read before the selection ends, so the cursor can go to where the selection began.
      const std::int32_t start = e.selStart;
      endTextSelection();
      if (wholeStory) {
        endTextEditing();
      } else {
        moveCursorTo(start);
        anchorAtCursor();
        toggleTextCursor(1);
      }
      return;
    }
    case kKeyShiftTab:
      cancelPending();
      visible();
      backTabKey();
      return;
    case kKeyHome:
    case kKeyUp:
    case kKeyLeft:
    case kKeyRight:
    case kKeyEnd:
    case kKeyDown:
      cancelPending();
      visible();
      cursorKey(key);
      return;
    case kKeyCtrlPgUp:
    case kKeyCtrlPgDn:
      cancelPending();
      cursorKey(key);
      return;
    case kKeyCtrlLeft:
    case kKeyCtrlRight:
      cancelPending();
      visible();
      wordKey(key);
      return;
    case kKeyF6:
      resetMouse();
      cancelPending();
      jumpKey(key);
      return;
    case kKeyShiftF6:
    case kKeyCtrlEnd:
    case kKeyCtrlHome:
      cancelPending();
      jumpKey(key);
      return;
    case kKeyF8:
      cancelPending();
      extendModeKey();
      return;
    // A second press before a character flips the bit back to 0 and cancels the first.
    case kKeyShiftF10: e.highBitNext ^= 0x80; return;
    case kKeyPgUp:
    case kKeyPgDn:
      // The cursor is taken off the screen before the page view handles a key that may scroll it
      // away.
      hideTextCursor();
      cancelPending();
      if (textEditorHooks().commandKey) textEditorHooks().commandKey(event);
      return;
    case kKeyF1:
    case kKeyF2:
    case kKeyF3:
    case kKeyF4:
    case kKeyF5:
    case kKeyF7:
    case kKeyF10:
    case kKeyShiftF2:
    case kKeyShiftF3:
    case kKeyShiftF4:
    case kKeyShiftF5:
    case kKeyShiftF8:
    case kKeyShiftF9:
    case kKeyCtrlF1:
      if (textEditorHooks().commandKey) textEditorHooks().commandKey(event);
      return;
    default: editorBeep(); return;
  }
}
