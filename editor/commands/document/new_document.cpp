/*
 * Builds the pages of a new document and of a page added to an open one: it runs the layout
 * dialogs, sizes the page, lays out template rectangles and chains their text frames into stories.
 * runNewPageDialog gathers the answers in a shared choice record, from which
 * createDocumentPageList makes the pages. buildTemplatePage writes a page out and frees its
 * objects, so the page must be read back before its frames can be linked, and text entry starts
 * only after the linking. Page numbers count from 1, but from 0 in calls that read a page. Running
 * out of memory while building ends the program.
 */
#include "editor/commands/document/new_document.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/composition/frames.h"
#include "document/file/working_copy.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pictures/bitmap.h"
#include "document/stories/stories.h"
#include "editor/commands/document/document_commands.h"
#include "editor/commands/import/raster_readers.h"
#include "editor/objects/object_geometry.h"
#include "editor/objects/page_objects_view.h"
#include "editor/shell/editor_shell.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_entry.h"
#include "editor/toolbox/toolbox.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/critical/critical_error.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/listbox/list_box.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "foundation/tables/block_access.h"
#include "foundation/tables/id_table.h"
#include "document/composition/frame_records.h"
#include "foundation/settings/user_settings.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/video/video_binding.h"
#include "platform/bios/bios.h"

namespace {

NewDocumentChoice gChoice;
int gLayout = kLayoutOneColumn;
int gLayoutCount = 4;          // choices of the open dialog: 4 in File New, 5 in New Page
int gThumbRegion[6] = {};      // the dialog region of each layout picture
std::uint32_t gLastPressTick = 0;
int gSkippedFrames = 0;        // the head band frame(s) startEditingFirstFrame passes over

// Item numbers count from 1: the pictures are items 9 to 13 and the size buttons 22 to 26, so the
// dialog resource must keep each group in one run.
constexpr int kFirstThumbItem = 9;
constexpr int kCountItem = 14;
constexpr int kLandscapeItem = 16;
constexpr int kFirstSizeItem = 22;
constexpr int kCustomButton = 1;
constexpr int kTemplateFrameLines = 50;

PageTemplate builtInTemplate(int layout, bool firstPage) {
  PageTemplate t;
  if (layout == kLayoutTwoColumns || layout == kLayoutThreeColumns) {
    t.columnGap = 90;
    t.columns = layout == kLayoutTwoColumns ? 2 : 3;
    // Only the first page has a head band: 1800 twips are 1.25 inches at 1440 to the inch, with
    // 180, an eighth of an inch, below it. Later pages start their columns at the top margin.
    if (firstPage) {
      t.headBand = 1800;
      t.headBandGap = 180;
    }
  }
  if (layout == kLayoutCustom) {
    t = gChoice.custom;
    if (!firstPage) t.headBand = t.headBandGap = 0;
  }
  return t;
}

// Writes `text` into the editable positions of a text field.
void setFieldText(DialogItem* field, const char* text) {
  if (field == nullptr || field->buffer == nullptr) return;
  const std::size_t length = std::strlen(text);
  for (int i = field->first; i <= field->last; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - field->first);
    field->buffer[i] = k < length ? text[k] : ' ';
  }
}

double fieldValue(DialogItem* field) { return field != nullptr && field->buffer ? parseNumberField(field->buffer) : 0; }

// The layout pictures: a small page outline per choice, inverted while chosen.
struct ThumbBox {
  int x1, y1, x2, y2;
};

ThumbBox thumbBox(int k) {
  const DialogState& d = dialogState();
  const int cw = cellWidth(), ch = cellHeight();
  // Four pictures are 5 cells wide and 7 apart; five are 4 wide and 5 apart. Columns count from 1:
  // picture 2 of 4 is at column 35, 34 cells right of the dialog's origin. The -1 in the far
  // corner makes the box end on its last pixel.
  const int column = gLayoutCount == 4 ? 28 + 7 * (k - 1) : 2 + 5 * (k - 1);
  const int x1 = (d.originColumn + column - 1) * cw;
  const int y1 = (d.originRow + 3) * ch;
  return {x1, y1, x1 + (gLayoutCount == 4 ? 5 : 4) * cw - 1, y1 + 5 * ch - 1};
}

