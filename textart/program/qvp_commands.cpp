// The menus of the text-art editor and the File, Edit, Text and Help commands.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/debug/debug.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/fileselect/file_selector.h"
#include "foundation/help/help_viewer.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/resources/format_text.h"
#include "foundation/resources/resource_file.h"
#include "foundation/settings/user_settings.h"
#include "foundation/settings/user_settings_record.h"
#include "foundation/services/program_services.h"
#include "platform/bios/bios.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/host/launcher.h"
#include "textart/attributes/attribute_commands.h"
#include "textart/edit/object_commands.h"
#include "textart/edit/undo.h"
#include "textart/iki/iki_file.h"
#include "textart/iki/resume_record.h"
#include "textart/math/view_geometry.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"
#include "textart/program/qvp_menus.h"
#include "textart/program/qvp_program.h"
#include "textart/resources/qvp_resources.h"
#include "textart/program/region_access.h"
#include "textart/program/screen_frame.h"
#include "textart/render/effect_renderer.h"
#include "textart/render/export_renderer.h"

namespace {

// Shown as the document name, and proposed in the save dialog, while the image has no path.
constexpr const char* kUntitled = "UNTITLED.IKI";
constexpr const char* kImageMask = "*.IKI";
// Kinds count from 1, so kind 3 uses entry 2 of the tables below, which is offset 300 in the
// settings block.
constexpr int kImageFolderKind = 3;
constexpr int kFolderKinds = 4;
constexpr std::uint16_t kIniFolders[kFolderKinds] = {236, 364, 300, 172};

// Owns an object that is in no slot of the image's list, so freeAllObjects does not reach it.
Handle clipboard = kNoHandle;
// Folders chosen during this run, indexed by kind minus 1; an empty entry falls back to the user
// settings.
std::array<std::string, kFolderKinds> rememberedFolders;

std::string iniFolder(int kind) {
  const Handle ini = getUserIni();
  const auto* bytes = static_cast<const char*>(ini ? globalLock(ini) : nullptr);
  if (bytes == nullptr) return {};
  const std::size_t offset = kIniFolders[kind - 1];
  // Copied out before the block is unlocked; the limit of 64 ends the read when the field holds no
  // terminating zero.
  std::string folder(bytes + offset, strnlen(bytes + offset, 64));
  globalUnlock(ini);
  return folder;
}

// The folder of a file kind: the one last used, else IK.INI's, made current; the current folder as DOS
// reports it.
std::string enterTypeFolder(int kind) {
  std::string folder = rememberedFolders[kind - 1];
  if (folder.empty()) folder = iniFolder(kind);
  // Drops a trailing backslash but keeps the one in a root such as "C:\", which is exactly three
  // characters long.
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  if (!folder.empty()) {
    // Drives count from 0 here, so "C:" gives 'C' - 'A' = 2; toupper lets a lower-case letter work
    // too.
    if (folder.size() > 1 && folder[1] == ':') dos::setCurrentDrive(std::toupper(folder[0]) - 'A');
    dos::setCurrentFolder(folder);
  }
  // Asked again after the change, so the result names the folder that is really current, even when
  // the wanted one could not be entered.
  const int drive = dos::currentDrive();
  return std::string(1, static_cast<char>('A' + drive)) + ":\\" + dos::currentFolder(drive);
}

void rememberTypeFolder(int kind, const std::string& path) {
  if (kind < 1 || kind > kFolderKinds) return;
  const std::size_t cut = path.find_last_of('\\');
  // A path without a backslash names no folder, so the remembered one is kept.
  if (cut == std::string::npos) return;
  rememberedFolders[kind - 1] = path.substr(0, cut);
}

bool fileExists(const std::string& path) {
  std::uint8_t attributes = 0;
  // Tests existence by asking for the attributes, which does not open the file; an error of any
  // kind counts as not there.
  return dos::getAttributes(path, attributes) == dos::kNoError;
}

int confirmReplaceFile(const std::string& name) {
  Handle h = kNoHandle;
  const char* format = getResourceString(qvpres::kReplaceQuestion.id, &h);
  // A missing resource string falls back to "%s", so the question then shows just the file name.
  const std::string text = fillFormat(format != nullptr ? format : "%s", qvpres::kReplaceQuestion.format, {name});
  // The text has to be built before this, because format points into the block being released.
  if (h) globalUnlockFree(h);
  bios::beep();
  return showQuestionBox(text.c_str(), "Warning");
}

void clearDocumentView() {
  // The selection is dropped before its object is freed, so that the redraw below does not meet a
  // stale handle.
  selection() = ObjectSelection{};
  freeAllObjects();
  lfResetViewOrigin();
  drawRulers();
  lfRedrawView();
}

// The question before the image goes: true when the command may go on (saved, or not to be saved).
bool imageMayGo() {
  if (!lfIsModified()) return true;
  const int answer = programServices().askSaveChanges();
  if (answer == 27) return false;
  if (answer == 13) lfSaveCommand();
  // After answer 13 the changed flag tells whether the save worked: lfSaveCommand clears it only
  // on success, so a cancelled or failed save stops the command. An answer other than 13 and 27
  // lets the command go on with the changes unsaved.
  return !lfIsModified() || answer != 13;
}

// The image read from `path` into the list (after the objects there); 0, or 1 after its message.
int readImage(const std::string& path) {
  // Set ahead of the read, so the image counts as changed whatever the result. Open clears the
  // flag again after a successful read, while Append leaves it set.
  lfMarkModified();
  const int result = ikiRead(path.c_str(), readObjs);
  if (result == 0) return 0;
  lfShowErrorMessage(result == 2 ? qvpres::kNotAnImage.id : qvpres::kImageNotRead.id);
  return 1;
}

// A save of the image to `path`; false after message 2203 (nothing to save, or the write failed).
bool writeImage(const std::string& path) {
  if (exportImage(path.c_str()) == 0) return true;
  // exportFoundNothing tells apart the two reasons for a failed export, so it is asked only after
  // exportImage has returned non-zero.
  lfShowErrorMessage(exportFoundNothing() ? qvpres::kNothingToSave.id : qvpres::kImageNotSaved.id);
  return false;
}

// Records the saved image's path in the resume record named by the launcher. Without such a record
// there is nothing to do, and a failed patch is only logged because the image itself is already
// written.
void handBack(const std::string& path) {
  const std::string record = getResumeRecordPath();
  if (record.empty()) return;
  if (patchResumeRecord(record.c_str(), path.c_str(), kResumeImageSaved) != 0)
    debugPrintf("saveImage: resume record %s not patched", record.c_str());
}

}  // namespace

