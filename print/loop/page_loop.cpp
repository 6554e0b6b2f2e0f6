/*
 * Prints one job record by driving the back end through its dispatch table. processObjects checks
 * the page list, begins the document and calls printPageCopy for each page and each copy the loop
 * itself must make. printPageCopy reads and prepares the page, then repeats runBand until
 * bandsLeft finds nothing to print, and ends the page. The loop position, copy count, added
 * objects and stop request sit in one shared state, which pageLoop hands out by reference. A
 * confirmed stop is noted there and unwinds through the loops, so the page end still runs.
 */
#include "print/loop/page_loop.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "document/composition/frames.h"
#include "document/fonts/font_layer.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "foundation/debug/debug.h"
#include "platform/bios/bios.h"
#include "print/dispatch/dispatch.h"
#include "print/job/job_file.h"
#include "print/resources/prt_resources.h"
#include "print/status/status_box.h"

namespace {

constexpr std::uint16_t kEscCharacter = 0x1B;
// In a BIOS key word the high byte is the scan code, 3Bh for F1, and the low byte the character, 0
// for a function key.
constexpr std::uint16_t kF1Key = 0x3B00;
// printPageCopy's result for a page whose records cannot be read: the page is left out.
constexpr int kPageUnreadable = -2;
constexpr int kPageDamaged = 1;  // readKARDOPage: the page's records are damaged or cannot be read

// The record pointer is borrowed and stays set after processObjects returns, so the record's bytes
// must outlive later calls to isLastPage.
PageLoopState state;
// Whether the text frames have been marked for setting again with this record's driver: once per record
// is enough, since nothing between its pages changes the widths they are set with.
bool framesMarked = false;
// With this default bandsLeft goes by the object marks alone, even for a raster printer.
int allLinesPrintedDefault() { return 1; }
AllLinesPrinted allLinesPrinted = allLinesPrintedDefault;

// Only the first five characters are compared, so "DEBUG1" matches too. An object that cannot be
// locked counts as not named so.
bool objectNamedDebug(Handle object) {
  const auto* r = static_cast<const std::uint8_t*>(globalLock(object));
  if (r == nullptr) return false;
  const bool debug = std::memcmp(r + kObjName, "DEBUG", 5) == 0;
  globalUnlock(object);
  return debug;
}

// The range leaves out last. Added objects are numbered straight after the page's own, so 0 to
// count plus addedObjects covers both.
bool anyOf(int first, int last) {
  for (int i = first; i < last; ++i)
    if (!isObjectDone(getPageObject(i))) return true;
  return false;
}

// Asked again before each band, because a back end can add objects while a band runs. On a raster
// printer, text lines still waiting call for another band even when every object is done.
bool bandsLeft(int count) {
  const bool objectsLeft = anyOf(0, count + state.addedObjects);
  if (printerType() != kPrinterRaster) return objectsLeft;
  return objectsLeft || allLinesPrinted() == 0;
}

int sendObject(Handle object) {
  showPrintStatus(4, "Processing Object");
  if (objectNamedDebug(object)) debugBreak();
  return dispatchObject(object);
}

// The page end after a failure: its own failure wins over the one that ended the page.
int endPageAfter(int failure) {
  const int rc = objectDispatchTable().pageEnd();
  return rc != 0 ? rc : failure;
}

// One band over the page's own objects and the added ones: 0, a failure code, or -1 for a stop.
int runBand(int count, int remaining) {
  ObjectDispatchTable& table = objectDispatchTable();
  table.bandStart();
  bool first = true;
  for (int i = 0; i < count; ++i) {
    const Handle object = getPageObject(i);
    // An object may need several bands, so it is offered again in each one until it is marked
    // done.
    if (isObjectDone(object)) continue;
    // The keyboard is not polled before the first object sent in a band, so a band with unfinished
    // page objects sends at least one.
    if (!first) {
      stepBusyIndicator();
      showObjectProgress(remaining);
      if (prtKeyWaiting() && checkStopRequest()) break;
    }
    first = false;
    if (const int rc = sendObject(object); rc != 0) {
      // Set before the page end runs, so that a page cut short by a failure is asked for once and
      // not in all its copies.
      state.copyCount = 1;
      return endPageAfter(rc);
    }
  }
  // The bound is read afresh on each pass, so objects appended while this loop runs are sent in
  // the same band.
  for (int i = count; !state.stop && i < count + state.addedObjects; ++i) {
    stepBusyIndicator();
    if (prtKeyWaiting() && checkStopRequest()) break;
    const Handle object = getPageObject(i);
    if (isObjectDone(object)) continue;
    if (const int rc = sendObject(object); rc != 0) return endPageAfter(rc);
  }
  // A stop skips the after-band hook and returns 0. printPageCopy then sees state.stop, runs the
  // page end and returns 1.
  if (state.stop) return 0;
  if (const int rc = table.afterBand(); rc != 0) return endPageAfter(rc);
  return 0;
}

// One copy of one page.
int printPageCopy(int pageNumber) {
  ObjectDispatchTable& table = objectDispatchTable();
  const std::uint8_t* record = state.record;
  if (printerType() != kPrinterPostScript) {
    int font = 0, size = 0;
    std::uint16_t flags = 0;
    getDefaultFont(font, size, flags);
    FontMetrics metrics{};
    fontSelect(font, size, flags, &metrics);
  }
  debugPrintf("processObjects: going to readKARDOPage(%d)", pageNumber);
  // Page numbers in the record count from 1 and the reader's from 0, so page 3 is read as 2.
  const int read = readKARDOPage(pageNumber - 1, 2);
  debugPrintf("processObjects: back from readKARDOPage, returnCode = %d", read);
  if (read == kPageDamaged) {
    debugPrintf("processObjects: EXCEPTION - page %d cannot be read", pageNumber);
    prtShowErrorMessage(prtres::kPageUnreadable.id, std::to_string(pageNumber).c_str());
    // The reader's code 1 must not be passed on as it is, since 1 from this function also means a
    // stop by the user. The separate code lets processObjects go on with the next page.
    return kPageUnreadable;
  }
  if (read != 0) return read;
  // This must come before preparePage, which can mark missing pictures done; clearing later would
  // lose those marks.
  clearObjectMarks();
  if ((record[job::kRecordFlags] & job::kUseRecordDriver) != 0 && !framesMarked) {
    markFramesUncomposed();
    framesMarked = true;
  }
  // The message comes before anything of the page is sent, and again for each page copy this loop
  // runs. Output to a file or a DCX image needs no paper, so it is left out there.
  if (record[job::kManualFeed] != 0 && printerType() != kPrinterDcx &&
      job::wordAt({record, job::kRecordSize}, job::kOutputPort) != job::kPortFile)
    prtShowErrorMessage(prtres::kManualFeed.id);
  stepBusyIndicator();
  char line[40];
  std::snprintf(line, sizeof line, "Processing page #%d", pageNumber);
  showPrintStatus(0, line);
  const int count = countofKARDOObject();
  debugPrintf("processObjects: back from countofKARDOObject, count = %d", count);
  // A failure here returns without a page end, because the page has not been begun.
  if (const int rc = preparePage(count); rc != 0) return rc;
  state.addedObjects = 0;
  if (const int rc = table.beginPage(); rc != 0) return rc;
  int remaining = 0;
  for (int i = 0; i < count; ++i) remaining += isObjectDone(getPageObject(i)) ? 0 : 1;
  // The loop relies on the back end to finish its objects: one that is never marked done keeps it
  // running until a failure or a stop.
  while (!state.stop && bandsLeft(count))
    if (const int rc = runBand(count, remaining); rc != 0) return rc;
  const int end = table.pageEnd();
  showObjectProgress(9999);
  // After a stop the result is 1, whatever the page end returned.
  if (state.stop) return 1;
  return end;
}

}  // namespace

