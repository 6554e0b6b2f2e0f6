// Typing and deletion at the cursor: the story text and its runs changed, the frame recomposed from the
// cursor's line, the changed lines redrawn, and typing past the frame carried on in the next frame.
#include <algorithm>
#include <cstring>

#include "document/composition/composition.h"
#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "document/stories/text_attrs.h"
#include "editor/objects/page_objects_view.h"
#include "editor/stories/story_edit.h"
#include "editor/text/text_internal.h"

using doc::i16At;
using doc::putU16;
using doc::putU32;
using doc::u16At;
using doc::u32At;

namespace {

// Clears only the composed bit and keeps the frame's other flags. Both editing paths do this
// before calling composeFrame.
void clearComposed(std::uint8_t* frame) { putU16(frame, kFrameFlags, u16At(frame, kFrameFlags) & ~kFrameComposed); }

// The story goes on past the chain or the cursor's line vanished: the message, the overflow mark, and
// editing ends.
void overflowEnd(int message) {
  editorErrorMessage(message);
  // The frame is looked up by the edited frame's id, so its overflow mark is drawn before
  // endTextEditing runs.
  if (const Handle frame = getFrameRecord(editedFrameId())) drawOverflowMark(frame);
  endTextEditing();
}

// The cursor after a change at `offset`: placed there, or, when that lies past the frame, in the frame
// of the chain that holds it; overflowEnd when none does.
void placeAfterChange(std::int32_t offset, bool typed) {
  EditContext ctx;
  if (!ctx.lock()) return;
  const std::uint16_t storyId = u16At(ctx.story, kStoryId);
  // The story id and the link to a next frame are read while the context is locked, because
  // showStoryPosition runs after the unlock.
  const bool hasNext = u16At(ctx.frame, kFrameNext) != 0;
  const int placed = placeCursorLocked(ctx, offset);
  ctx.unlock();
  if (placed != 0) {
    anchorAtCursor();
    toggleTextCursor(1);
    return;
  }
  // Typing at the end of a chain has no later frame to move to, so the search is skipped and
  // editing ends. A deletion searches even without a next frame.
  if ((hasNext || !typed) && showStoryPosition(storyId, offset)) {
    toggleTextCursor(1);
    return;
  }
  overflowEnd(kMsgFrameFull);
}

}  // namespace

// Makes room for n more bytes. On success the context is locked, but the story may have moved, so
// pointers taken from ctx before the call must be fetched again. On failure the context is not
// locked.
bool reserveEditedText(EditContext& ctx, std::uint32_t n) {
  if (u32At(ctx.story, kStoryCapacity) >= ctx.length() + n) return true;
  // The text block grows unlocked.
  const Handle storyHandle = ctx.storyHandle;
  ctx.unlock();
  auto* story = static_cast<std::uint8_t*>(globalLock(storyHandle));
  const int ok = story ? reserveStoryText(story, n, 128) : 0;
  if (story) globalUnlock(storyHandle);
  // Only a result of 1 counts as growth; the context is not locked again after a failure.
  return ok == 1 && ctx.lock();
}

void shiftLineOffsets(std::uint8_t* frame, int fromLine, std::int32_t delta) {
  const int count = i16At(frame, kFrameLineCount);
  for (int n = std::max(fromLine, 1); n <= count; ++n) {
    std::uint8_t* l = frame + frameLineOffset(n);
    putU32(l, kLineStart, static_cast<std::uint32_t>(static_cast<std::int32_t>(u32At(l, kLineStart)) + delta));
  }
}