void drawThumbContents(const ThumbBox& b, int layout) {
  videoSetColor(0);
  videoDrawBox(kShapeOutline, b.x1, b.y1, b.x2, b.y2);
  const int left = b.x1 + 4, right = b.x2 - 4, top = b.y1 + 4, bottom = b.y2 - 4;
  int y = top;
  if (layout == kLayoutTwoColumns || layout == kLayoutThreeColumns || layout == kLayoutCustom) {
    videoDrawBox(kShapeOutline, left, top, right, top + 8);
    y = top + 11;
  }
  const int columns = layout == kLayoutOneColumn ? 1 : layout == kLayoutTwoColumns ? 2 : layout == kLayoutThreeColumns ? 3 : 0;
  if (columns > 0) {
    // Two pixels separate the columns. An inner width of 40 with 3 columns gives (40 - 4) / 3 =
    // 12, so the boxes start 0, 14 and 28 pixels from the left.
    const int width = (right - left + 1 - 2 * (columns - 1)) / columns;
    for (int c = 0; c < columns; ++c) {
      const int x = left + c * (width + 2);
      videoDrawBox(kShapeOutline, x, y, x + width - 1, bottom);
    }
  }
  if (layout == kLayoutCustom) {
    const int middle = left + (right - left) / 3;
    videoDrawBox(kShapeOutline, left, y, middle - 2, bottom);
    videoDrawBox(kShapeOutline, middle, y, right, bottom);
    videoDrawBox(kShapeOutline, right - 8, bottom - 8, right - 2, bottom - 2);
  }
}

// The list index counts from 0, items and layouts from 1: item 9 has index 8 and gives 8 - 8 + 1 =
// 1.
int thumbOfItem(int listIndex) { return listIndex - (kFirstThumbItem - 1) + 1; }

void drawLayoutThumbnail() {
  const int k = thumbOfItem(dialogState().exchange);
  if (k < 1 || k > 5) return;
  if (k > gLayoutCount) {
    // File New has four layouts: the fifth item keeps its region, so that the regions stay in item
    // order, but it is neither drawn nor clickable.
    gThumbRegion[k] = addDialogRegion(0, 0, 0, 0);
    disableRegion(dialogState().regions, gThumbRegion[k]);
    return;
  }
  const ThumbBox b = thumbBox(k);
  hideMouse();
  videoSetColor(7);
  videoSetFillPattern(kSolidPattern);
  videoDrawBox(kShapeFilled, b.x1, b.y1, b.x2, b.y2);
  drawThumbContents(b, k);
  gThumbRegion[k] = addDialogRegion(b.x1, b.y1, b.x2, b.y2);
  if (k == gLayout) invertDialogRegion(gThumbRegion[k]);
  showMouse();
}

void chooseLayout(int k) {
  // The highlight is an inversion, so for the layout already chosen the two inversions below would
  // only cancel each other.
  if (k == gLayout) return;
  hideMouse();
  if (gLayout >= 1) invertDialogRegion(gThumbRegion[gLayout]);
  gLayout = k;
  invertDialogRegion(gThumbRegion[gLayout]);
  showMouse();
}

void pressLayoutThumbnail() {
  DialogState& d = dialogState();
  int k = 0;
  for (int n = 1; n <= gLayoutCount; ++n)
    if (gThumbRegion[n] == d.exchange) k = n;
  if (k == 0) return;
  std::uint32_t now = 0;
  getTicks(&now);
  // Taken before chooseLayout changes gLayout. A press can count as a double click only on the
  // picture already chosen, so two quick presses on different pictures do not close the dialog.
  const bool again = k == gLayout;
  chooseLayout(k);
  if (again && isDoubleClick(gLastPressTick, gLastPressTick, now) != 0) d.exchange = -13;  // OK
  gLastPressTick = now;
}

// The choice wraps round: with 4 layouts, left from 1 goes to 4 and right from 4 goes to 1.
void previousLayout() { chooseLayout(gLayout > 1 ? gLayout - 1 : gLayoutCount); }
void nextLayout() { chooseLayout(gLayout < gLayoutCount ? gLayout + 1 : 1); }

// A template rectangle in twips on the current page, with a frame of 50 lines and no story.
void addTemplateRectangle(int left, int top, int right, int bottom) {
  const std::size_t size = objectRecordSize(static_cast<std::uint8_t>(ObjectType::Rectangle));
  const Handle object = globalAlloc(0, size);
  auto* r = object != kNoHandle ? static_cast<std::uint8_t*>(globalLock(object)) : nullptr;
  if (r == nullptr) fatalOutOfMemory();
  // Fields not set below rely on these zeros, so the record is cleared before the first field is
  // written.
  std::memset(r, 0, size);
  r[kObjType] = static_cast<std::uint8_t>(ObjectType::Rectangle);
  writeObjectBox(r, {twipsToViewX(left), twipsToViewY(top), twipsToViewX(right), twipsToViewY(bottom)});
  doc::putText(r, kObjName, kObjNameSize, "TEMPLATE RECTANGLE");
  doc::putU16(r, kObjLineStyle, 0xAAAA);
  r[kObjLineWidth] = 1;
  std::memset(r + kObjPattern, 0xFF, 8);
  const std::uint16_t frame = createTextFrame(kTemplateFrameLines, 0, 0);
  if (frame == 0) fatalOutOfMemory();
  doc::putU16(r, kObjFrameId, frame);
  globalUnlock(object);
  if (addPageObject(object) < 0) fatalOutOfMemory();
  syncFrameBox(object, true);
}

