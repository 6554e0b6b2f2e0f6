/*
 * Lets the user pick a printer driver, its mode and its resolution from three linked lists, and
 * stores the choice in the user's settings and the document's header. The drivers are read once
 * into memory by loading each in turn; the lists are then filled from that copy, a move in one
 * refilling those that depend on it. The list box reports a move through a callback without
 * arguments, so the open dialog and the running list are kept in two globals. Since reading the
 * drivers replaces the loaded one, the document's driver is loaded again however the dialog ends.
 */
#include "editor/commands/printer_setup/choose_printer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "document/composition/frames.h"
#include "document/fonts/font_layer.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/printer/printer_driver.h"
#include "editor/objects/page_objects_view.h"
#include "editor/resources/lyt_resources.h"
#include "editor/state/editor_state.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/workspace/workspace.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/listbox/list_box.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "foundation/settings/user_settings.h"
#include "foundation/settings/user_settings_record.h"
#include "foundation/tables/block_access.h"
#include "platform/dos/find.h"

namespace {

constexpr int kMaxDrivers = 40;
// List rows are fixed-width and carry no terminating zero, so each width must be the same where
// rows are listed, split and drawn.
constexpr int kModeWidth = 20, kResolutionWidth = 11, kNameWidth = 8;
// Shift+Tab has no character: its scan code, 0F, stands in the high byte.
constexpr int kTab = 9, kEnter = 13, kEsc = 27, kShiftTab = 0x0F00;
// The values are also the Tab order, and the first two are the dialog's region numbers. The three
// lists must stay last and together, as list() subtracts kPrinters to find one.
enum Area { kOk = 1, kCancel = 2, kPrinters = 3, kModes = 4, kResolutions = 5 };

// Exactly eight characters: "LASER" gets three blanks, a longer name is cut.
std::string padded(const std::string& name) { return (name + "        ").substr(0, kNameWidth); }

std::vector<std::string> rows(std::span<const char> buffer, int width, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.emplace_back(buffer.data() + i * width, static_cast<std::size_t>(width));
  return out;
}

// The items of one list: fixed-width rows in a new block; 0 when memory fails.
Handle listItems(const std::vector<std::string>& items, int width) {
  // At least one row is allocated, so an empty list still has a block.
  const Handle h = globalAlloc(0, static_cast<std::uint32_t>(std::max<std::size_t>(1, items.size()) * width));
  auto* bytes = h != kNoHandle ? static_cast<char*>(globalLock(h)) : nullptr;
  if (bytes == nullptr) return kNoHandle;
  // Blanks fill what a shorter text leaves of its row.
  std::memset(bytes, ' ', globalSize(h));
  for (std::size_t i = 0; i < items.size(); ++i)
    std::memcpy(bytes + i * width, items[i].data(), std::min<std::size_t>(items[i].size(), width));
  globalUnlock(h);
  return h;
}

// One list with its scroll bar. It owns the item block and both region lists, which are freed when
// it is destroyed, so it must not be copied.
struct PrinterList {
  ListBox box;
  Handle items = kNoHandle;
  int count = 0;
  int barX = 0, barY = 0;
  ~PrinterList() {
    if (items != kNoHandle) globalFree(items);
    if (box.scrollBarRegions != kNoHandle) freeRegionList(box.scrollBarRegions);
    if (box.rowRegions != kNoHandle) freeRegionList(box.rowRegions);
  }
  // The bar drawn again, so that the list box's thumb moves this list's bar.
  void drawBar() {
    // The registered bar parts are shared by all three lists, so each list registers its own
    // before it runs.
    clearScrollBarParts();
    drawScrollBar(barX, barY, barX, barY + (box.visibleRows + 2) * cellHeight() - 1, 0);
    registerScrollBarParts(box.scrollBarRegions);
  }
  void fill(const std::vector<std::string>& texts, int width, int chosen) {
    // Replaces the rows and selects one. chosen counts from 0, the box from 1.
    if (items != kNoHandle) globalFree(items);
    items = listItems(texts, width);
    count = static_cast<int>(texts.size());
    // A choice past the end selects the last row, and an empty list gives 1.
    box.current = std::clamp(chosen + 1, 1, std::max(count, 1));
    // Starts so that the choice shows and the last page is full: row 12 of 12 with 8 visible gives
    // first row 5.
    box.first = std::max(1, std::min(box.current, count - box.visibleRows + 1));
    box.previous = 0;
    drawListBoxRows(items, count, &box, box.first);
    if (count > 0) highlightListBoxCurrent(&box);
  }
};

// The drivers and their lists. printer and mode remember what the dependent lists were filled for,
// which is how listChanged tells a real move from a repeated call.
struct ChoosePrinter {
  std::vector<DriverChoice> drivers;
  PrinterList lists[3];
  int printer = 0, mode = 0;  // shown in the mode and resolution lists
  PrinterList& list(int area) { return lists[area - kPrinters]; }