// Removes the bytes from `from` to `to`, both included, so one character is deleted by passing its
// offset twice. The runs are settled first, while the text still has its old offsets.
bool deleteStoryText(EditContext& ctx, std::int32_t from, std::int32_t to) {
  // Restoring the look after the gap may take one more run. Room is made before anything changes,
  // so a failure here leaves text and runs as they were.
  if (u16At(ctx.story, kStoryRunCount) >= u16At(ctx.story, kStoryRunCapacity)) {
    const Handle storyHandle = ctx.storyHandle;
    const auto capacity = static_cast<std::uint16_t>(u16At(ctx.story, kStoryRunCapacity) + 10);
    ctx.unlock();
    const int grown = growStoryRuns(storyHandle, capacity);
    // The lock is tried before the growth result is checked, so the caller gets a locked context
    // back even when only the growth failed.
    if (!ctx.lock() || grown != 1) return false;
  }
  const std::uint32_t length = ctx.length();
  const auto first = static_cast<std::uint32_t>(from), last = static_cast<std::uint32_t>(to);
  const std::uint32_t n = last - first + 1;
  // Remembers the look of the first character after the deleted range, which may come from a run
  // that is about to go.
  const RunLook kept = lookAt(ctx.story, ctx.frame, to + 1);
  removeRunsInRange(ctx.story, first, last);
  collapseRunsInRange(ctx.story, first, last);
  if (!(lookAt(ctx.story, ctx.frame, to + 1) == kept)) {
    // The run table has room, so the record neither moves nor fails to take the run.
    if (std::uint8_t* story = insertStyleRun(ctx.storyHandle, ctx.story, kept.flags, kept.words1and2(), last + 1))
      ctx.story = story;
  }
  // Runs behind the gap follow their text: after deleting 5 to 7, a run at 8 belongs at 5.
  shiftRunOffsets(ctx.story, last + 1, -static_cast<std::int32_t>(n));
  dropShadowedRuns(ctx.story);
  // With length 10 and 5 to 7 deleted, the 2 bytes from 8 on move to 5 and 7 remain.
  std::memmove(ctx.text + first, ctx.text + last + 1, length - last - 1);
  std::uint32_t left = length - n;
  // A story is never left empty or without a closing CR. An emptied one becomes two CRs; otherwise
  // a missing CR is added, which fits because at least one byte was just removed.
  if (left == 0) {
    ctx.text[0] = ctx.text[1] = kCharCR;
    left = 2;
  } else if (ctx.text[left - 1] != kCharCR) {
    ctx.text[left++] = kCharCR;
  }
  putU32(ctx.story, kStoryLength, left);
  clearComposed(ctx.frame);
  return true;
}

// Types one character: a selection goes first, then text, runs and line starts are changed under
// the lock, and the frame is recomposed and redrawn after the unlock.
void insertCharacter(int key) {
  EditState& e = editState();
  TextCursor& c = textCursor();
  if (key >= 32) key = (key | e.highBitNext) & 0xFF;
  // Insert mode may be forced on below for this one key, so the user's setting is kept and put
  // back on the paths that follow.
  const int savedInsert = e.insertMode;
  if (e.editMode != kModeCursor && deleteSelection(true) == 27) return;
  hideTextCursor();
  EditContext ctx;
  if (!ctx.lock()) return;
  const std::int32_t offset = c.offset;
  // A discretionary hyphen directly after another is ignored.
  if (key == kKeyCtrlHyphen) {
    if (offset > 0 && ctx.text[offset - 1] == kCharDiscretionary) {
      ctx.unlock();
      toggleTextCursor(1);
      return;
    }
  } else if (ctx.text[offset] == kCharCR) {
    e.insertMode = 1;  // a paragraph end is never typed over
  }
  const bool insert = e.insertMode != 0;
  if (insert && !reserveEditedText(ctx, 1)) {
    e.insertMode = savedInsert;
    editorNoMemory();
    toggleTextCursor(1);
    return;
  }
  std::uint32_t length = ctx.length();
  // Both looks are read before the text moves: the one left of the cursor, for comparison with the
  // pending look, and the one at the cursor, to be restored after the typed character.
  const RunLook before = lookAt(ctx.story, ctx.frame, offset > 0 ? offset - 1 : 0);
  const RunLook following = lookAt(ctx.story, ctx.frame, offset);
  if (insert) {
    // With length 10 and offset 4, the 6 bytes at 4 to 9 move to 5 to 10, opening a gap at 4.
    std::memmove(ctx.text + offset + 1, ctx.text + offset, length - static_cast<std::uint32_t>(offset));
    putU32(ctx.story, kStoryLength, ++length);
    // At offset 0 the shift begins at 1, so a run at the very start of the story stays there.
    shiftRunOffsets(ctx.story, static_cast<std::uint32_t>(std::max(offset, 1)), 1);
  }
  ctx.text[offset] = static_cast<std::uint8_t>(key);
  clearComposed(ctx.frame);
  markModified();
  // A pending size of 0 means no look is waiting to be applied.
  if (e.pendingSize != 0) {
    const RunLook pending{e.pendingFlags, static_cast<std::uint16_t>(e.pendingFont), static_cast<std::uint16_t>(e.pendingSize)};
    if (!(pending == before)) {
      // The typed character starts a run of the pending look; the character after it keeps its own.
      std::uint8_t* story = insertStyleRun(ctx.storyHandle, ctx.story, pending.flags, pending.words1and2(),
                                           static_cast<std::uint32_t>(offset));
      if (story) {
        ctx.story = story;
        // An overtyped last character has nothing after it, so no second run is needed.
        if (insert || offset + 1 < static_cast<std::int32_t>(length)) {
          story = insertStyleRun(ctx.storyHandle, ctx.story, following.flags, following.words1and2(),
                                 static_cast<std::uint32_t>(offset) + 1);
          if (story) ctx.story = story;
        }
      }
      if (!story) {
        // After a failed insertion the story is locked again to give ctx.story a valid pointer for
        // the steps below; the character stays without its pending look.
        ctx.story = static_cast<std::uint8_t*>(globalLock(ctx.storyHandle));
        editorNoMemory();
      }
    }
  }
  if (insert) shiftLineOffsets(ctx.frame, c.line + 1, 1);
  // The old lines must be captured before composeFrame replaces them, since redisplayChangedLines
  // works from this snapshot.
  LineSnapshot snapshot;
  snapshotLines(ctx, snapshot);
  snapshot.editAt = offset;
  const int line = c.line;
  ctx.unlock();
  composeFrame(editedFrameId(), key == kKeyEnter || key == kKeyTab ? -1 : line);
  e.insertMode = savedInsert;
  e.highBitNext = 0;
  if (!ctx.lock()) return;
  const int lines = ctx.lineCount();
  ctx.unlock();
  if (lines < line) {
    overflowEnd(kMsgLineLost);
    return;
  }
  redisplayChangedLines(snapshot, line, insert ? 1 : 0);
  placeAfterChange(offset + 1, true);
}

