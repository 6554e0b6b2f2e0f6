/*
 * Edits the document's header and footer texts through a dialog and places them as objects on the
 * current page. The editing dialog copies the header block into its fields, runs without holding
 * that block, and copies the fields back unless it was cancelled. The inserting dialog goes
 * through the chosen rows position by position; each text that is not empty becomes a new record
 * that is filled, measured, placed and then added to the page, and the first failure ends the run.
 */
#include "editor/commands/pages/headers_footers.h"

#include <cstdio>
#include <cstring>

#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pagenumbers/page_numbers.h"
#include "document/pictures/scaler.h"
#include "editor/commands/pages/page_commands.h"
#include "editor/objects/page_objects_view.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/workspace/workspace.h"

namespace {

constexpr int kFirstTextItem = 11;    // 11..13 headers, 14..16 footers
constexpr int kFirstStyleItem = 20;   // 20..25: page-number styles 1..6
constexpr int kFirstNumberItem = 27;
constexpr int kHeaderCheckItem = 2;
constexpr int kFooterCheckItem = 3;
constexpr int kFieldTextColumns = 35;

// The six entries lie in one array, headers at 0..2 and footers at 3..5, so the right footer is 3
// + 2 = 5. The position must be 0..2, and the pointer is good only while the header block stays
// locked.
std::uint8_t* entryAt(std::uint8_t* header, int isHeader, int position) {
  return header + kHdrHeaderFooter + kHdrEntrySize * static_cast<std::size_t>((isHeader ? 0 : 3) + position);
}

}  // namespace

std::uint8_t* headerBytesForEdit(const tables::BlockAccess& header) {
  if (!header) fatalOutOfMemory();
  return header.bytes().data();
}

void showHeaderField(DialogItem* field, const std::uint8_t* entry) {
  if (field == nullptr || field->buffer == nullptr) return;
  const char* text = reinterpret_cast<const char*>(entry + kEntryText);
  // Bounded, because a text that fills the entry has no terminating zero.
  const std::size_t length = strnlen(text, kEntryTextSize);
  for (int i = field->first; i <= field->last; ++i) {
    const auto k = static_cast<std::size_t>(i - field->first);
    // Blanks fill the rest of the field, so nothing of its former contents remains behind a
    // shorter text.
    field->buffer[i] = k < length ? text[k] : ' ';
  }
}

void readHeaderField(const DialogItem* field, std::uint8_t* entry) {
  // Cleared before anything is read: a missing or blank field leaves an empty entry, and a shorter
  // text leaves no tail of the old one.
  std::memset(entry + kEntryText, 0, kEntryTextSize);
  if (field == nullptr || field->buffer == nullptr) return;
  int n = 0;
  for (int i = field->first; i <= field->last && n < kFieldTextColumns && field->buffer[i] != 0; ++i)
    entry[kEntryText + n++] = static_cast<std::uint8_t>(field->buffer[i]);
  while (n > 0 && entry[kEntryText + n - 1] == ' ') entry[kEntryText + --n] = 0;
  // An entry left empty by the trimming gets no font.
  if (n > 0) giveEntryDefaultFont(entry);
}

int runHeadersFootersDialog() {
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kHeadersFootersDialog.id, &listHandle);
  if (list == nullptr) return 0;
  int first = 0;
  {
    // The block is held just for this scope, so it is not locked from here while the dialog runs;
    // it is fetched again for writing back.
    tables::BlockAccess header(getDocHeader());
    std::uint8_t* h = headerBytesForEdit(header);
    for (int k = 0; k < 6; ++k) showHeaderField(dialogItem(list, kFirstTextItem + k), entryAt(h, k < 3, k % 3));
    int style = doc::i16At(h, kHdrPageNumberStyle);
    if (style < 1 || style > 6) style = 1;
    for (int k = 0; k < 6; ++k) dialogItem(list, kFirstStyleItem + k)->selected = style == k + 1 ? 1 : 0;
    first = doc::i16At(h, kHdrFirstPageNumber);
  }
  if (first < 0 || first > 999) first = 1;
  DialogItem* number = dialogItem(list, kFirstNumberItem);
  char text[16];
  // The range 0..999 enforced above makes this exactly three characters, as the copy below
  // expects: 7 becomes two blanks and a 7.
  std::snprintf(text, sizeof text, "%3d", first);
  if (number->buffer != nullptr) std::memcpy(number->buffer + number->first, text, 3);

  int answer = 27;
  if (openDialog(adjustDialogRow(4), rightAlignDialog(55), 55, 19, list) != 0) {
    reportInsufficientMemory();
  } else {
    answer = runDialog(list, kFirstTextItem);
    closeDialog();
  }
  if (answer != 27) {
    tables::BlockAccess header(getDocHeader());
    std::uint8_t* h = headerBytesForEdit(header);
    for (int k = 0; k < 6; ++k) readHeaderField(dialogItem(list, kFirstTextItem + k), entryAt(h, k < 3, k % 3));
    // The first selected style wins, numbered from 1; with none selected the stored style stays.
    for (int k = 0; k < 6; ++k)
      if (dialogItem(list, kFirstStyleItem + k)->selected != 0) {
        doc::putU16(h, kHdrPageNumberStyle, static_cast<std::uint16_t>(k + 1));
        break;
      }
    const int typed = readPageNumberField(number);
    // A blank or malformed field gives -1 and leaves the old number. A valid one goes to the
    // header block and to the document state, which must agree because displayed page numbers are
    // computed from the state.
    if (typed >= 0) {
      doc::putU16(h, kHdrFirstPageNumber, static_cast<std::uint16_t>(typed));
      documentState().firstPageNumber = static_cast<std::int16_t>(typed);
    }
    header.release();
    markModified();
  }
  globalUnlockFree(listHandle);
  if (answer != 27) {
    redrawPageView();
    drawPageIndicator();
  }
  return 0;
}

