// The Search/Replace command: dialog 1402 for the request, dialog 1404 at each match with the match in
// its context.
#include <cstring>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "editor/commands/search/search_replace.h"
#include "editor/commands/type/frame_attributes.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/text/text_entry.h"
#include "editor/toolbox/toolbox.h"
#include "editor/workspace/workspace.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/tables/block_access.h"
#include "foundation/video/video_binding.h"

namespace {

// Both texts outlive the dialog and fill its fields next time. They are kept padded with blanks to
// the full field width, and the last byte stays zero.
char gSearch[kSearchTextMax + 1] = "            ";
char gReplace[kSearchTextMax + 1] = "            ";

constexpr int kContextLine = 38;

// The field's text after its bracket, without trailing blanks, at most 12 characters.
void fieldText(const DialogItem* field, char* out) {
  // The buffer is one byte longer than the most that strncpy copies, so the zero fill guarantees
  // an end. A field "[cat         ]" comes out as "cat"; a bracket typed into the text cuts it
  // there.
  std::memset(out, 0, kSearchTextMax + 1);
  if (field->buffer == nullptr) return;
  std::strncpy(out, field->buffer + 1, kSearchTextMax);
  for (char* p = out; *p; ++p)
    if (*p == ']') *p = '\0';
  for (int n = static_cast<int>(std::strlen(out)) - 1; n >= 0 && (out[n] == ' ' || out[n] == '\0'); --n) out[n] = '\0';
}

// Blanks overwrite whatever the field held, and the opening bracket at index 0 stays. The loop
// does not stop at a zero byte, so `text` must have kSearchTextMax readable bytes, as the two
// remembered slots do.
void putField(DialogItem* field, const char* text) {
  if (field->buffer == nullptr) return;
  for (int n = 0; n < kSearchTextMax; ++n) field->buffer[1 + n] = text[n] != '\0' ? text[n] : ' ';
}

// An empty text leaves the slot all blank. `text` may be at most kSearchTextMax long, or the copy
// would run over the closing zero.
void remember(char* slot, const char* text) {
  std::memset(slot, ' ', kSearchTextMax);
  std::memcpy(slot, text, std::strlen(text));
}

// Offsets into the story's text; `last` is the last character itself, not the one after it.
struct FrameRange {
  std::uint16_t story = 0;
  std::uint32_t first = 0, last = 0;
};

// The end comes from the last composed line: start 200 with 31 characters gives 230. A frame
// without lines gives last equal to first, and one without a record gives story 0 and zero
// offsets.
FrameRange frameRange(std::uint16_t frameId) {
  FrameRange out;
  const Handle h = getFrameRecord(frameId);
  const auto* f = h != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(h)) : nullptr;
  if (f == nullptr) return out;
  out.story = doc::u16At(f, kFrameStory);
  out.first = doc::u32At(f, kFrameTextStart);
  const int lines = doc::u16At(f, kFrameLineCount);
  out.last = out.first;
  if (lines > 0) {
    const std::uint8_t* line = f + frameLineOffset(lines);
    const std::uint32_t end = doc::u32At(line, kLineStart) + line[kLineCount];
    out.last = end > 0 ? end - 1 : 0;
  }
  globalUnlock(h);
  return out;
}

std::uint32_t storyLength(std::uint16_t story) {
  const tables::BlockAccess s(getStoryRecord(story));
  return s ? doc::u32At(s.bytes().data(), kStoryLength) : 0;
}

// All stories wins over this frame only, and leaves story, start and end for the caller to fill
// per story.
void setSearchRange(bool thisFrameOnly, bool allStories, SearchRequest& r) {
  if (allStories) {
    r.range = kRangeAllStories;
    return;
  }
  const FrameRange fr = frameRange(selectedFrameId());
  r.story = fr.story;
  // A story search also begins at the selected frame's first character, not at the start of the
  // story.
  r.start = fr.first;
  if (thisFrameOnly) {
    r.range = kRangeFrame;
    r.end = fr.last;
  } else {
    r.range = kRangeStory;
    const std::uint32_t length = storyLength(fr.story);
    r.end = length > 0 ? length - 1 : 0;
  }
  // While text is edited the search starts at the cursor, but never before the frame: for a frame
  // 500..900 and the cursor at 640 the range is 640..900.
  if (isEditingText() && textCursor().offset > static_cast<std::int32_t>(r.start)) r.start = static_cast<std::uint32_t>(textCursor().offset);
}

// The next context line from `at`: spaces skipped, then at most 38 characters, ended before a CR, else
// after the last space or sentence mark; a run of 38 with neither is cut at 38.
std::uint32_t nextContextLine(const std::uint8_t* text, std::uint32_t at, std::uint32_t end, char* line,
                              std::uint32_t* lineStart) {
  while (at < end && text[at] == ' ') ++at;
  *lineStart = at;
  std::uint32_t n = 0;
  while (n < kContextLine && at + n < end && text[at + n] != kCharCR) ++n;
  // Backs up only when the cut would split a word. With the last blank at index 33 the line keeps
  // 34 characters, the blank included, and the next line starts with the word.
  if (n == kContextLine && at + n < end && text[at + n] != kCharCR && text[at + n] != ' ') {
    std::uint32_t cut = n;
    while (cut > 0 && std::strchr(" !.?", text[at + cut - 1]) == nullptr) --cut;
    if (cut > 0) n = cut;
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t c = text[at + i];
    // Each character becomes exactly one cell, since showMatchContext works out the match's column
    // from its text offset.
    line[i] = static_cast<char>(c == kCharDiscretionary ? '-' : c == kCharTab ? 4 : toScreenChar(c));
  }
  line[n] = '\0';
  std::uint32_t next = at + n;
  // The CR is consumed but not drawn; without this step the next call would stop at the same CR.
  if (next < end && text[next] == kCharCR) ++next;
  return next;
}