void buildTemplatePage(const PageTemplate& t) {
  const Handle header = getDocHeader();
  const auto* h = static_cast<const std::uint8_t*>(globalLock(header));
  if (h == nullptr) fatalOutOfMemory();
  const int width = doc::u16At(h, kHdrPageWidth), height = doc::u16At(h, kHdrPageHeight);
  globalUnlock(header);
  int x = t.left, y = t.top;
  if (t.headBand != 0) {
    // The band is added before the columns and so becomes the page's first object;
    // linkTemplateFrames depends on that place.
    addTemplateRectangle(x, y, width - t.right, y + t.headBand);
    y += t.headBand + t.headBandGap;
  }
  int columnWidth = width - t.right - t.left + 1;
  // With a page of 12240 twips, side margins of 1080 and two columns 90 apart, 10081 - 90 halves
  // to 4995, and the columns start at 1080 and 6165. The division drops the remainder. With 0
  // columns no column rectangle is added.
  if (t.columns > 1) columnWidth = (columnWidth - (t.columns - 1) * t.columnGap) / t.columns;
  for (int c = 0; c < t.columns; ++c) {
    addTemplateRectangle(x, y, x + columnWidth, height - t.bottom);
    x += columnWidth + t.columnGap;
  }
  markModified();
  if (writeCurrentPage() != 0) fatalOutOfMemory();
  // The objects were just written out, and freeing them leaves an empty list for the next page; a
  // caller that needs this page must read it again.
  freePageObjects();
}

std::uint16_t frameOf(int n) { return textFrameIdOf(getPageObject(n)); }

// Chains the frames of the page's objects after `last` into `story`; the last frame linked.
std::uint16_t linkPageFrames(std::uint16_t story, std::uint16_t last, int from) {
  for (int n = from; n < countofKARDOObject(); ++n) {
    const std::uint16_t frame = frameOf(n);
    // Objects without a text frame are left out of the chain. A `last` of 0 begins the story, and
    // the returned id lets the next page carry it on.
    if (frame == 0) continue;
    linkFrameAfter(story, last, frame);
    setFrameStory(frame, story);
    last = frame;
  }
  return last;
}

void linkTemplateFrames(int count, int mode, bool headBand) {
  gSkippedFrames = 0;
  // In a new document the band gets a story of its own, so the columns' text does not run through
  // it. Its frame is at place 0, and gSkippedFrames = 1 makes both the column chain and later the
  // text entry start at place 1.
  if (mode == 1 && headBand && countofKARDOObject() > 0) {
    const std::uint16_t story = createStory(4, 0, 0);
    if (story == 0) fatalOutOfMemory();
    const std::uint16_t frame = frameOf(0);
    linkFrameAfter(story, 0, frame);
    setFrameStory(frame, story);
    gSkippedFrames = 1;
  }
  const std::uint16_t story = createStory(20, 0, 0);
  if (story == 0) fatalOutOfMemory();
  std::uint16_t last = linkPageFrames(story, 0, gSkippedFrames);
  if (mode != 1) return;
  for (int page = 2; page <= count; ++page) {
    // The page in memory is written before the next one is read in its place, and `last` carries
    // the chain across, so the first frame of page 2 follows the last one of page 1.
    markPageModified();
    if (writeCurrentPage() != 0) fatalOutOfMemory();
    documentState().currentPage = static_cast<std::int16_t>(page);
    readKARDOPage(page - 1, 1);
    last = linkPageFrames(story, last, 0);
  }
  markPageModified();
  if (writeCurrentPage() != 0) fatalOutOfMemory();
  documentState().currentPage = 1;
  readKARDOPage(0, 1);
}

void adjustViewForPage() {
  const PageView& v = pageView();
  const VideoState* state = videoGetState();
  const Handle header = getDocHeader();
  const auto* h = header != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(header)) : nullptr;
  const int width = h != nullptr ? doc::u16At(h, kHdrPageWidth) : 0;
  if (h != nullptr) globalUnlock(header);
  const bool narrow = state != nullptr && state->screenWidth < 640;
  // The 32-unit shift needs all three: a page wider than the view, a screen under 640 pixels wide
  // and a page of 12240 twips (8.5 inches). Otherwise the view starts at the left edge.
  pageView().visible.left = v.pageWidth > v.viewRight - v.viewLeft + 1 && narrow && width == 12240 ? 32 : 0;
  updateVisibleArea();
}

