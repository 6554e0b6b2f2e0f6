/*
 * Implements going to a page and deleting one, both through a shared dialog that turns the
 * displayed number into a page index counted from 1. Deleting first ends text editing and writes
 * the current page, because the removal drops the objects in memory and loads those of the doomed
 * page. It then unlinks that page's text frames, closes the gap in the page numbers and file
 * positions, and loads and redraws whichever page is now current. Page count and current page are
 * kept both in the document state and in the header block and must change together.
 */
#include "editor/commands/pages/page_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/file/working_copy.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "editor/chaining/chains.h"
#include "editor/commands/document/new_document.h"
#include "editor/objects/page_objects_view.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_entry.h"
#include "editor/toolbox/toolbox.h"
#include "editor/workspace/workspace.h"
#include "foundation/input/cursors.h"

namespace {

constexpr int kNumberItem = 4;

// The page number at the field's start, left-aligned in three places.
void putNumber(DialogItem* field, int n) {
  if (field == nullptr || field->buffer == nullptr) return;
  char text[16];
  std::snprintf(text, sizeof text, "%-3d", n);
  const std::size_t room = static_cast<std::size_t>(field->last - field->first + 1);
  // The copy stops at the field's width, so a number too long for it is cut instead of running
  // over.
  std::memcpy(field->buffer + field->first, text, std::min(room, std::strlen(text)));
}

// Runs a page-number dialog at row 7, column 10, 22 x 7 cells: its answer and the page index typed
// (0 when the field holds no number).
struct PageAnswer {
  // Cancel is the default, so a dialog that cannot be loaded or opened counts as cancelled.
  int answer = 27;
  int page = 0;
};
PageAnswer askForPage(const ResourceUse& dialog, int proposed, int focus) {
  PageAnswer result;
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(dialog.id, &listHandle);
  if (list == nullptr) return result;
  putNumber(dialogItem(list, kNumberItem), displayedPageNumber(proposed));
  if (openDialog(7, 10, 22, 7, list) != 0) {
    reportInsufficientMemory();
  } else {
    result.answer = runDialog(list, focus);
    closeDialog();
  }
  const int typed = readPageNumberField(dialogItem(list, kNumberItem));
  globalUnlockFree(listHandle);
  // The reverse of displayedPageNumber: with a first page number of 5, typing 7 means page 3. A
  // number below the first gives 0 or less, which callers reject just as they do an empty field.
  if (typed >= 0) result.page = typed - documentState().firstPageNumber + 1;
  return result;
}

void deletePage(int page) {
  DocumentState& state = documentState();
  const int current = state.currentPage;  // reading the page makes it current
  freePageObjects();
  // Loaded because unlinking a frame needs its object's handle. The reader counts pages from 0,
  // hence page - 1.
  readKARDOPage(page - 1, 1);
  for (int n = 0; n < countofKARDOObject(); ++n) {
    const Handle object = getPageObject(n);
    if (const std::uint16_t frame = textFrameIdOf(object); frame != 0) unlinkFrame(frame, object);
  }
  markFramesUncomposed();
  freePageObjects();
  // Frames on later pages move down one; this follows the unlinking, when the deleted page's own
  // frames are already dealt with.
  shiftFramePageNumbers(page + 1, -1);
  const Handle header = getDocHeader();
  auto* h = header != kNoHandle ? static_cast<std::uint8_t*>(globalLock(header)) : nullptr;
  if (h == nullptr) fatalOutOfMemory();
  // Each later position moves one slot forward: deleting page 2 puts page 3's position in slot 1,
  // page 4's in slot 2, and so on. The last slot has no successor and is zeroed after the loop.
  for (int n = page - 1; n < kMaxPages - 1; ++n)
    doc::putU32(h, kHdrPagePositions + 4 * static_cast<std::size_t>(n),
                doc::u32At(h, kHdrPagePositions + 4 * static_cast<std::size_t>(n + 1)));
  doc::putU32(h, kHdrPagePositions + 4 * (kMaxPages - 1), 0);
  state.pageCount = static_cast<std::int16_t>(state.pageCount - 1);
  doc::putU16(h, kHdrPageCount, static_cast<std::uint16_t>(state.pageCount));
  // Deleting while on page 5 of 5 leaves 4 pages, so the current page becomes 4.
  state.currentPage = static_cast<std::int16_t>(std::min<int>(current, state.pageCount));
  doc::putU16(h, kHdrCurrentPage, static_cast<std::uint16_t>(state.currentPage));
  globalUnlock(header);
  markModified();
  reloadCurrentPage();
  redrawPageView();
  drawPageIndicator();
}

}  // namespace

int displayedPageNumber(int page) { return page + documentState().firstPageNumber - 1; }

int readPageNumberField(const DialogItem* field) {
  if (field == nullptr || field->buffer == nullptr) return -1;
  int value = -1;
  bool ended = false;
  for (int i = field->first; i <= field->last && field->buffer[i] != 0; ++i) {
    const char c = field->buffer[i];
    if (c == ' ') {
      // A blank after a digit closes the number, so " 12 " is 12 but "1 2" is refused; leading
      // blanks are skipped.
      ended = value >= 0;
      continue;
    }
    if (c < '0' || c > '9' || ended) return -1;
    value = (value < 0 ? 0 : value * 10) + (c - '0');
    // Tested after each digit, so the int cannot overflow, and the result fits the 16-bit fields
    // it is stored in.
    if (value > 32767) return -1;
  }
  return value;
}

int runGoToPageDialog() {
  const DocumentState& state = documentState();
  // Proposes the next page, or the previous one from the last page. The later tests override the
  // earlier: with a single page the value runs 2, 0, 1.
  int proposed = state.currentPage + 1;
  if (state.currentPage >= state.pageCount) proposed = state.currentPage - 1;
  if (state.pageCount <= 1) proposed = state.currentPage;
  const PageAnswer typed = askForPage(lytres::kGoToPageDialog, proposed, kNumberItem);
  if (typed.answer != 13) return 0;
  if (typed.page < 1 || typed.page > state.pageCount) {
    beep();
    return 0;
  }
  if (typed.page != state.currentPage) {
    // The step is relative, so going from page 6 to 4 passes -2; the page is shown only if the
    // step succeeded.
    if (stepPage(typed.page - state.currentPage)) showCurrentPage();
  }
  return 0;
}

int runDeletePageDialog() {
  DocumentState& state = documentState();
  if (state.pageCount <= 1) {
    showErrorMessage(lytres::kOnlyOnePage);
    return 0;
  }
  endTextEditing();
  // The page's objects are about to be freed, so no selected handle may outlive them.
  editorState().selectedObject = kNoHandle;
  // Without this write, changes on the current page would be lost when its objects are freed; if
  // it fails, nothing is deleted.
  if (writeCurrentPage() != 0) {
    showErrorMessage(lytres::kPageWriteFailed);
    return 0;
  }
  if (getToolMode() == kToolText) restorePointerTool();
  // Three places, as in Go to Page: a first page number up to 999 gives page numbers of three digits.
  const PageAnswer typed = askForPage(lytres::kDeletePageDialog, state.currentPage, 6);
  if (typed.answer == 27) return 0;
  if (typed.page < 1 || typed.page > state.pageCount) {
    beep();
    return 0;
  }
  char number[16];
  std::snprintf(number, sizeof number, "%d", displayedPageNumber(typed.page));
  if (showWarningMessage(lytres::kDeletePageQuestion, number) != 13) return 0;
  deletePage(typed.page);
  return 0;
}