// Takes the path that follows the first "@" in the launcher's restart text, up to a blank or tab:
// "X @C:\A.TMP /R" gives "C:\A.TMP". The result is empty when there is no text or no "@".
std::string getResumeRecordPath() {
  const auto* text = reinterpret_cast<const char*>(launcher::launcherCall(launcher::LauncherFunction::GetRestartText));
  if (text == nullptr) return {};
  const char* at = std::strchr(text, '@');
  if (at == nullptr) return {};
  std::string path(at + 1);
  const std::size_t blank = path.find_first_of(" \t");
  if (blank != std::string::npos) path.resize(blank);
  return path;
}

void showImageName() {
  const std::string path = imageState().path;
  // Starts as the untitled name and is replaced only when the image has a path.
  std::string name = kUntitled, folder;
  if (!path.empty()) lfStartupHelper(path, name, folder);
  showDocumentName(name.c_str());
}

// Mode 1 asks for a name even when the image has one; the other modes write straight to a known
// path. An untitled image brings up the dialog in each mode. Returns 0 when the image was written,
// and -1 when the user backed out or the write failed. The changed flag is left to the callers.
int saveImage(int mode) {
  std::string path = imageState().path;
  std::string name = kUntitled, folder;
  if (!path.empty()) {
    lfStartupHelper(path, name, folder);
    if (mode != 1) {
      if (!writeImage(path)) return -1;
      handBack(path);
      showImageName();
      return 0;
    }
    // The dialog should open where the image lives, so its folder is made current and then read
    // back in full with its drive letter.
    dos::setCurrentFolder(folder);
    const int drive = dos::currentDrive();
    folder = std::string(1, static_cast<char>('A' + drive)) + ":\\" + dos::currentFolder(drive);
  } else {
    folder = enterTypeFolder(kImageFolderKind);
  }
  char chosen[kSelectorPathSize] = {};
  // A result other than 13 means no file was chosen, and nothing has been changed in the image
  // state so far.
  if (selectFileToSave(folder.c_str(), name.c_str(), "Save Letterforge Image", chosen, kSaveAnyFile) != 13) return -1;
  rememberTypeFolder(kImageFolderKind, chosen);
  // The extension is settled before the existence test, so the question concerns the file that
  // will really be written: "LOGO" is tested as "LOGO.IKI".
  path = setIkiExtension(chosen);
  if (fileExists(path)) {
    std::string chosenName, chosenFolder;
    lfStartupHelper(path, chosenName, chosenFolder);
    if (confirmReplaceFile(chosenName) == 27) return -1;
  }
  if (!writeImage(path)) return -1;
  // The image takes its new path only after the write succeeded, so a failed save under another
  // name keeps the old one.
  std::snprintf(imageState().path, kImagePathSize, "%s", path.c_str());
  // A newly chosen name reaches the resume record only in mode 2, the one lfExitCommand uses.
  if (mode == 2) handBack(path);
  showImageName();
  return 0;
}