// The sample picture of layouts 2 and 3 shown on the new page, removed at the next key or click.
bool placeLayoutSample(int layout) {
  requireProgramDisk();
  // Adding the layout to the character '0' gives its digit: layout 2 loads P:\IK.CL2. A picture
  // that will not load only means that no sample is shown.
  const Handle bitmap = loadIMG(std::string("P:\\IK.CL") + static_cast<char>('0' + layout));
  releaseProgramDisk();
  if (bitmap == kNoHandle) return false;
  const auto* b = static_cast<const std::uint8_t*>(globalLock(bitmap));
  const int width = b != nullptr ? bitmapWidth(b) : 0, height = b != nullptr ? bitmapHeight(b) : 0;
  if (b != nullptr) globalUnlock(bitmap);
  const Handle object = globalAlloc(0, kObjHeadSize);
  auto* r = object != kNoHandle ? static_cast<std::uint8_t*>(globalLock(object)) : nullptr;
  if (r == nullptr) fatalOutOfMemory();
  std::memset(r, 0, kObjHeadSize);
  r[kObjType] = static_cast<std::uint8_t>(ObjectType::Bitmap);
  doc::putU16(r, kObjFlags, 0x8001);
  const ViewArea& visible = pageView().visible;
  // Centred in the visible width: 320 units and a picture of 200 give left = 60. A picture wider
  // than the view gives a negative left and is put at 2 instead.
  int left = (visible.right - visible.left + 1 - width) / 2;
  if (left < 0) left = 2;
  writeObjectBox(r, {left, 20, left + width - 1, 20 + height - 1});
  doc::putU32(r, kObjDataLength, globalSize(bitmap));
  doc::putU16(r, kObjData, bitmap);
  globalUnlock(object);
  if (addPageObject(object) < 0) fatalOutOfMemory();
  drawObject(object);
  editorState().selectedObject = object;
  return true;
}

void waitForKeyOrClick() {
  // Input still waiting, such as the press that closed the dialog, is dropped first, or it could
  // take the sample away at once.
  clearEventQueue();
  resetMouseButton();
  waitTicks(9);
  EventRecord event;
  for (;;) {
    pollInput(shellState().mousePresent);
    if (getEvent(&event) && (event.type == kEventKey || event.type == kEventButtonDown)) return;
  }
}

void removeSample() {
  const Handle sample = editorState().selectedObject;
  // Deselected before it is freed, so the selection does not keep a dead handle. The object is
  // then freed while its place still finds it, and its entry is removed last.
  editorState().selectedObject = kNoHandle;
  const int n = sample != kNoHandle ? findPageObject(sample) : -1;
  if (n < 0) return;
  freePageObject(n);
  removePageObjectEntry(n);
  redrawPageView();
}

// Must agree with builtInTemplate on which layouts put a band on page 1; otherwise
// linkTemplateFrames would give the first column a story apart from the other columns.
bool layoutHasHeadBand(int layout) {
  return layout == kLayoutTwoColumns || layout == kLayoutThreeColumns ||
         (layout == kLayoutCustom && gChoice.custom.headBand != 0);
}

void setHeaderPageCount(int count) {
  documentState().pageCount = static_cast<std::int16_t>(count);
  if (const tables::BlockAccess h(getDocHeader()); h)
    doc::putU16(h.bytes().data(), kHdrPageCount, static_cast<std::uint16_t>(count));
}

// New Page: the page positions from k on move up one place, position k is empty, the page count
// grows, page k becomes current and the frames of the pages after it are renumbered.
void insertPageAt(int k) {
  DocumentState& state = documentState();
  const Handle header = getDocHeader();
  auto* h = header != kNoHandle ? static_cast<std::uint8_t*>(globalLock(header)) : nullptr;
  if (h == nullptr) fatalOutOfMemory();
  // The walk runs from the end down so that each position is read before it is overwritten. For k
  // = 3 the old position of page 3, entry 2, moves to entry 3, and entry 2 is then set to 0 for
  // the page still to be written.
  for (int n = kMaxPages - 1; n >= k; --n)
    doc::putU32(h, kHdrPagePositions + 4 * n, doc::u32At(h, kHdrPagePositions + 4 * (n - 1)));
  doc::putU32(h, kHdrPagePositions + 4 * (k - 1), 0);
  state.pageCount = static_cast<std::int16_t>(state.pageCount + 1);
  doc::putU16(h, kHdrPageCount, static_cast<std::uint16_t>(state.pageCount));
  doc::putU16(h, kHdrCurrentPage, static_cast<std::uint16_t>(k));
  globalUnlock(header);
  shiftFramePageNumbers(k, 1);
  state.currentPage = static_cast<std::int16_t>(k);
}