PageLoopState& pageLoop() { return state; }
// A null query puts the default back, so allLinesPrinted can be called without a test.
void setAllLinesPrinted(AllLinesPrinted query) { allLinesPrinted = query ? query : allLinesPrintedDefault; }

// The count byte can hold up to 255, but the list has room for 32 words: 111 + 2 x 32 = 175, where
// the output name begins. A count of 40 therefore gives 32.
int listedPageCount(const std::uint8_t* record) {
  const int count = record[job::kPageCount];
  return count > job::kMaxListedPages ? job::kMaxListedPages : count;
}

int checkListedPages(const std::uint8_t* record) {
  const std::span<const std::uint8_t> bytes(record, job::kRecordSize);
  const int documentPages = documentState().pageCount;
  for (int index = 0; index < listedPageCount(record); ++index) {
    // Entries are two bytes each, so index 2 is read at 111 + 4 = 115. A page number of 0 is
    // refused like one past the end.
    const int pageNumber = job::wordAt(bytes, job::kPageList + 2 * static_cast<std::size_t>(index));
    if (pageNumber >= 1 && pageNumber <= documentPages) continue;
    debugPrintf("processObjects: EXCEPTION - page %d is not in the document", pageNumber);
    prtShowErrorMessage(prtres::kPageNotInDocument.id, std::to_string(pageNumber).c_str());
    return 1;
  }
  return 0;
}

