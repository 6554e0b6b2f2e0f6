#include "foundation/fileselect/file_selector.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/dialogs/dialog_engine.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/dialogs/text_field.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/listbox/list_box.h"
#include "foundation/resources/format_text.h"
#include "foundation/resources/resource_file.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "foundation/services/program_services.h"
#include "foundation/video/video_binding.h"
#include "platform/bios/bios.h"
#include "platform/dos/files.h"
#include "platform/dos/find.h"
#include "platform/dos/paths.h"

namespace {

constexpr int kEntryWidth = 12;
constexpr int kMaxFiles = 512;
constexpr int kMaxFolders = 65;
constexpr std::uint32_t kFileBlock = 6144;
constexpr std::uint32_t kFolderBlock = 2048;
constexpr std::size_t kMaxFolder = 64;
constexpr int kFieldCharacters = 20;
constexpr char kMark = 7;

enum Region { kFilesRegion = 1, kFoldersRegion, kNameRegion, kOkRegion, kCancelRegion, kDocumentRegion, kTemplateRegion };
enum Ending { kGoOn, kChosen, kCancelled, kFailed };

std::string lastPattern = "*.*";

bool hasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

std::string entryOf(std::string_view name) {
  std::string entry(name.substr(0, kEntryWidth));
  entry.resize(kEntryWidth, ' ');
  return entry;
}

std::string entryName(const std::string& entry) { return entry.substr(0, entry.find(' ')); }

std::string currentDosFolder() {
  const int drive = dos::currentDrive();
  return std::string(1, static_cast<char>('A' + drive)) + ":\\" + dos::currentFolder(drive);
}

std::string joined(const std::string& folder, std::string_view name) {
  return folder + (folder.empty() || folder.back() == '\\' ? "" : "\\") + std::string(name);
}

bool driveFailed() { return operationStatus == kStatusDriveNotReady; }

// The next event of the queue, polling the keyboard and the mouse until there is one.
EventRecord nextEvent(int mouse) {
  EventRecord event;
  while (!getEvent(&event)) pollInput(mouse);
  return event;
}

struct Selector {
  bool openMode = true;
  int kind = kSaveAnyFile;
  bool hasChoice = false;
  bool document = true;
  std::string title, folder, pattern, startFolder;
  int startDrive = 0;
  bool oneDiskette = false;

  Handle fileBlock = kNoHandle, folderBlock = kNoHandle, regions = kNoHandle;
  std::vector<std::string> files, folders;
  ListBox fileBox, folderBox;
  int fileThumb = 0, folderThumb = 0;
  bool drawn = false;

  char fieldBuffer[kFieldCharacters + 3] = {};
  DialogItem field;
  int focus = 1;
  bool refusedShown = true;  // the selector was drawn again after a refused name
  std::string result;

  int cellX(int column) const { return (column - 1) * cellWidth(); }
  int cellY(int row) const { return (row - 1) * cellHeight(); }
  int folderColumn() const { return openMode ? 26 : 8; }

  // ---- the name field ----
  std::string fieldText() const { return std::string(fieldBuffer + 1, kFieldCharacters); }
  std::string typed() const {
    const std::string text = fieldText();
    return text.substr(0, text.find(' '));
  }
  void setField(std::string_view text) {
    std::string inside(text.substr(0, kFieldCharacters));
    inside.resize(kFieldCharacters, ' ');
    std::snprintf(fieldBuffer, sizeof fieldBuffer, "[%s]", inside.c_str());
    if (drawn) drawCellText(8, 19, fieldBuffer);
  }
  std::string madeName(int forKind) const { return makeFileName(fieldText(), document, forKind); }

  // A typed name that is no DOS name is refused with a message that names it, and stays in the field to
  // be mended: cut to fit, it could name another file. True when it was refused.
  bool refusedName() {
    if (typedNameFits(fieldText(), kind)) return false;
    Handle handle = kNoHandle;
    const char* text = getResourceString(kNameDoesNotFit.id, &handle);
    const std::string message = fillFormat(text != nullptr ? text : "", "s", {typed()});
    if (handle != kNoHandle) globalUnlockFree(handle);
    refusedShown = showErrorOver(message);
    focus = 1;
    return true;
  }