  void showModes() {
    printer = std::max(0, list(kPrinters).box.current - 1);
    // Another printer starts at its first mode, and through showResolutions at that mode's first
    // resolution.
    list(kModes).fill(drivers[printer].modes, kModeWidth, 0);
    showResolutions();
  }
  void showResolutions() {
    mode = std::max(0, list(kModes).box.current - 1);
    const auto& all = drivers[printer].resolutions;
    // A mode without an entry gets an empty list.
    list(kResolutions).fill(mode < static_cast<int>(all.size()) ? all[mode] : std::vector<std::string>{},
                            kResolutionWidth, 0);
  }
};

// Set only while runLoop runs; listChanged does nothing without it.
ChoosePrinter* gDialog = nullptr;
int gRunning = 0;

void listChanged() {
  if (gDialog == nullptr) return;
  // Refilled only when the highlight has left the printer already shown. Otherwise each call would
  // set the mode back to the first.
  if (gRunning == kPrinters && gDialog->list(kPrinters).box.current - 1 != gDialog->printer) gDialog->showModes();
  if (gRunning == kModes && gDialog->list(kModes).box.current - 1 != gDialog->mode) gDialog->showResolutions();
}

std::string headerDriver() {
  const tables::BlockAccess header(getDocHeader());
  if (!header) return {};
  const auto* name = reinterpret_cast<const char*>(header.bytes().data() + kHdrDriverName);
  // The length is bounded, so a name without its terminating zero cannot run past its field.
  return {name, strnlen(name, kHdrDriverNameSize - 1)};
}

// The list runs until it gives back a key, which the dialog's loop then reads.
int runList(ChoosePrinter& d, int area) {
  // Tells listChanged which list is moving; reset to 0 when the list ends.
  gRunning = area;
  PrinterList& l = d.list(area);
  l.drawBar();
  const int key = runListBox(l.items, l.count, &l.box);
  gRunning = 0;
  return key;
}

// Keeps the focus among two buttons and three lists until Enter or Esc, the only values returned.
// With a button in focus it reads events itself; with a list, runListBox reads them and hands back
// a key.
int runLoop(ChoosePrinter& d) {
  int focus = kOk;
  // The focused button is shown inverted. Inverting twice restores it, so every move away from a
  // button must invert it once more.
  invertDialogRegion(kOk);
  const int mouse = isMousePresent();
  for (;;) {
    int key = -1;
    EventRecord event;
    if (focus >= kPrinters) {
      key = runList(d, focus);
      // A 0 from the list moves the focus to OK.
      if (key == 0) focus = kOk, invertDialogRegion(kOk);
    } else {
      if (!getEvent(&event)) {
        // Devices are polled only when no event is waiting.
        pollInput(mouse);
        if (!getEvent(&event)) continue;
      }
      if (event.type == kEventKey) key = event.code;
    }
    if (key == kEnter || key == kEsc) return key;
    if (key == kTab || key == kShiftTab) {
      if (focus <= kCancel) invertDialogRegion(focus);
      // Both ways wrap round: Tab takes 5 to 1, Shift+Tab takes 1 to (1 + 3) % 5 + 1 = 5 and 3 to
      // 2.
      focus = key == kTab ? focus % 5 + 1 : (focus + 3) % 5 + 1;
      if (focus <= kCancel) invertDialogRegion(focus);
      continue;
    }
    // With a list in focus no event was fetched, so the focus is tested before event.type is
    // looked at.
    if (key >= 0 || focus >= kPrinters || event.type != kEventButtonDown) continue;
    const std::uint32_t point = packPoint(event.y, event.x);
    const int region = hitRegion(dialogState().regions, point);
    if (region == kOk || region == kCancel) return region == kOk ? kEnter : kEsc;
    for (int area = kPrinters; area <= kResolutions; ++area) {
      const ListBox& box = d.list(area).box;
      if (hitRegion(box.rowRegions, point) > 0 || hitRegion(box.scrollBarRegions, point) > 0) {
        // The click is put back so that the list, once it runs, reads it and acts on it.
        putBackEvent(&event);
        // The focus is still a button here, as lists went on above, so this takes its highlight
        // away.
        invertDialogRegion(focus);
        focus = area;
        break;
      }
    }
  }
}

}  // namespace

