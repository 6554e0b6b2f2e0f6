// The page, band and object loop of one job record: pages in list order, copies innermost, bands within
// a page copy, objects within a band in page order and the objects the back ends added after them,
// until the back end has marked every object done. Also the user's stop request (Esc) while printing.
//
// Hook order per record: begin document; per page copy begin page, per band band start ... after band,
// page end. After an object or after-band failure the page end still runs, so the back end can close
// the page.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

struct PageLoopState {
  const std::uint8_t* record = nullptr;  // the current JobRecord's bytes
  int pageIndex = 0;        // 0-based position in the record's page list
  int copyCount = 1;        // what the printer is asked for at page end
  int addedObjects = 0;     // objects the back ends appended to this page
  bool stop = false;        // set once the user confirmed a stop; never cleared
  bool keepJob = false;     // the user stopped but kept the job queued (console mode)
  bool landscape = false;   // the document's orientation
  bool unreadablePages = false;  // a listed page could not be read and was left out (named by message 104)
};
PageLoopState& pageLoop();

// 0, or the code of the first failing step; 1 when the user stopped printing. A page whose records
// cannot be read is named (message 104) and left out, the others print, and unreadablePages is set.
int processObjects(const std::uint8_t* record);
// 1 stop, 0 go on. Reads the waiting key.
int checkStopRequest();
// Leaves the key F1 in the keyboard buffer for the program that runs next.
void stuffShutdownKey();
int isLastPage();
int getCopyCount();
// The number of pages the record lists, at most 32.
int listedPageCount(const std::uint8_t* record);
// 0 when every listed page is a page of the open document; else message 103 names the first that is not
// and the result is 1.
int checkListedPages(const std::uint8_t* record);

// Whether the raster back end has printed every text line it registered for the page; the loop asks it
// for raster printers. Until a back end installs its own, every line is printed.
using AllLinesPrinted = int (*)();
void setAllLinesPrinted(AllLinesPrinted query);

// Page preparation: missing pictures, preloaded images, landscape turning.
int preparePage(int count);
int killTIFFscreens(int count);
int loadTIFFs(int count);
int rotateBoundings(int count);
int rotateBitmaps(int count);
Handle rotateBitmap90(Handle bitmap);

// Object progress and the missing-picture search.
int anyObjectLeft(int n);
void setObjectPercent(long done, long total);
int objectPercent();
void showObjectProgress(int n);  // 9999 clears the line
int resolveMissingPictures(int count);
const char* findMissingPicture(const char* path);
int askPicturePath(const char* folderText, const char* fileName, char* answer);