int lfNewCommand() {
  if (!imageMayGo()) return 0;
  clearDocumentView();
  // Comes after the old objects are gone, so the empty image starts as unchanged and the next
  // command does not ask about saving.
  lfClearModified();
  imageState().path[0] = 0;
  showImageName();
  return 0;
}

int lfOpenCommand() {
  if (!imageMayGo()) return 0;
  char chosen[kSelectorPathSize] = {};
  const std::string folder = enterTypeFolder(kImageFolderKind);
  // Chosen before anything is cleared, so backing out of the dialog leaves the present image as it
  // was.
  if (selectFileToOpen(folder.c_str(), kImageMask, "Open a Letterforge Image", chosen) != 13) return 0;
  // readImage adds to the objects already in the list, so the old ones have to be removed first.
  clearDocumentView();
  imageState().path[0] = 0;
  rememberTypeFolder(kImageFolderKind, chosen);
  if (readImage(chosen) != 0) {
    lfRedrawView();
    return 1;
  }
  std::snprintf(imageState().path, kImagePathSize, "%s", chosen);
  lfResetViewOrigin();
  drawRulers();
  lfRedrawView();
  showImageName();
  // Undoes the mark readImage set; an image just loaded matches its file.
  lfClearModified();
  return 0;
}

// Reads another image's objects in behind the present ones, which puts them in front in drawing
// order. The image keeps its own path and stays marked as changed.
int appendImageCommand() {
  char chosen[kSelectorPathSize] = {};
  const std::string folder = enterTypeFolder(kImageFolderKind);
  if (selectFileToOpen(folder.c_str(), kImageMask, "Append a Letterforge Image", chosen) != 13) return 0;
  rememberTypeFolder(kImageFolderKind, chosen);
  const int result = readImage(chosen);
  lfRedrawView();
  return result;
}

int lfSaveCommand() {
  // An unchanged image is not written, and after a cancelled or failed save the flag stays set,
  // which imageMayGo and lfCloseCommand rely on.
  if (lfIsModified() && saveImage(0) == 0) lfClearModified();
  return 0;
}

int lfSaveAsCommand() {
  saveImage(1);
  return 0;
}