// Compares the padded names as unsigned bytes, so "HP" comes before "HP2" because a blank is below
// "2". Equal names give false, as a sort needs.
bool driverNameBefore(const std::string& a, const std::string& b) {
  const std::string pa = padded(a), pb = padded(b);
  for (int i = 0; i < kNameWidth; ++i)
    if (pa[i] != pb[i]) return static_cast<unsigned char>(pa[i]) < static_cast<unsigned char>(pb[i]);
  return false;
}

// Fills the list from the driver folder: 0, or 1 when there is none or one cannot be loaded. The
// driver read last stays loaded, so the caller must load the one it wants afterwards.
int buildDriverList(std::vector<DriverChoice>& drivers) {
  drivers.clear();
  dos::FindData found;
  // The limit applies before sorting, so with more than 40 files the folder's order decides which
  // are listed.
  for (dos::DosError e = dos::findFirst(driverFolderPath() + "*.PRD", 0, found);
       e == dos::kNoError && static_cast<int>(drivers.size()) < kMaxDrivers; e = dos::findNext(found)) {
    std::string name = found.entry.name;
    name = name.substr(0, name.find('.'));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    drivers.push_back({name.substr(0, kNameWidth), {}, {}});
  }
  if (drivers.empty()) {
    showErrorMessage(lytres::kNoPrinterDrivers);
    return 1;
  }
  std::stable_sort(drivers.begin(), drivers.end(),
                   [](const DriverChoice& a, const DriverChoice& b) { return driverNameBefore(a.name, b.name); });
  setWaitCursor();
  for (DriverChoice& d : drivers) {
    if (loadDriver(d.name + ".PRD") == kNoHandle) return 1;
    std::vector<char> modes(static_cast<std::size_t>(kModeWidth) * 64, ' ');
    const int count = listDriverModes(modes, kModeWidth, 64);
    d.modes = rows(modes, kModeWidth, count);
    for (int m = 0; m < count; ++m) {
      std::vector<char> resolutions(static_cast<std::size_t>(kResolutionWidth) * 8, ' ');
      const int n = listDriverResolutions(m, resolutions, kResolutionWidth);
      // One entry is added for every mode, so resolutions[m] belongs to modes[m]. The count is cut
      // to the 8 rows the buffer has.
      d.resolutions.push_back(rows(resolutions, kResolutionWidth, std::min(n, 8)));
    }
  }
  return 0;
}