  // ---- scanning ----
  void writeList(Handle block, const std::vector<std::string>& entries) {
    auto* bytes = static_cast<char*>(globalLock(block));
    if (!bytes) return;
    for (std::size_t i = 0; i < entries.size(); ++i) std::memcpy(bytes + i * kEntryWidth, entries[i].data(), kEntryWidth);
    globalUnlock(block);
  }

  void scanFolder() {
    files.clear();
    folders.clear();
    if (openMode) setWaitCursor();
    dos::FindData found;
    lastPattern = pattern;
    if (openMode) {
      for (auto error = dos::findFirst(joined(folder, pattern), 0, found);
           error == dos::kNoError && static_cast<int>(files.size()) < kMaxFiles; error = dos::findNext(found)) {
        if (found.entry.attribute != dos::kAttrDirectory) files.push_back(entryOf(found.entry.name));
      }
    }
    bool parentFound = false;
    for (auto error = dos::findFirst(joined(folder, "*.*"), dos::kAttrDirectory, found);
         error == dos::kNoError && !driveFailed(); error = dos::findNext(found)) {
      if (found.entry.attribute != dos::kAttrDirectory || found.entry.name == ".") continue;
      if (found.entry.name.starts_with("..")) parentFound = true;
      if (static_cast<int>(folders.size()) < kMaxFolders) folders.push_back(entryOf(found.entry.name));
    }
    if (!parentFound && folder.size() > 3) folders.push_back(entryOf(".."));
    const int kept = dos::currentDrive();
    for (int drive = 0; drive < dos::kDriveCount; ++drive) {
      if (drive == 1 && oneDiskette) continue;
      if (dos::setCurrentDrive(drive) && dos::currentDrive() == drive) {
        folders.push_back(entryOf(std::string("[ -") + static_cast<char>('A' + drive) + "- ]"));
      }
    }
    dos::setCurrentDrive(kept);
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    writeList(fileBlock, files);
    writeList(folderBlock, folders);
    if (openMode) setArrowCursor();
  }

  // ---- drawing ----
  void drawChoice() {
    if (!hasChoice) return;
    std::string documentText = "( ) Document", templateText = "( ) Template";
    (document ? documentText : templateText)[1] = kMark;
    drawCellText(15, 27, documentText.c_str());
    drawCellText(16, 27, templateText.c_str());
  }

  void addTextRegion(int row, int column, int characters) {
    addRegion(regions, cellY(row), cellX(column), cellY(row) + cellHeight() - 1, cellX(column) + 8 * characters - 1);
  }

  Handle drawBar(int x, int y1, int y2) {
    const Handle list = createRegionList(kScrollBarSlots);
    clearScrollBarParts();
    drawScrollBar(x, y1, x, y2, 0);
    registerScrollBarParts(list);
    return list;
  }

  void drawDialog() {
    const int cw = cellWidth(), ch = cellHeight();
    ClipKeeper clip;
    setFullScreenClip();
    hideMouse();
    const std::uint16_t kept = videoGetColor();
    static constexpr std::uint8_t kSolid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    videoSetColor(kMonoScreenColor);
    videoSetFillPattern(kSolid);
    videoDrawBox(kShapeFilled, cellX(5), cellY(6), 44 * cw - 1, 22 * ch - 1);
    drawTitledBox(5, 6, 44, 19, title.c_str());
    drawTitledBox(5, 20, 44, 22, nullptr);
    if (openMode) {
      drawTitledBox(7, 11, 20, 18, nullptr);
      fileBox.scrollBarRegions = drawBar(20 * cw + 1, 10 * ch, 18 * ch - 1);
    }
    const int labelColumn = openMode ? 25 : 7;
    drawTitledBox(labelColumn, 14, labelColumn + 14, 18, nullptr);
    folderBox.scrollBarRegions = drawBar((openMode ? 39 : 21) * cw + 1, 13 * ch, 18 * ch - 1);
    drawCellText(8, 7, "File Name:");
    drawCellText(8, 19, fieldBuffer);
    drawCellText(10, 7, "Files in:");
    drawCellText(12, labelColumn, "Other Drives");
    drawCellText(13, labelColumn, "& Directories");
    drawCellText(21, 20, "<   OK   >");
    drawCellText(21, 31, "< Cancel >");
    if (openMode) {
      addRegion(regions, 10 * ch, 6 * cw, 18 * ch - 1, 21 * cw);
      addRegion(regions, 13 * ch, 24 * cw, 18 * ch - 1, 41 * cw);
    } else {
      addRegion(regions, -20, -20, -10, -10);
      addRegion(regions, 13 * ch, 6 * cw, 18 * ch - 1, 23 * cw);
    }
    addTextRegion(8, 19, kFieldCharacters + 2);
    addTextRegion(21, 20, 10);
    addTextRegion(21, 31, 10);
    if (hasChoice) {
      drawCellText(13, 27, "File Type:");
      drawTitledBox(26, 14, 42, 18, nullptr);
      drawChoice();
      for (int row : {15, 16}) addRegion(regions, cellY(row) - 1, cellX(27), cellY(row) + ch - 1, cellX(27) + 8 * 12 - 1);
    }
    videoSetColor(kept);
    showMouse();
  }