int lfCloseCommand() {
  if (lfIsModified()) {
    const int answer = programServices().askSaveChanges();
    if (answer == 27) return 0;
    if (answer == 13) {
      lfSaveCommand();
      // Still changed after the save command means the save did not happen, so the image stays
      // open.
      if (lfIsModified()) return 0;
    }
  }
  // The question has been answered by now; clearing the flag keeps imageMayGo inside lfNewCommand
  // from asking a second time.
  lfClearModified();
  return lfNewCommand();
}

// Returns -1 when the program may end and 0 when it has to stay, either because the user backed
// out or because the save did not succeed.
int lfExitCommand() {
  if (!lfIsModified()) return -1;
  const int answer = programServices().askSaveChanges();
  if (answer == 27) return 0;
  if (answer == 13) {
    // Mode 2 also passes a newly chosen file name on to the resume record.
    if (saveImage(2) != 0) return 0;
    lfClearModified();
  }
  return -1;
}

int lfCopyCommand() {
  if (selection().handle == kNoHandle) {
    lfShowErrorMessage(qvpres::kNoSelection.id);
    return 0;
  }
  // The clipboard is the owner of its object, so the previous one is released before its handle is
  // overwritten.
  if (clipboard != kNoHandle) freeEffectObject(clipboard);
  // A full duplicate with its own characters, so later changes to the selected object do not reach
  // the clipboard.
  clipboard = duplicateEffectObject(selection().handle);
  return 0;
}

int lfCutCommand() {
  if (selection().handle == kNoHandle) {
    lfShowErrorMessage(qvpres::kNoSelection.id);
    return 0;
  }
  // The copy comes first because it reads the selected object, which the next step deletes.
  lfCopyCommand();
  lfDeleteSelectedObject();
  return 0;
}

int lfPasteCommand() {
  if (clipboard == kNoHandle) {
    lfShowErrorMessage(qvpres::kClipboardEmpty.id);
    return 0;
  }
  // A copy of the clipboard's object, shifted and selected as Duplicate places one: its shape options
  // are the copied object's own.
  lfDuplicateSelection(clipboard);
  return 0;
}

namespace {

// The selection's area redrawn after a change of the stacking order.
void lfRefreshSelection() {
  hideSelectionMarks();
  redrawSelectionArea();
  showSelectionMarks();
  // moveEffectObject does not set the changed flag itself, so a new stacking order is recorded
  // here.
  lfMarkModified();
  clipToView();
}

constexpr int kFrontSlot = kMaxEffectObjects;  // the last used slot, whichever it is

// Moves the selected object to `target` (an index, or kFrontSlot); `always` refreshes even when the object
// stays where it is.
int restackSelection(int target, bool always) {
  // A reference to the shared selection, so the index stored below is what later commands see.
  ObjectSelection& selected = selection();
  if (selected.handle == kNoHandle) {
    lfShowErrorMessage(qvpres::kNoSelection.id);
    return 0;
  }
  const int count = countEffectObjects();
  // The front is the last used slot: with 5 objects kFrontSlot becomes index 4.
  const int to = target == kFrontSlot ? count - 1 : target;
  // Stops Shuffle Up on the front object, where the target equals count, and Shuffle Down on the
  // back one, where it is -1.
  if (to < 0 || to >= count) return 0;
  if (to == selected.index && !always) return 0;
  const int moved = moveEffectObject(selected.index, to);
  if (moved < 0) return 0;
  // The handle stays the same but its slot has changed; a stale index would make the next move
  // shift another object.
  selected.index = static_cast<std::int16_t>(moved);
  lfRefreshSelection();
  return 0;
}

}  // namespace

// The two ends pass true, so the area is redrawn and the image marked changed even if the object
// is already there; the shuffles pass false.
int bringToFront() { return restackSelection(kFrontSlot, true); }
int sendToBack() { return restackSelection(0, true); }
// A higher index is drawn later, so one slot up brings the object one step closer to the front.
// With nothing selected the index does not matter, because restackSelection tests the handle
// first.
int shuffleUp() { return restackSelection(selection().index + 1, false); }
int shuffleDown() { return restackSelection(selection().index - 1, false); }