// The unit factor of the custom page dialog: twips per unit of the editor's measurement unit.
double unitFactor() {
  // An inch has 1440 twips and 6 picas, so a pica is 240 twips; 1440 / 2.54 gives 566.93 for a
  // centimetre.
  switch (editorState().workspace.measureUnit) {
    case kUnitPicas: return 240;
    case kUnitCentimetres: return 566.93;
    default: return 1440;
  }
}

void setTwipsField(DialogItem* field, int twips) {
  if (field == nullptr || field->buffer == nullptr) return;
  formatNumberField(field->buffer, twips / unitFactor(), field->last + 1);
}

int twipsOf(DialogItem* field) { return static_cast<int>(fieldValue(field) * unitFactor()); }

// The texts of items 28 and 29: up to 46 characters after the "[", trailing blanks cut.
void copyFieldText(std::uint8_t* to, DialogItem* field) {
  std::memset(to, 0, 48);
  if (field == nullptr || field->buffer == nullptr) return;
  int n = 0;
  // Copying starts behind the opening bracket. At most 46 of the 48 cleared bytes are filled, so
  // the text always ends in 0.
  for (const char* p = field->buffer + 1; *p != 0 && *p != ']' && n < 46; ++p) to[n++] = static_cast<std::uint8_t>(*p);
  while (n > 0 && to[n - 1] == ' ') to[--n] = 0;
}

// The first failing check of the custom page: its item and message, or item 0.
struct CustomCheck {
  int item;
  const ResourceUse* message;
};
CustomCheck checkCustomPage(int width, int height, bool landscape, int columns, int gap, int top, int bottom,
                            int left, int right, int band, int count) {
  // The largest sheet is 12240 by 15840 twips, 8.5 by 11 inches, with the sides changed over for
  // landscape. The first failing check ends the function, so their order decides which field the
  // user is sent back to.
  if (width > (landscape ? 15840 : 12240)) return {17, &lytres::kPageTooLarge};
  if (landscape && height > width) return {17, &lytres::kLandscapeTooHigh};
  if (height > (landscape ? 12240 : 15840)) return {18, &lytres::kPageTooLarge};
  if (columns > 8 || columns * gap > width) return {19, &lytres::kOutOfRange};
  if (top > height) return {23, &lytres::kOutOfRange};
  if (bottom > height) return {24, &lytres::kOutOfRange};
  if (left > width) return {25, &lytres::kOutOfRange};
  if (right > width) return {26, &lytres::kOutOfRange};
  // The side margins and the gaps between columns must fit on the page: margins of 1080 each and 3
  // columns 90 apart need 2160 + 180 = 2340 twips.
  if (left + right + (columns > 1 ? (columns - 1) * gap : 0) > width) return {25, &lytres::kOutOfRange};
  // 180 is the gap below the band, the same value the template gets when the page is accepted.
  if (band > height || band + top + bottom + 180 > height) return {26, &lytres::kOutOfRange};
  if (count < 1 || count > kMaxPages) return {14, &lytres::kOutOfRange};
  return {0, nullptr};
}