// Returns 0 when the dialog ended, with or without a change, and 1 when it could not be shown. The
// 2 used inside marks a change and becomes 0 after the redraw.
int runChoosePrinterDialog() {
  ChoosePrinter d;
  const int built = buildDriverList(d.drivers);
  setArrowCursor();
  int result = 1;
  if (built == 0) {
    Handle listHandle = kNoHandle;
    DialogItemList items = getDialogResource(lytres::kChoosePrinterDialog.id, &listHandle);
    const int row = adjustDialogRow(6), column = 9;
    if (items != nullptr && openDialog(row, column, 62, 16, items) == 0) {
      result = 0;
      const int columns[3] = {13, 28, 55}, widths[3] = {kNameWidth, kModeWidth, kResolutionWidth};
      // Hidden until the lists are drawn, so that the pointer does not disturb the cells beneath
      // it.
      hideMouse();
      for (int i = 0; i < 3; ++i) {
        ListBox& box = d.lists[i].box;
        box.topRow = row + 4;
        box.leftColumn = columns[i];  // screen columns
        box.width = widths[i];
        box.visibleRows = 8;
        box.scrollBarRegions = createRegionList(kScrollBarSlots);
        d.lists[i].barX = (box.leftColumn + box.width) * cellWidth() + 1;
        d.lists[i].barY = (box.topRow - 2) * cellHeight();
      }
      // The document's printer chosen, else the first one.
      std::string current = headerDriver();
      // The header holds the file name with its extension, the list only the part before it.
      current = current.substr(0, current.find('.'));
      // These stay 0 when the document's driver is not in the folder.
      int chosen = 0, chosenMode = 0, chosenResolution = 0;
      for (std::size_t i = 0; i < d.drivers.size(); ++i)
        if (strcasecmp(d.drivers[i].name.c_str(), current.c_str()) == 0) {
          chosen = static_cast<int>(i);
          chosenMode = documentWord(kHdrPrinterMode, 0);
          chosenResolution = documentWord(kHdrResolutionChoice, 0);
        }
      std::vector<std::string> names;
      for (const DriverChoice& c : d.drivers) names.push_back(c.name);
      for (int i = 0; i < 3; ++i) {
        d.lists[i].drawBar();
        runListBox(kNoHandle, 0, &d.lists[i].box);  // the set-up call
      }
      d.list(kPrinters).fill(names, kNameWidth, chosen);
      d.printer = chosen;
      d.list(kModes).fill(d.drivers[chosen].modes, kModeWidth, chosenMode);
      // Read back from the box, as fill may have moved it: a stored mode 9 of 4 modes becomes 3.
      d.mode = d.list(kModes).box.current - 1;
      const auto& resolutions = d.drivers[chosen].resolutions;
      d.list(kResolutions).fill(d.mode < static_cast<int>(resolutions.size()) ? resolutions[d.mode] : std::vector<std::string>{},
                                kResolutionWidth, chosenResolution);
      // Taken after fill has limited the values, so that Enter with nothing touched is not seen as
      // a change.
      const int startPrinter = d.printer, startMode = d.mode, startResolution = d.list(kResolutions).box.current - 1;
      showMouse();
      gDialog = &d;
      // Set after the first fill and removed before d goes, because the callback reaches d through
      // gDialog.
      setListBoxNotify(listChanged);
      const int key = runLoop(d);
      setListBoxNotify(nullptr);
      gDialog = nullptr;
      const int resolution = std::max(0, d.list(kResolutions).box.current - 1);
      closeDialog();
      // Esc, or Enter on the starting choice, leaves settings, header and frames as they were.
      if (key == kEnter && (d.printer != startPrinter || d.mode != startMode || resolution != startResolution)) {
        markFramesUncomposed();
        const std::string file = d.drivers[d.printer].name + ".PRD";
        if (const Handle ini = getUserIni(); auto* s = ini != kNoHandle ? static_cast<std::uint8_t*>(globalLock(ini)) : nullptr) {
          std::memset(s + kIniDriverFile, 0, 13);
          // At most 12 of 13 zeroed bytes are filled, so the name stays terminated; eight
          // characters and ".PRD" just fit.
          std::memcpy(s + kIniDriverFile, file.data(), std::min<std::size_t>(file.size(), 12));
          // The settings keep mode and resolution in one byte each, the header in two.
          s[kIniModeIndex] = static_cast<std::uint8_t>(d.mode);
          s[kIniResolutionChoice] = static_cast<std::uint8_t>(resolution);
          globalUnlock(ini);
          saveUserIni();
        }
        if (const Handle header = getDocHeader(); auto* h = header != kNoHandle ? static_cast<std::uint8_t*>(globalLock(header)) : nullptr) {
          std::memset(h + kHdrDriverName, 0, kHdrDriverNameSize);
          std::memcpy(h + kHdrDriverName, file.data(), std::min<std::size_t>(file.size(), kHdrDriverNameSize - 1));
          doc::putU16(h, kHdrPrinterMode, static_cast<std::uint16_t>(d.mode));
          doc::putU16(h, kHdrResolutionChoice, static_cast<std::uint16_t>(resolution));
          globalUnlock(header);
        }
        fontClear();
        markModified();
        result = 2;
      }
    }
    if (listHandle != kNoHandle) globalUnlockFree(listHandle);
  }
  // The document's driver again, and the default type from it.
  const std::string driver = headerDriver();
  // Needed after Esc as well, since buildDriverList left another driver loaded. After a change the
  // header already names the new one; if it cannot be loaded, the driver of the settings is used.
  if (driver.empty() || loadDriver(driver) == kNoHandle) loadIniDriver();
  int font = 0, size = 0;
  std::uint16_t style = 0;
  // Asked for only now, so that the default type comes from the driver just loaded.
  getDefaultFont(font, size, style);
  fontSelect(font, size, style, nullptr);
  if (result == 2) {
    // The page is drawn last, with the new driver and type in place.
    clearPageView();
    redrawPageContents();
    return 0;
  }
  return result;
}

int choosePrinterCommand() {
  // The result is dropped: a cancelled or failed dialog is no error for the menu.
  runChoosePrinterDialog();
  return 0;
}