int lfUsingHelpCommand() {
  showHelp(0);
  return 0;
}

int lfHelpIndexCommand() {
  showHelp(kHelpTopicList);
  return 0;
}

int lfGettingStartedCommand() {
  showHelp(1);
  return 0;
}

// ---- Menu tables ------------------------------------------------------------------------------------

namespace {

// The row of each item within the menu; a skipped number, here 2, leaves room for a separator.
// Rows, texts, help lines and handlers are parallel arrays, so an item has to be added at the same
// position in each of them.
constexpr std::uint16_t kFileRows[] = {0, 1, 3, 4, 5, 6, 7};
constexpr const char* kFileTexts[] = {"New", "Open...", "Append...", "Save      F10", "Save As...", "Close", "Exit"};
constexpr const char* kFileHelp[] = {
    "Creates new Letterforge Image", "Loads in a new Letterforge Image.", "Loads in another Letterforge Image.",
    "Saves the current Letterforge Image.", "Saves the Letterforge Image under a new name.",
    "Closes Letterforge Image and creates a new image.", "Exits Letterforge and returns to Inkstead."};
constexpr MenuHandler kFileHandlers[] = {lfNewCommand,    lfOpenCommand,  appendImageCommand, lfSaveCommand,
                                         lfSaveAsCommand, lfCloseCommand, lfExitCommand};

constexpr std::uint16_t kEditRows[] = {0, 1, 2, 4, 5};
constexpr const char* kEditTexts[] = {"Undo Move", "Cut", "Copy", "Paste", "Duplicate"};
constexpr const char* kEditHelp[] = {"Reverse the last drawing action.", "Moves selection to the clipboard.",
                                     "Copies selection to the clipboard.",
                                     "Copies the contents of the clipboard to selection.", "Duplicate the selection."};
// Must keep the order of kEditTexts, since an item finds its handler by position alone.
constexpr MenuHandler kEditHandlers[] = {lfUndoCommand, lfCutCommand, lfCopyCommand, lfPasteCommand, lfDuplicateCommand};

// Choose Font, then Justify, then the two spacings, each group under a separator.
constexpr std::uint16_t kTextRows[] = {0, 2, 4, 5};
constexpr const char* kTextTexts[] = {"Choose Font...", "Justify Text...", "Kerning...", "Character Spacing..."};
constexpr const char* kTextHelp[] = {"Select font style, size, and attributes.", "Justify text within object.",
                                     "Control kerning of characters in object.", "Control spacing between characters."};
constexpr MenuHandler kTextHandlers[] = {lfChooseFontCommand, lfJustifyCommand, lfKerningCommand,
                                         lfCharSpacingCommand};

constexpr std::uint16_t kObjectRows[] = {0, 1, 3, 4, 5, 6};
constexpr const char* kObjectTexts[] = {"Bring to Front   CTRL+F", "Send to Back     CTRL+E", "Shuffle Up",
                                        "Shuffle Down",            "Rotate Object...",        "Scale Object...  F9"};
constexpr const char* kObjectHelp[] = {"Bring selection to the front.", "Send selection to the back.",
                                       "Shuffle object up a level.",    "Shuffle object down a level.",
                                       "Rotate the object.",            "Reduces or enlarges an object."};
constexpr MenuHandler kObjectHandlers[] = {bringToFront, sendToBack, shuffleUp, shuffleDown, lfRotateObjectCommand,
                                           lfScaleObjectCommand};

constexpr std::uint16_t kHelpRows[] = {0, 1, 2};
constexpr const char* kHelpTexts[] = {"Using Help...", "Help Index...     F1", "Getting Started..."};
constexpr const char* kHelpHelp[] = {"How to use Help.", "An index of Help subjects Available.",
                                     "Getting Started with Letterforge."};
constexpr MenuHandler kHelpHandlers[] = {lfUsingHelpCommand, lfHelpIndexCommand, lfGettingStartedCommand};

// Sized for the File menu, the longest with seven items; the shorter menus leave the rest unused.
std::array<std::uint8_t, 7> fileFlags{}, editFlags{}, textFlags{}, objectFlags{}, helpFlags{};
// These live at file scope because the menu bar keeps pointers to them after initMenuBar has
// returned.
std::array<MenuRecord, 5> menus;
std::array<MenuRecord*, 5> menuPointers;

}  // namespace

