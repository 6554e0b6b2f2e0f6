// The open document in memory: the document globals, the header block, the style table, the story and
// text-frame tables, and the object list of the one page that is loaded.
//
// What the model keeps true:
//  1. Exactly one page's objects are in memory; the page list holds their handles from index 0 without
//     gaps, the first 0 ends it, and a full list (400 objects) has no terminator.
//  2. Every record lives in a movable handle that is locked only while it is read or written.
//  3. A page that fails to load part-way leaves an empty list and a clear page flag, so that the stored
//     page is never written over by what was read of it.
//  4. Conversions between twips and view units are integer: twips to view units divides and truncates
//     toward zero, view units to twips is the 16-bit product.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"
#include "foundation/paths/program_paths.h"
#include "foundation/resources/resource_use.h"

// The default style table of a new document (and of a stored document that keeps none): a head word and
// four 135-byte styles.
inline constexpr ResourceUse kDefaultStyleTable = rawResource(2, 2 + 4 * 135);
inline constexpr ResourceUse kDocumentResources[] = {kDefaultStyleTable};

enum class WorkingKind : std::uint16_t { None = 0, InPlace = 1, NewFile = 2, Copy = 3 };

struct DocumentState {
  Handle header = 0;       // the 1024-byte header block
  Handle styleTable = 0;
  Handle storyTable = 0;   // IdTable of stories
  Handle pageList = 0;     // 400 handle words
  Handle frameTable = 0;   // IdTable of text frames
  std::int16_t currentPage = 0;      // 1-based
  std::int16_t firstPageNumber = 0;
  std::int16_t pageCount = 0;
  std::uint16_t pageModified = 0;
  std::uint16_t docModified = 0;
  WorkingKind workingKind = WorkingKind::None;
  char titlePath[kPathSize] = {};    // "" when untitled
  char workingPath[kPathSize] = {};
};

DocumentState& documentState();

// Start-up: the program folder from argv[0] (program_paths.h), an empty document state, the view scale.
void initDocEngine(const char* const* argv);
void loadViewScale();

// The default style table as a new block (0 when memory is short). It comes from the current resource
// file, or from the copy keepDefaultStyleTable took: a program that changes resource files after
// start-up (the print manager reads IK.RES, then IKM.RES) keeps it while IK.RES is current.
Handle newDefaultStyleTable();
void keepDefaultStyleTable();

// Document lifetime. newDocument returns 0, 3 when memory runs out (nothing is left allocated).
int newDocument();
void closeDocument();
void deleteWorkingFile();
Handle getDocHeader();  // 0 when the program keeps no document
Handle getPageObjectList();
int getCurrentPageIndex();
void initDocHeader(Handle header);

// Modified flags.
void markModified();
void clearModified();
void markPageModified();
bool isModified();
bool isPageModified();
bool isDocModified();

// Units. The view scale is the pair of twips per view unit (x, y), from the video driver's dot size.
int viewToTwipsX(int v);
int viewToTwipsY(int v);
int twipsToViewX(int t);
int twipsToViewY(int t);
void setViewScale(int twipsPerUnitX, int twipsPerUnitY);
int viewScaleX();
int viewScaleY();

// Small operations.
void showBusyStep();
void releaseHandle(Handle h);