  void setUpList(ListBox& box, Handle items, int count, int& keptThumb) {
    if (box.rowRegions) freeRegionList(box.rowRegions);
    box.rowRegions = kNoHandle;
    box.setUpCount = 0;
    drawScrollThumb(box.scrollBarRegions, kRegionVerticalTrack, keptThumb, 0);
    runListBox(items, count, &box);
    keptThumb = listBoxThumb();
  }

  void showScan() {
    const std::string line = folderLine(folder);
    drawCellText(10, 17, line.c_str());
    if (openMode) setUpList(fileBox, fileBlock, static_cast<int>(files.size()), fileThumb);
    setUpList(folderBox, folderBlock, static_cast<int>(folders.size()), folderThumb);
  }

  // Scans and shows; false when a drive did not answer.
  bool rescan() {
    scanFolder();
    if (driveFailed()) return false;
    showScan();
    return true;
  }

  // ---- changing folder ----
  // Reads the folder back from DOS; false (and a beep) when it would be too long to keep.
  bool readFolderBack() {
    const std::string now = currentDosFolder();
    if (now.size() > kMaxFolder) {
      beep();
      return false;
    }
    folder = now;
    return true;
  }

  bool enterFolder(const std::string& path) {
    const int drive = dos::currentDrive();
    const std::string kept = dos::currentFolder(drive);
    if (dos::setCurrentFolder(path) != dos::kNoError) return false;
    if (readFolderBack()) return true;
    dos::setCurrentFolder(std::string(1, static_cast<char>('A' + drive)) + ":\\" + kept);
    return false;
  }

  // Makes `drive` current; a drive that cannot be made current is looked at all the same, so that one
  // that does not answer reaches the critical-error handler.
  void enterDrive(char letter) {
    const int drive = letter - 'A';
    if (dos::setCurrentDrive(drive)) {
      readFolderBack();
      return;
    }
    folder = std::string(1, letter) + ":\\";
    dos::FindData found;
    dos::findFirst(folder + "*.*", dos::kAttrDirectory, found);
  }

  // ---- endings ----
  Ending choose(const std::string& name) {
    result = joined(folder, upper(name));
    return kChosen;
  }

  Ending pressOk() {
    invertRegion(regions, kOkRegion);
    if (openMode) {
      if (files.empty() || fileBox.current < 1) {
        invertRegion(regions, kOkRegion);
        beep();
        return kGoOn;
      }
      return choose(entryName(files[static_cast<std::size_t>(fileBox.current - 1)]));
    }
    if (refusedName()) return refusedShown ? kGoOn : kCancelled;
    const std::string name = madeName(kind);
    if (name.empty() || name[0] == '.') {
      invertRegion(regions, kOkRegion);
      beep();
      setField("");
      focus = 1;
      return kGoOn;
    }
    return choose(name);
  }

  Ending pressCancel() {
    invertRegion(regions, kCancelRegion);
    return kCancelled;
  }

  Ending afterFolderChange() {
    fileThumb = folderThumb = 1;
    return rescan() ? kGoOn : kFailed;
  }