// Titles, title letters and Alt codes share one order, which is also the order of the records in
// menus.
const char* const kMenuTitles[kMenuCount] = {"File", "Edit", "Text", "Objects", "Help"};
const char* const kMenuTitleLetters = "FETOH";
const std::uint16_t kMenuAltCodes[kMenuCount] = {0x2100, 0x1200, 0x1400, 0x1800, 0x2300};

MenuBar& editorMenuBar() {
  static MenuBar bar;
  return bar;
}

// Fills the five records, links them to the bar and draws it. In each call the second number is
// the height in rows with separators and the third the count of items: File ends at row 7, hence 8
// rows for 7 items. The letter string holds one letter per item in the same order, such as "v" for
// Save As and "x" for Exit.
void initMenuBar() {
  setMenuRecord(&menus[0], 17, 8, 7, kFileRows, "NOASvCx", kFileTexts, kFileHelp, kFileHandlers, fileFlags.data());
  setMenuRecord(&menus[1], 13, 6, 5, kEditRows, "UCoPD", kEditTexts, kEditHelp, kEditHandlers, editFlags.data());
  setMenuRecord(&menus[2], 23, 6, 4, kTextRows, "FJKC", kTextTexts, kTextHelp, kTextHandlers, textFlags.data());
  setMenuRecord(&menus[3], 27, 7, 6, kObjectRows, "FBUDRS", kObjectTexts, kObjectHelp, kObjectHandlers,
                objectFlags.data());
  setMenuRecord(&menus[4], 24, 3, 3, kHelpRows, "UHG", kHelpTexts, kHelpHelp, kHelpHandlers, helpFlags.data());
  for (std::size_t i = 0; i < menus.size(); ++i) menuPointers[i] = &menus[i];
  MenuBar& bar = editorMenuBar();
  bar.menuCount = kMenuCount;
  // Made only once, so a repeated call reuses the region list instead of allocating another.
  if (bar.titleRegions == kNoHandle) bar.titleRegions = makeRegionList(kMenuCount);
  bar.menus = menuPointers.data();
  drawEditorMenuBar();
}

void drawEditorMenuBar() {
  const MenuBar& bar = editorMenuBar();
  drawMenuBar(kMenuTitles, bar.titleRegions, kMenuCount, kMenuTitleLetters);
  // The document name is shown again after the bar has been drawn, so a redraw of the bar also
  // brings it back.
  showImageName();
}

// Gives one line per item, such as "Help: Using Help... | How to use Help.", read from the records
// that initMenuBar filled.
std::string menuDump() {
  std::string text;
  for (int m = 0; m < kMenuCount; ++m) {
    const MenuRecord& menu = menus[static_cast<std::size_t>(m)];
    for (int i = 0; i < menu.itemCount; ++i)
      text += std::string(kMenuTitles[m]) + ": " + menu.texts[i] + " | " + menu.helpTexts[i] + "\n";
  }
  return text;
}

// Forgets the handle without freeing the object, so it fits only where that memory is released in
// another way; lfClearClipboard frees it.
void resetClipboard() { clipboard = kNoHandle; }

void lfClearClipboard() {
  if (clipboard != kNoHandle) freeEffectObject(clipboard);
  // Cleared after the free, so that a later Copy does not release the same object again and Paste
  // reports an empty clipboard.
  clipboard = kNoHandle;
}