int insertHeaderObject(int isHeader, int position) {
  {
    // The lock ends with this scope, before the new record is allocated. A zero first byte means
    // the entry has no text.
    tables::BlockAccess header(getDocHeader());
    if (entryAt(headerBytesForEdit(header), isHeader, position)[kEntryText] == 0) return 0;
  }
  // Checked before allocating, so a full page leaves no record to free.
  if (countofKARDOObject() >= kMaxPageObjects) {
    showErrorMessage(lytres::kPageFull);
    return 4;
  }
  const Handle object = globalAlloc(0, kHeaderObjectSize);
  auto* r = object != kNoHandle ? static_cast<std::uint8_t*>(globalLock(object)) : nullptr;
  if (r == nullptr) fatalOutOfMemory();
  std::memset(r, 0, kHeaderObjectSize);
  r[kObjType] = static_cast<std::uint8_t>(ObjectType::HeaderFooter);
  doc::putU16(r, kObjFlags, 0x40);
  doc::putText(r, kObjName, kObjNameSize, isHeader ? "HEADER" : "FOOTER");
  doc::putU16(r, kObjLineStyle, 0xAAAA);
  r[kObjLineWidth] = 1;
  r[kHeaderObjectIsHeader] = isHeader ? 1 : 0;
  r[kHeaderObjectPosition] = static_cast<std::uint8_t>(position);
  // Type, row and position must be in the record before it is measured. It is unlocked meanwhile,
  // and r is fetched again afterwards instead of being reused.
  globalUnlock(object);
  std::int16_t box[4] = {};
  measureHeaderFooter(box, object);
  placeHeaderFooter(box, isHeader, position);
  r = static_cast<std::uint8_t*>(globalLock(object));
  if (r == nullptr) fatalOutOfMemory();
  for (int k = 0; k < 4; ++k) doc::putU16(r, kObjBox + 2 * static_cast<std::size_t>(k), static_cast<std::uint16_t>(box[k]));
  globalUnlock(object);
  // Added last, so the page list never holds a record from here without its box.
  if (addPageObject(object) < 0) fatalOutOfMemory();
  return 0;
}

namespace {

int insertRow(int isHeader) {
  for (int position = 0; position < 3; ++position)
    if (const int result = insertHeaderObject(isHeader, position); result != 0) return result;
  return 0;
}

}  // namespace

int insertHeaders() { return insertRow(1); }
int insertFooters() { return insertRow(0); }

int runInsertHeaderFooterDialog() {
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kInsertHeaderFooterDialog.id, &listHandle);
  if (list == nullptr) return 0;
  int answer = 27;
  if (openDialog(adjustDialogRow(5), rightAlignDialog(30), 30, 6, list) != 0) {
    reportInsufficientMemory();
  } else {
    answer = runDialog(list, 5);
    closeDialog();
  }
  // The check boxes are read before the list that holds them is freed, even after a cancel.
  const bool headers = dialogItem(list, kHeaderCheckItem)->checked != 0;
  const bool footers = dialogItem(list, kFooterCheckItem)->checked != 0;
  globalUnlockFree(listHandle);
  if (answer == 27) return 0;
  int result = headers ? insertHeaders() : 0;
  // Skipped when the headers already met a full page, so that message is not shown twice.
  if (footers && result == 0) result = insertFooters();
  markModified();
  redrawPageView();
  return 0;
}