  // The name field in open mode after Enter, Tab or Shift-Tab.
  Ending openName(int key) {
    std::string text = typed();
    const std::string previous = pattern;
    bool folderChanged = false;
    if (text.find_first_of(":\\") != std::string::npos) {
      text = upper(text);
      setField("");
      if (hasWildcard(text)) {
        std::size_t separator = text.rfind('\\');
        if (separator == std::string::npos) separator = text.find(':');
        const std::string rest = text.substr(separator + 1);
        text.resize(separator + 1);
        setField(rest.empty() ? "*.*" : rest);
      } else {
        setField("*.*");
      }
      if (text.size() > 3 && text.back() == '\\') text.pop_back();
      if (text.find(':') != std::string::npos) {
        enterDrive(text[0]);
        if (driveFailed()) return kFailed;
        if (text.size() > 2 && text[2] == '\\') enterFolder(text);
      } else {
        enterFolder(text);
      }
      folderChanged = true;
    }
    std::string name = typed();
    if (name.empty()) name = "*.*";
    if (hasWildcard(name)) {
      pattern = name;
    } else if (name.size() > 13 && name.find('\\') == std::string::npos) {
      beep();
      setField(previous);
      return folderChanged ? afterFolderChange() : kGoOn;
    } else {
      std::uint8_t attributes = 0;
      const dos::DosError error = dos::getAttributes(joined(folder, name), attributes);
      if (driveFailed()) return kFailed;
      if (error != dos::kNoError) {
        pattern = name;
      } else if (attributes == dos::kAttrDirectory) {
        setField(previous);
        pattern = previous;
        if (enterFolder(joined(folder, name))) folderChanged = true;
      } else {
        return choose(name);
      }
    }
    if (folderChanged) {
      setField(pattern);
      return afterFolderChange();
    }
    if (pattern != previous || key == kKeyEnter) return rescan() ? kGoOn : kFailed;
    moveFocus(key);
    return kGoOn;
  }

  // The name field in save mode after Enter, Tab or Shift-Tab.
  Ending saveName(int key) {
    const std::string name = madeName(kSaveAnyFile);
    if (name.empty() && key == kKeyEnter) {
      beep();
      setField("");
      return kGoOn;
    }
    std::uint8_t attributes = 0;
    if (!name.empty() && dos::getAttributes(joined(folder, name), attributes) == dos::kNoError &&
        (attributes & (dos::kAttrDirectory | dos::kAttrVolume))) {
      enterFolder(joined(folder, name));
      setField(pattern);
      return afterFolderChange();
    }
    if (driveFailed()) return kFailed;
    if (name.find_first_of("\\:") != std::string::npos || name.find("..") != std::string::npos) {
      beep();
      setField(pattern);
      return kGoOn;
    }
    if (refusedName()) return refusedShown ? kGoOn : kCancelled;
    const std::string made = madeName(kind);
    if (!name.empty()) setField(made);
    if (key == kKeyEnter) return pressOk();
    moveFocus(key);
    return kGoOn;
  }

  void moveFocus(int key) {
    if (key == kKeyTab) focus = focus == 5 ? 1 : focus + 1;
    if (key == kKeyShiftTab) focus = focus == 1 ? 5 : focus - 1;
  }

  void selectChoice(bool toDocument) {
    if (!hasChoice || document == toDocument) return;
    document = toDocument;
    hideMouse();
    drawChoice();
    std::string text = typed();
    setPathExtension(text, document ? "IKD" : "IKT");
    setField(text);
    showMouse();
  }

  // Enter in the folder list: a drive or a folder.
  Ending enterListedFolder() {
    if (folderBox.current < 1 || folders.empty()) return kGoOn;
    const std::string& entry = folders[static_cast<std::size_t>(folderBox.current - 1)];
    if (entry[0] == '[') {
      enterDrive(entry[3]);
      if (driveFailed()) return kFailed;
    } else {
      enterFolder(joined(folder, entryName(entry)));
    }
    return afterFolderChange();
  }

  Ending runList(bool fileList) {
    ListBox& box = fileList ? fileBox : folderBox;
    int& kept = fileList ? fileThumb : folderThumb;
    const Handle items = fileList ? fileBlock : folderBlock;
    const int count = static_cast<int>(fileList ? files.size() : folders.size());
    setListBoxThumb(kept);
    const int key = runListBox(items, count, &box);
    kept = listBoxThumb();
    if (key == kKeyEsc) return pressCancel();
    if (key == kKeyEnter) return fileList ? pressOk() : enterListedFolder();
    if (key == 0) {
      focus = 0;
      return kGoOn;
    }
    moveFocus(key);
    return kGoOn;
  }