int runCustomPageDialog() {
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kCustomPageDialog.id, &listHandle);
  if (list == nullptr) return 27;
  const int unit = editorState().workspace.measureUnit;
  if (unit == kUnitPicas || unit == kUnitCentimetres) {
    static const char* const kUnitNames[] = {"(picas)", "(cm)"};
    dialogItem(list, 4)->text = kUnitNames[unit == kUnitPicas ? 0 : 1];
  }
  char count[16];
  std::snprintf(count, sizeof count, "%-2d", gChoice.pageCount);
  setFieldText(dialogItem(list, 14), count);
  const Handle header = getDocHeader();
  auto* h = static_cast<std::uint8_t*>(globalLock(header));
  if (h == nullptr) fatalOutOfMemory();
  setTwipsField(dialogItem(list, 17), doc::u16At(h, kHdrPageWidth));
  setTwipsField(dialogItem(list, 18), doc::u16At(h, kHdrPageHeight));
  globalUnlock(header);
  setTwipsField(dialogItem(list, 20), 90);
  setTwipsField(dialogItem(list, 21), 1800);
  for (int n = 23; n <= 26; ++n) setTwipsField(dialogItem(list, n), 1080);
  dialogItem(list, 16)->checked = gChoice.landscape ? 1 : 0;
  int focus = 14;
  int answer = 27;
  // The same item list is opened again after a failed check, so the typed values stay in the
  // fields and the focus goes to the failing one. Cancelling the dialog or the error message gives
  // up.
  for (;;) {
    if (openDialog(adjustDialogRow(4), 5, 66, 17, list) != 0) {
      reportInsufficientMemory();
      break;
    }
    answer = runDialog(list, focus);
    closeDialog();
    if (answer == 27) break;
    const bool landscape = dialogItem(list, 16)->checked != 0;
    const int width = twipsOf(dialogItem(list, 17)), height = twipsOf(dialogItem(list, 18));
    const int columns = static_cast<int>(fieldValue(dialogItem(list, 19))), gap = twipsOf(dialogItem(list, 20));
    int band = twipsOf(dialogItem(list, 21));
    const int top = twipsOf(dialogItem(list, 23)), bottom = twipsOf(dialogItem(list, 24));
    const int left = twipsOf(dialogItem(list, 25)), right = twipsOf(dialogItem(list, 26));
    const int pages = static_cast<int>(fieldValue(dialogItem(list, 14)));
    h = static_cast<std::uint8_t*>(globalLock(header));
    if (h == nullptr) fatalOutOfMemory();
    // Only the lowest bit is set from the check box; the other bits of the byte are kept.
    h[kHdrCropMarks] = static_cast<std::uint8_t>((h[kHdrCropMarks] & ~1) | (dialogItem(list, 15)->checked ? 1 : 0));
    copyFieldText(h + kHdrCropText2, dialogItem(list, 28));
    copyFieldText(h + kHdrCropText1, dialogItem(list, 29));
    doc::putU16(h, kHdrOrientation, landscape ? 1 : 0);
    globalUnlock(header);
    const CustomCheck check =
        checkCustomPage(width, height, landscape, columns, gap, top, bottom, left, right, band, pages);
    if (check.item != 0) {
      focus = check.item;
      if (showErrorMessage(*check.message) == 27) {
        answer = 27;
        break;
      }
      continue;
    }
    if (dialogItem(list, 22)->checked == 0) band = 0;
    h = static_cast<std::uint8_t*>(globalLock(header));
    if (h == nullptr) fatalOutOfMemory();
    doc::putU16(h, kHdrPageWidth, static_cast<std::uint16_t>(width));
    doc::putU16(h, kHdrPageHeight, static_cast<std::uint16_t>(height));
    globalUnlock(header);
    gChoice.landscape = landscape;
    gChoice.pageCount = pages;
    // The values are given by position, so their order must match the members of PageTemplate.
    // Fewer than 1 column becomes 0 columns without a gap, and buildTemplatePage then adds no
    // column rectangles.
    gChoice.custom = {left, right, top, bottom, columns >= 1 ? gap : 0, columns >= 1 ? columns : 0, band,
                      band != 0 ? 180 : 0};
    computePageExtent();
    break;
  }
  globalUnlockFree(listHandle);
  return answer == 27 ? 27 : 0;
}

// New Page's copy layout: the page that was current before, written again at the new place with its
// text frames turned into plain boxes.
void copyPageTo(int k, int previousPage) {
  readKARDOPage(previousPage - 1, 1);
  for (int n = 0; n < countofKARDOObject(); ++n) {
    const Handle object = getPageObject(n);
    auto* r = static_cast<std::uint8_t*>(globalLock(object));
    if (r == nullptr) continue;
    // A frame id kept here would tie the copy to the original page's frames, and so to its text.
    if (r[kObjType] == static_cast<std::uint8_t>(ObjectType::Rectangle)) doc::putU16(r, kObjFrameId, 0);
    globalUnlock(object);
  }
  markPageModified();
  // Changing the current page between the read and the write makes the copy: the objects came from
  // the old page and are written as page k.
  documentState().currentPage = static_cast<std::int16_t>(k);
  if (writeCurrentPage() != 0) showErrorMessage(lytres::kPageWriteFailed);
  readKARDOPage(k - 1, 1);
}

int runPageDialog(int mode, DialogItemList list) {
  const int row = adjustDialogRow(3);
  const bool file = mode == 1;
  if (openDialog(row, file ? 12 : 30, file ? 60 : 30, 18, list) != 0) {
    reportInsufficientMemory();
    restorePointerTool();
    return 27;
  }
  setDialogLeftHandler(previousLayout);
  setDialogRightHandler(nextLayout);
  return runDialog(list, file ? 17 : 15);
}

}  // namespace

NewDocumentChoice& newDocumentChoice() { return gChoice; }

void shiftFramePageNumbers(int k, int step) {
  const Handle table = documentState().frameTable;
  for (Handle frame = firstIdEntry(table); frame != kNoHandle; frame = nextIdEntry(table)) {
    auto* f = static_cast<std::uint8_t*>(globalLock(frame));
    if (f == nullptr) continue;
    const int page = doc::u16At(f, kFramePage);
    // With k = 3 and step 1, a frame on page 3 goes to page 4 and one on page 2 stays. A frame
    // that cannot be locked is passed over above and keeps its number.
    if (page >= k) doc::putU16(f, kFramePage, static_cast<std::uint16_t>(page + step));
    globalUnlock(frame);
  }
}

