#include "document/model/document.h"

#include "document/model/doc_header.h"
#include "document/model/page_objects.h"
#include "foundation/services/program_services.h"
#include "document/model/record_bytes.h"
#include "foundation/input/cursors.h"
#include "foundation/paths/program_paths.h"
#include "foundation/resources/resource_file.h"
#include "foundation/tables/id_table.h"
#include "foundation/video/video_binding.h"
#include "platform/dos/files.h"

namespace {

constexpr std::uint16_t kTableEntries = 16;
constexpr std::size_t kStoryTextHandle = 22;     // in a story record

DocumentState state;
Handle keptStyleTable = kNoHandle;
int scaleX = 1;
int scaleY = 1;

// Stories and text frames of the open document: every record of both tables, and each story's text.
void freeStoriesAndFrames() {
  if (state.storyTable) {
    for (Handle story = firstIdEntry(state.storyTable); story; story = nextIdEntry(state.storyTable)) {
      if (const auto* record = static_cast<const std::uint8_t*>(globalLock(story))) {
        const Handle text = doc::u16At(record, kStoryTextHandle);
        globalUnlock(story);
        if (text) globalFree(text);
      }
      globalFree(story);
    }
  }
  if (state.frameTable) {
    for (Handle frame = firstIdEntry(state.frameTable); frame; frame = nextIdEntry(state.frameTable)) {
      globalFree(frame);
    }
  }
}

}  // namespace

DocumentState& documentState() { return state; }

void initDocEngine(const char* const* argv) {
  setProgramFolderFrom(argv);
  state = DocumentState{};
  loadViewScale();
}

void loadViewScale() {
  const VideoState* video = videoGetState();
  if (!video) return;
  setViewScale(static_cast<std::int16_t>(video->dotSizeX), static_cast<std::int16_t>(video->dotSizeY));
}

Handle newDefaultStyleTable() {
  return keptStyleTable == kNoHandle ? loadResource(kDefaultStyleTable.id) : globalDuplicate(keptStyleTable);
}

void keepDefaultStyleTable() {
  if (keptStyleTable == kNoHandle) keptStyleTable = loadResource(kDefaultStyleTable.id);
}

int newDocument() {
  state.currentPage = 1;
  state.firstPageNumber = 1;
  state.pageCount = 1;
  state.pageModified = 0;
  state.docModified = 0;
  state.titlePath[0] = '\0';
  state.workingPath[0] = '\0';
  state.header = globalAlloc(0, kDocHeaderSize);
  state.styleTable = newDefaultStyleTable();
  state.storyTable = createIdTable(kTableEntries);
  state.frameTable = createIdTable(kTableEntries);
  state.pageList = globalAlloc(0, 2 * kMaxPageObjects);
  if (!state.header || !state.styleTable || !state.storyTable || !state.frameTable || !state.pageList) {
    for (Handle* h : {&state.header, &state.styleTable, &state.storyTable, &state.frameTable, &state.pageList}) {
      releaseHandle(*h);
      *h = kNoHandle;
    }
    return 3;
  }
  globalFill(state.pageList, 0);
  initDocHeader(state.header);
  return 0;
}

void closeDocument() {
  if (const auto close = programServices().closeImage) return close();
  freeStoriesAndFrames();
  freePageObjects();
  // The handles are cleared as they are freed, so that nothing reaches a block given back.
  for (Handle* h : {&state.header, &state.styleTable, &state.pageList, &state.storyTable, &state.frameTable}) {
    releaseHandle(*h);
    *h = kNoHandle;
  }
  globalCompactAll();
}

void deleteWorkingFile() {
  if (state.workingKind == WorkingKind::InPlace || state.workingPath[0] == '\0') return;
  dos::deleteFile(state.workingPath);
  state.workingPath[0] = '\0';
}

Handle getDocHeader() { return programServices().noDocument ? kNoHandle : state.header; }
Handle getPageObjectList() { return state.pageList; }
int getCurrentPageIndex() { return state.currentPage - 1; }

void initDocHeader(Handle header) {
  auto* bytes = static_cast<std::uint8_t*>(globalLock(header));
  if (!bytes) return;
  if (globalSize(header) >= kDocHeaderSize) initDocHeaderBytes(bytes);
  globalUnlock(header);
}

void markModified() {
  if (const auto mark = programServices().markModified) return mark();
  state.pageModified = 1;
  state.docModified = 1;
}
void clearModified() {
  state.pageModified = 0;
  state.docModified = 0;
}
void markPageModified() { state.pageModified = 1; }
bool isModified() { return state.pageModified || state.docModified; }
bool isPageModified() { return state.pageModified != 0; }
bool isDocModified() { return state.docModified != 0; }

int viewToTwipsX(int v) { return static_cast<std::int16_t>(v * scaleX); }
int viewToTwipsY(int v) { return static_cast<std::int16_t>(v * scaleY); }
int twipsToViewX(int t) { return t / scaleX; }
int twipsToViewY(int t) { return t / scaleY; }

void setViewScale(int twipsPerUnitX, int twipsPerUnitY) {
  // A zero factor would divide by zero; the driver never reports one, a damaged state might.
  scaleX = twipsPerUnitX != 0 ? twipsPerUnitX : 1;
  scaleY = twipsPerUnitY != 0 ? twipsPerUnitY : 1;
}
int viewScaleX() { return scaleX; }
int viewScaleY() { return scaleY; }

void showBusyStep() { stepWaitCursor(); }

void releaseHandle(Handle h) {
  if (h == kNoHandle) return;
  globalUnlock(h);
  globalFree(h);
}