  // OK or Cancel holds the focus, shown inverted, until a key or a press ends the wait.
  Ending waitOnButton(int region) {
    invertRegion(regions, region);
    const int mouse = isMousePresent();
    for (;;) {
      const EventRecord event = nextEvent(mouse);
      if (event.type == kEventButtonDown) {
        invertRegion(regions, region);
        putBackEvent(&event);
        focus = 0;
        return kGoOn;
      }
      if (event.type != kEventKey) continue;
      const int key = event.code;
      if (key == kKeyEnter || key == kKeyEsc) {
        invertRegion(regions, region);
        if (key == kKeyEnter && region == kOkRegion) return pressOk();
        return pressCancel();
      }
      if (key == kKeyTab || key == kKeyShiftTab) {
        invertRegion(regions, region);
        moveFocus(key);
        return kGoOn;
      }
    }
  }

  Ending runChoice() {
    const int mouse = isMousePresent();
    for (;;) {
      const EventRecord event = nextEvent(mouse);
      if (event.type == kEventButtonDown) {
        putBackEvent(&event);
        focus = 0;
        return kGoOn;
      }
      if (event.type != kEventKey || event.code == 0) continue;
      if (event.code == kKeyUp || event.code == kKeyDown) selectChoice(!document);
      if (event.code == kKeyEsc) return pressCancel();
      if (event.code == kKeyEnter) return pressOk();
      if (event.code == kKeyTab || event.code == kKeyShiftTab) {
        moveFocus(event.code);
        return kGoOn;
      }
    }
  }

  // Nothing runs: a press picks the part to go on with.
  Ending waitForEvents() {
    const int mouse = isMousePresent();
    for (;;) {
      const EventRecord event = nextEvent(mouse);
      if (event.type == kEventKey) {
        switch (event.code) {
          case kKeyEsc: return pressCancel();
          case kKeyEnter: focus = 1; return kGoOn;
          case kKeyTab:
          case kKeyShiftTab: moveFocus(event.code); return kGoOn;
          case kKeyUp:
          case kKeyDown:
            if (!openMode && focus == 3) selectChoice(!document);
            continue;
          default: continue;
        }
      }
      if (event.type != kEventButtonDown) continue;
      if (!openMode && !typed().empty()) {
        if (refusedName()) return refusedShown ? kGoOn : kCancelled;
        setField(madeName(kind));
      }
      const std::uint32_t point = packPoint(event.y, event.x);
      const auto onList = [&](const ListBox& box) {
        return hitRegion(box.rowRegions, point) > 0 || hitRegion(box.scrollBarRegions, point) > 0;
      };
      switch (hitRegion(regions, point)) {
        case kFilesRegion:
          if (!openMode || files.empty() || !onList(fileBox)) continue;
          putBackEvent(&event);
          focus = 2;
          return kGoOn;
        case kFoldersRegion:
          if (!onList(folderBox)) continue;
          putBackEvent(&event);
          focus = openMode ? 3 : 2;
          return kGoOn;
        case kNameRegion: focus = 1; return kGoOn;
        case kOkRegion: {
          const Ending ending = pressOk();
          if (ending != kGoOn) return ending;
          continue;
        }
        case kCancelRegion: return pressCancel();
        case kDocumentRegion: selectChoice(true); continue;
        case kTemplateRegion: selectChoice(false); continue;
        default: continue;
      }
    }
  }

  Ending step() {
    switch (focus) {
      case 1: {
        field.caret = 1;
        clearEventQueue();
        const int key = editDialogField(&field);
        if (key == 0) {
          focus = 0;
          return kGoOn;
        }
        if (key == kKeyEsc) return pressCancel();
        return openMode ? openName(key) : saveName(key);
      }
      case 2: return runList(openMode);
      case 3:
        if (openMode) return runList(false);
        if (hasChoice) return runChoice();
        return waitForEvents();
      case 4: return waitOnButton(kOkRegion);
      case 5: return waitOnButton(kCancelRegion);
      default: return waitForEvents();
    }
  }

  // Takes the selector off the screen: its regions freed and the screen under it put back.
  void undraw() {
    for (ListBox* box : {&fileBox, &folderBox}) {
      if (box->rowRegions) freeRegionList(box->rowRegions);
      if (box->scrollBarRegions) freeRegionList(box->scrollBarRegions);
      box->rowRegions = box->scrollBarRegions = kNoHandle;
    }
    if (regions) freeRegionList(regions);
    regions = kNoHandle;
    if (drawn) restoreCellRect(5, 6);
    drawn = false;
  }

  void release() {
    undraw();
    if (fileBlock) globalFree(fileBlock);
    if (folderBlock) globalFree(folderBlock);
    fileBlock = folderBlock = kNoHandle;
  }