void formatNumberField(char* field, double value, int width) {
  // The buffer must hold width + 2 bytes: the opening bracket at 0, the closing one at `width` and
  // a 0 behind it.
  std::memset(field, ' ', static_cast<std::size_t>(width) + 1);
  field[width + 1] = 0;
  field[0] = '[';
  field[width] = ']';
  char number[32];
  std::snprintf(number, sizeof number, "%.4f", value);
  // Width 7 leaves room for 6 characters, so 8.5 becomes [8.5000]. A longer number is cut on the
  // right and does not reach the closing bracket.
  const std::size_t room = width > 1 ? static_cast<std::size_t>(width - 1) : 0;
  std::memcpy(field + 1, number, std::min(room, std::strlen(number)));
}

double parseNumberField(const char* field) {
  if (field == nullptr || field[0] == 0) return 0;
  char number[32] = {};
  std::size_t n = 0;
  // Reading starts behind the opening bracket and stops at the closing one or after 31 characters,
  // which leaves a 0 at the end for strtod. A blank field gives 0.
  for (const char* p = field + 1; *p != 0 && *p != ']' && n + 1 < sizeof number; ++p) number[n++] = *p;
  return std::strtod(number, nullptr);
}

int runNewPageDialog(int mode) {
  endTextEditing();
  setWaitCursor();
  gLayout = kLayoutOneColumn;
  gLayoutCount = mode == 1 ? 4 : 5;
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource((mode == 1 ? lytres::kNewDocumentDialog : lytres::kNewPageDialog).id, &listHandle);
  setArrowCursor();
  if (list == nullptr) return 27;
  for (int k = 0; k < 5; ++k)
    setCustomItemHandlers(drawLayoutThumbnail, pressLayoutThumbnail, nullptr, dialogItem(list, kFirstThumbItem + k));
  DocumentState& state = documentState();
  if (mode == 2) {
    char number[16];
    // Offers the number that follows the last page: 3 pages numbered from 5 are 5, 6 and 7, and 3
    // + 5 = 8 comes next.
    std::snprintf(number, sizeof number, "%-4d", state.pageCount + state.firstPageNumber);
    setFieldText(dialogItem(list, kCountItem), number);
  }
  int result = 27;
  {
    const int opened = runPageDialog(mode, list);
    result = opened;
  }
  // The handlers move the choice between this dialog's pictures, so they are taken off before
  // another dialog can run with them.
  setDialogLeftHandler(nullptr);
  setDialogRightHandler(nullptr);
  // The answers are copied out of the item list before it is freed below; a cancel is acted on
  // only after that clean-up.
  const int count = static_cast<int>(fieldValue(dialogItem(list, kCountItem)));
  // The orientation and the size buttons are File New's; New Page's dialog has no such items.
  bool landscape = false;
  int size = 0;
  if (mode == 1) {
    landscape = dialogItem(list, kLandscapeItem)->checked != 0;
    for (int k = 0; k < 5; ++k)
      if (dialogItem(list, kFirstSizeItem + k)->selected != 0) {
        size = k;
        break;
      }
  }
  closeDialog();
  globalUnlockFree(listHandle);
  if (result == 27) return 27;

  if (mode == 1) {
    clearModified();
    if (count < 1 || count > kMaxPages) {
      showErrorMessage(lytres::kOutOfRange);
      return -1;
    }
    gChoice = {};
    gChoice.pageCount = count;
    gChoice.landscape = landscape;
    deleteWorkingFile();
    if (newUntitledDocument() != 0) {
      reportNewDocumentError();
      exitProgram(kExitNoStartDocument);
    }
    // Size 5 leads into the custom page dialog, which reads and writes the new document's header,
    // so the working file must exist by now.
    if (applyPaperSize(result == kCustomButton ? 5 : size) == 27) return 27;
    if (result == kCustomButton) gLayout = kLayoutCustom;
    gChoice.layout = gLayout;
    createDocumentPageList(1);
    clearModified();
    waitButtonRelease();
    return gLayout;
  }

  // New Page: the displayed number of the new page becomes its 1-based place.
  const int place = count - state.firstPageNumber + 1;
  // The typed number counts from the document's first page number: with a first number of 5, 7
  // means place 3. One place past the last page is allowed and appends.
  if (place < 1 || place > kMaxPages || place > state.pageCount + 1) {
    showErrorMessage(lytres::kOutOfRange);
    return -1;
  }
  const int previousPage = state.currentPage;
  insertPageAt(place);
  editorState().selectedObject = kNoHandle;
  gChoice.layout = gLayout;
  if (gLayout == kLayoutCustom) {
    // An insertion at or before the old page has moved it up by one: with the new page at 2, old
    // page 4 is now 5, while page 1 is still 1.
    copyPageTo(place, previousPage >= place ? previousPage + 1 : previousPage);
    return gLayout;
  }
  freePageObjects();
  createDocumentPageList(2);
  return gLayout;
}