// Resets the position, the copy count and the unreadable mark for the new record, but not stop or
// keepJob, which outlast the record.
int processObjects(const std::uint8_t* record) {
  state.pageIndex = 0;
  state.record = record;
  state.unreadablePages = false;
  framesMarked = false;
  clearStatusLines();
  // A copy count of 0 (the low byte of 256 typed) prints one copy rather than none.
  const int copies = record[job::kCopies] == 0 ? 1 : record[job::kCopies];
  state.copyCount = copies;
  // Nothing is sent for a record whose page list names a page the document lacks.
  if (const int rc = checkListedPages(record); rc != 0) return rc;
  if (const int rc = objectDispatchTable().beginDocument(); rc != 0) return rc;
  showPrintStatus(5, "Press ESCAPE to stop printing");
  const std::span<const std::uint8_t> bytes(record, job::kRecordSize);
  const int pages = listedPageCount(record);
  // The index lives in the shared state so that isLastPage can answer while a page is being
  // printed.
  for (; state.pageIndex < pages && !state.stop; ++state.pageIndex) {
    const int pageNumber = job::wordAt(bytes, job::kPageList + 2 * static_cast<std::size_t>(state.pageIndex));
    int copiesToRun = copies;
    const int type = printerType();
    // These printers make the copies themselves from getCopyCount. For 3 copies the page runs once
    // with a copy count of 3; other types run it three times.
    if (type == kPrinterPostScript || type == kPrinterPcl || type == kPrinterPclGl2) copiesToRun = 1;
    for (; copiesToRun > 0; --copiesToRun) {
      const int rc = printPageCopy(pageNumber);
      if (rc == kPageUnreadable) {
        state.unreadablePages = true;
        // Leaving the copy loop means the unreadable page is reported once, not once per copy.
        break;
      }
      if (rc != 0) return rc;
    }
  }
  return 0;
}

// Call it when a key is waiting, as runBand does. The key is consumed, so one other than Esc is
// lost. Once a stop is confirmed it returns 1 without reading or asking again.
int checkStopRequest() {
  if (state.stop) return 1;
  const std::uint16_t key = prtReadKey();
  if ((key & 0xFF) != kEscCharacter) return 0;
  // 13 is the yes answer; with anything else printing goes on.
  if (prtAskYesNo("Do you wish to stop printing ?", nullptr) != 13) return 0;
  state.stop = true;
  if (!consoleMode()) return 1;
  // Only a yes gives the job up; any other answer keeps it. Both further questions belong to
  // console mode, and outside it the function has already returned.
  if (prtAskYesNo("Cancel the current job PERMANENTLY ?", nullptr) != 13) state.keepJob = true;
  if (prtAskYesNo("Shut down the network print station ?", nullptr) == 13) stuffShutdownKey();
  return 1;
}

void stuffShutdownKey() { bios::stuffKey(kF1Key); }

// With 3 listed pages this is 1 only at index 2. It is 0 before the first record, and again once
// the loop has run past the last page.
int isLastPage() { return state.record != nullptr && state.pageIndex == listedPageCount(state.record) - 1; }
int getCopyCount() { return state.copyCount; }