  // Saves the screen under the selector and draws it with its lists; false when no memory is left.
  bool draw() {
    regions = createRegionList(7);
    if (regions == kNoHandle || saveCellRect(5, 6, 44, 22) != kSaveDone) return false;
    drawn = true;
    drawDialog();
    showScan();
    return true;
  }

  // An error box shown while the selector waits: the screen keeps one saved area, so the selector goes
  // off the screen for the box and is drawn again as it was. False when it could not be drawn again.
  bool showErrorOver(const std::string& text) {
    waitButtonRelease();  // the release of a click that left the field is not an answer to the box
    undraw();
    beep();
    showErrorBox(text.c_str());
    return draw();
  }

  int run(const char* startIn, const char* name, char* nameOut) {
    setFullScreenClip();
    const int toolMode = getToolMode();
    operationStatus = kStatusNone;
    fileBlock = globalAlloc(0, kFileBlock);
    folderBlock = globalAlloc(0, kFolderBlock);
    if (!fileBlock || !folderBlock) {
      release();
      showMouse();
      programServices().reportInsufficientMemory();
      return kKeyEsc;
    }
    startDrive = dos::currentDrive();
    oneDiskette = (bios::equipmentWord() & 0xC0) == 0;
    startFolder = startIn ? startIn : "";
    if (!startFolder.empty()) {
      if (startFolder.size() >= 2 && startFolder[1] == ':') enterDrive(static_cast<char>(std::toupper(startFolder[0])));
      if (!driveFailed()) dos::setCurrentFolder(startFolder);
    }
    if (!driveFailed() && !readFolderBack()) folder = currentDosFolder().substr(0, 3);
    pattern = openMode ? std::string(name ? name : "*.*") : makeFileName(name ? name : "", document, kind);
    if (pattern.empty()) pattern = openMode ? "*.*" : "";
    field = {};
    field.type = kItemTextField;
    field.row = 8;
    field.column = 19;
    field.width = kFieldCharacters + 2;
    field.first = 1;
    field.last = kFieldCharacters;
    field.caret = 1;
    field.kind = kFieldAnyCharacter;
    field.buffer = fieldBuffer;
    setField(pattern);
    fileBox = {12, 8, kEntryWidth, 6};
    folderBox = {15, folderColumn(), kEntryWidth, 3};

    Ending ending = kGoOn;
    if (!driveFailed()) scanFolder();
    if (driveFailed()) {
      ending = kFailed;
    } else if (!draw()) {
      release();
      programServices().reportInsufficientMemory();
      return kKeyEsc;
    } else {
      focus = openMode && !files.empty() ? 2 : 1;
      setArrowCursor();  // ready for the user, whatever pointer the caller showed while it worked
    }
    while (ending == kGoOn) ending = step();

    release();
    int answer = kKeyEsc;
    if (ending == kFailed || driveFailed()) {
      beep();
      showErrorBox("Disk Drive not ready!");
      programServices().selectStartDrive();
      programServices().restoreStartFolder();
    } else {
      if (ending == kChosen) {
        std::snprintf(nameOut, kSelectorPathSize, "%s", result.c_str());
        answer = kKeyEnter;
      }
      if (ending != kChosen || !openMode) {
        dos::setCurrentDrive(startDrive);
        if (!startFolder.empty()) dos::setCurrentFolder(startFolder);
      }
    }
    operationStatus = kStatusNone;
    setToolMode(toolMode);
    if (toolMode != 0) {
      setToolCursor(toolMode);
    } else {
      setArrowCursor();
    }
    waitButtonRelease();
    return answer;
  }
};

}  // namespace

int selectFileToOpen(const char* folder, const char* mask, const char* title, char* nameOut) {
  Selector selector;
  selector.openMode = true;
  selector.title = title ? title : "";
  return selector.run(folder, mask, nameOut);
}

int selectFileToSave(const char* folder, const char* initialName, const char* title, char* nameOut, int kind) {
  Selector selector;
  selector.openMode = false;
  selector.kind = kind == kSaveDocument ? kSaveDocument : kSaveAnyFile;
  selector.hasChoice = selector.kind == kSaveDocument;
  selector.title = title ? title : "";
  return selector.run(folder, initialName, nameOut);
}

void getSelectorFileSpec(char* out) { std::snprintf(out, 64, "%s", lastPattern.c_str()); }