int applyPaperSize(int size) {
  const PageSize page = kPageSizes[size];
  const Handle header = getDocHeader();
  auto* h = header != kNoHandle ? static_cast<std::uint8_t*>(globalLock(header)) : nullptr;
  if (h == nullptr) fatalOutOfMemory();
  const bool landscape = gChoice.landscape;
  doc::putU16(h, kHdrPageWidth, static_cast<std::uint16_t>(landscape ? page.height : page.width));
  doc::putU16(h, kHdrPageHeight, static_cast<std::uint16_t>(landscape ? page.width : page.height));
  doc::putU16(h, kHdrOrientation, landscape ? 1 : 0);
  globalUnlock(header);
  computePageExtent();
  // The custom dialog takes its starting width and height from the header just written.
  if (size != 5) return 0;
  return runCustomPageDialog();
}

void createDocumentPageList(int mode) {
  // Mode 1 builds all pages of a new document and mode 2 one added page. Mode -1 builds the single
  // one-column page of an untitled document and ignores the choice record.
  const int layout = mode == -1 ? kLayoutOneColumn : gChoice.layout;
  if (mode == 1) {
    const int count = gChoice.pageCount;
    setHeaderPageCount(count);
    documentState().currentPage = 1;
    setWaitCursor();
    for (int page = 1; page <= count; ++page) {
      documentState().currentPage = static_cast<std::int16_t>(page);
      if (layout != kLayoutBlank) buildTemplatePage(builtInTemplate(layout, page == 1));
      stepWaitCursor();
    }
    documentState().currentPage = 1;
    editorState().selectedObject = kNoHandle;
    // Building freed the objects of each page, and linkTemplateFrames starts from page 1 in
    // memory, so that page is read back first.
    readKARDOPage(0, 1);
    if (layout != kLayoutBlank) linkTemplateFrames(count, 1, layoutHasHeadBand(layout));
    restorePointerTool();
    resetScrollOrigin();
    adjustViewForPage();
    reloadCurrentPage();
    redrawPageView();
    if ((layout == kLayoutTwoColumns || layout == kLayoutThreeColumns) && placeLayoutSample(layout)) {
      showStatusMessage(lytres::kLayoutSample);
      waitForKeyOrClick();
      removeSample();
    }
    // Building marks the document as modified; cleared here, a new document nobody has typed in
    // does not count as changed.
    clearModified();
    showMenuPrompt();
    drawPageIndicator();
    if (layout != kLayoutBlank) startEditingFirstFrame();
    return;
  }
  if (mode == 2) {
    if (layout != kLayoutBlank)
      buildTemplatePage(layout == kLayoutOneColumn ? builtInTemplate(kLayoutOneColumn, false)
                                                   : builtInTemplate(layout, false));
    readKARDOPage(documentState().currentPage - 1, 1);
    if (layout != kLayoutBlank) {
      // Mode 2 links only the page in memory and gives it a new story, apart from the text of the
      // pages around it.
      linkTemplateFrames(1, 2, false);
      markPageModified();
      if (writeCurrentPage() != 0) showErrorMessage(lytres::kPageWriteFailed);
      startEditingFirstFrame();
    }
    return;
  }
  buildTemplatePage(builtInTemplate(kLayoutOneColumn, true));
  adjustViewForPage();
  readKARDOPage(documentState().currentPage - 1, 1);
  linkTemplateFrames(1, -1, false);
  markPageModified();
  if (writeCurrentPage() != 0) fatalOutOfMemory();
  clearModified();
  redrawPageView();
  redrawRulersIfShown();
  drawPageIndicator();
  startEditingFirstFrame();
}

void startEditingFirstFrame() {
  endTextEditing();
  // When linkTemplateFrames gave the head band its own story, place 0 is passed over and typing
  // starts in the first column. With no object beyond it, text entry does not start.
  if (countofKARDOObject() <= gSkippedFrames) return;
  const Handle object = getPageObject(gSkippedFrames);
  const auto* r = static_cast<const std::uint8_t*>(globalLock(object));
  if (r == nullptr) return;
  const int left = static_cast<std::int16_t>(doc::u16At(r, kObjBox));
  const int top = static_cast<std::int16_t>(doc::u16At(r, kObjBox + 2));
  globalUnlock(object);
  editorState().selectedObject = object;
  setToolMode(kToolText);
  setToolCursor(kToolText);
  // One unit right of and below the corner, so that the starting point lies inside the frame and
  // not on its edge.
  startTextEntry(object, left + 1, top + 1);
}