// Steps the cursor back one character and lets deleteAtCursor remove it. At the frame's first
// character it beeps instead of reaching into the text before the frame.
void backspaceKey(int key) {
  if (editState().editMode != kModeCursor) {
    deleteSelection(true);
    return;
  }
  EditContext ctx;
  if (!ctx.lock()) return;
  const std::int32_t offset = textCursor().offset;
  if (offset <= static_cast<std::int32_t>(u32At(ctx.frame, kFrameTextStart))) {
    ctx.unlock();
    editorBeep();
    return;
  }
  hideTextCursor();
  placeCursorLocked(ctx, offset - 1);
  // deleteAtCursor locks a context of its own and reads the offset just placed in the shared
  // cursor.
  ctx.unlock();
  deleteAtCursor(key);
}

void deleteAtCursor(int) {
  if (editState().editMode != kModeCursor) {
    deleteSelection(true);
    return;
  }
  TextCursor& c = textCursor();
  hideTextCursor();
  EditContext ctx;
  if (!ctx.lock()) return;
  std::int32_t offset = c.offset;
  const std::uint32_t length = ctx.length();
  // Counts the characters after the cursor: with length 10, offset 9 gives 0 and nothing is
  // deleted.
  const std::int32_t n = static_cast<std::int32_t>(length) - offset - 1;
  if (n <= 0) {  // the story's closing CR stays
    ctx.unlock();
    toggleTextCursor(1);
    return;
  }
  if (!deleteStoryText(ctx, offset, offset)) {
    ctx.unlock();
    editorNoMemory();
    toggleTextCursor(1);
    return;
  }
  markModified();
  shiftLineOffsets(ctx.frame, c.line + 1, -1);
  LineSnapshot snapshot;
  snapshotLines(ctx, snapshot);
  snapshot.editAt = offset;
  const int line = c.line;
  ctx.unlock();
  composeFrame(editedFrameId(), line);
  redisplayChangedLines(snapshot, line, -1);
  if (ctx.lock()) {
    if (offset >= static_cast<std::int32_t>(ctx.length())) --offset;
    ctx.unlock();
  }
  placeAfterChange(offset, false);
}