void showMatchContext(std::uint16_t storyId, std::uint32_t m, const SearchRequest& r) {
  const Handle sh = getStoryRecord(storyId);
  const auto* s = sh != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(sh)) : nullptr;
  if (s == nullptr) return;
  const Handle th = doc::u16At(s, kStoryText);
  const std::uint32_t length = doc::u32At(s, kStoryLength);
  const auto* text = th != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(th)) : nullptr;
  if (text != nullptr) {
    // The window runs from 40 characters before the match to 180 after it, cut to the story; `to`
    // is the first offset left out.
    const std::uint32_t from = m > 40 ? m - 40 : 0, to = m + 180 < length ? m + 180 : length;
    const auto lenS = static_cast<std::uint32_t>(std::strlen(r.search));
    const DialogState& ds = dialogState();
    std::uint32_t at = from;
    for (int row = 2; row <= 7 && at < to; ++row) {
      char line[kContextLine + 1];
      std::uint32_t start = 0;
      const std::uint32_t next = nextContextLine(text, at, to, line, &start);
      drawCellTextNormal(ds.originRow + row, ds.originColumn + 2, line);
      // The match is inverted only when it lies whole in one row. A match of 5 at offset 100 in a
      // row starting at 90 is marked from the row's eleventh character.
      if (m >= start && m + lenS <= start + std::strlen(line))
        invertCellRun(ds.originRow + row, ds.originColumn + 2 + static_cast<int>(m - start), static_cast<int>(lenS));
      if (next == at) break;
      at = next;
    }
    globalUnlock(th);
  }
  globalUnlock(sh);
}

// Returns 27, the cancel answer, whenever the dialog cannot be shown, so nothing is replaced
// without having been asked.
int askAtMatch(std::uint16_t story, std::uint32_t m, const SearchRequest& r) {
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kMatchDialog.id, &listHandle);
  if (list == nullptr) return 27;
  int answer = 27;
  if (openDialog(adjustDialogRow(4), rightAlignDialog(42), 42, 10, list) == 0) {
    videoResetClip();
    // The mouse pointer is hidden while the cells are drawn, so that it does not disturb them.
    hideMouse();
    showMatchContext(story, m, r);
    showMouse();
    answer = runDialog(list, r.mode == kSearchOnly ? 3 : 4);
    closeDialog();
  }
  globalUnlockFree(listHandle);
  // Searching only has nothing to replace with: any other ending skips the match.
  if (r.mode == kSearchOnly && answer != 27 && answer != 13) answer = 1;
  return answer;
}

void notFound() { showErrorText("Search/Replace text not found!"); }

void goToMatch(std::uint16_t story, std::uint32_t m);

}  // namespace

// Both return the live slot with its blank padding, so the text is never an empty string.
const char* rememberedSearchText() { return gSearch; }
const char* rememberedReplaceText() { return gReplace; }

int runSearchReplaceDialog() {
  if (selectedFrameId() == 0) {
    showErrorMessage(lytres::kNoFrameToSearch);
    return 0;
  }
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kSearchDialog.id, &listHandle);
  if (list == nullptr) return 0;
  putField(list[3], gSearch);
  putField(list[4], gReplace);
  SearchRequest r;
  int answer = 27;
  if (openDialog(adjustDialogRow(5), rightAlignDialog(35), 35, 17, list) == 0) {
    answer = runDialog(list, lytres::kSearchDialog.focus);
    if (answer != 27) {
      // The old texts are forgotten as soon as the dialog is confirmed, even if the new search
      // text then proves empty and the command ends as if cancelled.
      remember(gSearch, "");
      remember(gReplace, "");
      fieldText(list[3], r.search);
      if (r.search[0] == '\0') {
        beep();
        answer = 27;
      } else {
        remember(gSearch, r.search);
        fieldText(list[4], r.replace);
        remember(gReplace, r.replace);
        r.wholeWords = list[5]->checked != 0;
        r.matchCase = list[6]->checked != 0;
        setSearchRange(list[7]->checked != 0, list[9]->checked != 0, r);
        // An empty replacement always means searching only, whichever button ended the dialog, so
        // a match cannot be replaced by nothing.
        r.mode = r.replace[0] == '\0' ? kSearchOnly : answer == 1 ? kReplaceAll : kReplaceConfirm;
      }
    }
    closeDialog();
  }
  // The request was copied out of the fields above, so the dialog's list can be freed before the
  // search starts.
  globalUnlockFree(listHandle);
  if (answer == 27) return 0;
  const SearchHooks hooks{askAtMatch, notFound, goToMatch};
  if (r.range == kRangeAllStories) {
    // Story ids first: a story's search may walk frame chains through the tables' shared iterator.
    for (const std::uint16_t id : storyIds()) {
      const std::uint32_t length = storyLength(id);
      r.start = 0;
      r.end = length > 0 ? length - 1 : 0;
      r.story = id;
      // Cancelling in one story ends the search through the remaining ones too.
      if (searchStory(id, r, hooks).result == 27) break;
    }
    redrawPageView();
    return 0;
  }
  const SearchOutcome out = searchStory(r.story, r, hooks);
  if (out.replaced > 0) redrawPageView();
  return 0;
}

namespace {
// The tool changes to text only if the match could be shown; otherwise the user keeps the current
// tool.
void goToMatch(std::uint16_t story, std::uint32_t m) {
  if (!showStoryPosition(story, static_cast<std::int32_t>(m))) return;
  setToolMode(kToolText);
  setToolCursor(kToolText);
}
}  // namespace
