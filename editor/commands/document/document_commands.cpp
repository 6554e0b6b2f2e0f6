/*
 * Opens, saves, closes and replaces the one document being edited, and keeps the folder each file
 * dialog starts in. A dialog yields a path; openDocumentFile checks that file first, then drops
 * the old working file, loads the new one and settles grid, view and printer before the page is
 * drawn. After the drop, a failed read or a refused printer ends in resetToNewDocument. Both save
 * routes meet in commitUnderTitle, which uses the title path in the shared document state, so that
 * path must be set beforehand. The kind of file last opened is kept between calls and tells
 * fillTemplateFrames whether to ask for texts.
 */
#include "editor/commands/document/document_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "document/composition/frames.h"
#include "document/file/document_file.h"
#include "document/file/working_copy.h"
#include "document/fonts/font_layer.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/printer/printer_driver.h"
#include "editor/commands/document/new_document.h"
#include "editor/commands/import/file_type.h"
#include "editor/commands/import_command/import_command.h"
#include "editor/objects/page_objects_view.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/menus.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_entry.h"
#include "editor/toolbox/toolbox.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/fileselect/file_selector.h"
#include "foundation/input/cursors.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/services/program_services.h"
#include "foundation/settings/user_settings.h"
#include "foundation/settings/user_settings_record.h"
#include "foundation/tables/block_access.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace {

int gOpenedFileKind = kOpenedDocument;
char gFolderBuffer[kPathSize];

// The printer driver named in IK.INI, loaded; the program ends when it cannot be.
void loadIniDriverOrExit() {
  if (loadIniDriver() != kNoHandle) return;
  showErrorMessage(lytres::kIniDriverMissing, getIniDriverName());
  exitProgram(kExitFatal);
}

// The header stays locked only while `change` runs, so the pointer must not be kept. When it
// cannot be locked, nothing changes and the caller is not told.
void withHeader(void (*change)(std::uint8_t*)) {
  if (const tables::BlockAccess header(getDocHeader()); header) change(header.bytes().data());
}

// Makes `folder` current (its drive first) and gives the current folder back as a full path with its
// drive: the folder alone would be taken relative to whatever folder is current when it is used.
std::string enterFolder(const std::string& folder) {
  // Clearing bit 0x20 makes a lower-case drive letter upper case: 'c' (0x63) becomes 'C' (0x43),
  // and less 'A' that is drive 2. A path without a drive leaves the current drive as it is.
  if (folder.size() >= 2 && folder[1] == ':') dos::setCurrentDrive((folder[0] & ~0x20) - 'A');
  dos::setCurrentFolder(folder);
  return dos::currentFolderPath();
}

std::string headerDriverName() {
  std::string name;
  const tables::BlockAccess header(getDocHeader());
  if (!header) return name;
  const std::uint8_t* bytes = header.bytes().data();
  for (std::size_t i = 0; i < kHdrDriverNameSize && bytes[kHdrDriverName + i] != 0; ++i)
    name += static_cast<char>(bytes[kHdrDriverName + i]);
  return name;
}

int headerWord(std::size_t at) {
  const tables::BlockAccess header(getDocHeader());
  return header ? doc::u16At(header.bytes().data(), at) : 0;
}

bool endsWithIgnoringCase(const char* text, const char* end) {
  const std::size_t n = std::strlen(text), m = std::strlen(end);
  return n >= m && strcasecmp(text + n - m, end) == 0;
}

std::string fileNamePart(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash != nullptr ? slash + 1 : path;
}

// The selected object's 1-based place in the page's list, 0 none.
int selectedIndex() {
  const Handle selected = editorState().selectedObject;
  return selected != kNoHandle ? findPageObject(selected) + 1 : 0;
}

// Writes the document under its title path: the wait cursor, the saving message, the IK.INI printer in
// the header, the commit; the selected object selected again afterwards. 0, or the commit's code.
int commitUnderTitle() {
  // The selection is carried over the commit as a place in the list, not as a handle, and the
  // object found at that place is selected afterwards. After a failed commit nothing is selected.
  const int selected = selectedIndex();
  editorState().selectedObject = kNoHandle;
  setWaitCursor();
  showSavingMessage();
  withHeader(applyIniDriverToHeader);
  const int result = commitDocument();
  setArrowCursor();
  if (result == 0 && selected > 0) editorState().selectedObject = getPageObject(selected - 1);
  return result;
}

}  // namespace

bool fileExists(const char* path) {
  std::uint8_t attributes = 0;
  return path[0] != 0 && dos::getAttributes(path, attributes) == dos::kNoError;
}

int openedFileKind() { return gOpenedFileKind; }

void applyIniDriverToHeader(std::uint8_t* header) {
  // Clearing the whole field keeps the tail of a longer old name from staying behind a shorter
  // one, and copying at most size - 1 bytes leaves a closing 0.
  std::memset(header + kHdrDriverName, 0, kHdrDriverNameSize);
  const char* name = getIniDriverName();
  const std::size_t length = strnlen(name, kHdrDriverNameSize - 1);
  std::memcpy(header + kHdrDriverName, name, length);
  const Handle ini = getUserIni();
  const auto* settings = ini != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(ini)) : nullptr;
  if (settings == nullptr) return;
  doc::putU16(header, kHdrResolutionChoice, settings[kIniResolutionChoice]);
  doc::putU16(header, kHdrPrinterMode, settings[kIniModeIndex]);
  globalUnlock(ini);
}

// The working file comes first because the header filled in below belongs to it; when it cannot be
// made, the error code goes back before the view or the selection is touched. The page itself is
// left to createDocumentPageList.
int newUntitledDocument() {
  if (const int result = openKARDODocument(nullptr, WorkingKind::NewFile); result != 0) return result;
  loadIniDriverOrExit();
  int font = 0, size = 0;
  std::uint16_t style = 0;
  getDefaultFont(font, size, style);
  const Handle header = getDocHeader();
  if (auto* bytes = header != kNoHandle ? static_cast<std::uint8_t*>(globalLock(header)) : nullptr) {
    doc::putU16(bytes, kHdrGridFlags, editorState().workspace.gridFlags);
    doc::putU16(bytes, kHdrPageNumberFont, static_cast<std::uint16_t>(font));
    doc::putU16(bytes, kHdrPageNumberSize, static_cast<std::uint16_t>(size));
    doc::putU16(bytes, kHdrPageNumberFlags, style);
    applyIniDriverToHeader(bytes);
    globalUnlock(header);
  }
  storeGridSettings();
  computePageExtent();
  endTextEditing();
  showDocumentName(kUntitledName);
  editorState().selectedObject = kNoHandle;
  resetScrollOrigin();
  clearPageView();
  return 0;
}

// This is the fallback of other failures and has none of its own: if no new working file can be
// made, the program ends.
void resetToNewDocument() {
  deleteWorkingFile();
  fontClear();
  if (newUntitledDocument() != 0) {
    reportNewDocumentError();
    exitProgram(kExitNoStartDocument);
  }
  createDocumentPageList(-1);
  redrawRulersIfShown();
}

int closeCurrentDocument() {
  // 27 is the cancelled save question: the document stays open, and the caller gets the same 0 as
  // after a close.
  if (askSaveIfModified() == 27) return 0;
  endTextEditing();
  resetToNewDocument();
  return 0;
}

const char* getFileFolder(int kind) {
  std::memset(gFolderBuffer, 0, sizeof gFolderBuffer);
  if (kind < kFolderDocuments || kind > kFolderTemplates) return gFolderBuffer;
  std::string folder = shellState().folders[kind - 1];
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  std::snprintf(gFolderBuffer, sizeof gFolderBuffer, "%s", enterFolder(folder).c_str());
  return gFolderBuffer;
}

void rememberFileFolder(int kind, const char* path) {
  if (kind < kFolderDocuments || kind > kFolderTemplates) return;
  const char* slash = std::strrchr(path, '\\');
  if (slash == nullptr) return;
  const std::size_t length = static_cast<std::size_t>(slash - path);
  char* folder = shellState().folders[kind - 1];
  // A folder that does not fit with its closing 0 is not stored and the one remembered before
  // stays; cut short, it would name another folder.
  if (length >= sizeof shellState().folders[0]) return;
  std::memcpy(folder, path, length);
  folder[length] = 0;
}

int runOpenDocumentDialog(const char* mask) {
  const bool openTemplate = strcasecmp(mask, "*.IKT") == 0;
  const int kind = openTemplate ? kFolderTemplates : kFolderDocuments;
  char path[kSelectorPathSize] = {};
  if (selectFileToOpen(getFileFolder(kind), mask, openTemplate ? "Open a Template" : "Open a Document", path) != 13)
    return 0;
  rememberFileFolder(kind, path);
  const int type = detectFileType(path);
  if (type != kImportDocument && type != kImportTemplate) {
    showErrorMessage(lytres::kNotADocument);
    return 0;
  }
  endTextEditing();
  if (openDocumentFile(path) != 0) return 0;
  // A document shows its own name. A template picked through Open gets back the path that
  // openDocumentFile cleared, and one picked through Open Template is shown as untitled.
  if (type == kImportDocument || !openTemplate) {
    // A template opened with Open keeps its own name, so that it can be saved over.
    if (type == kImportTemplate) {
      std::snprintf(documentState().titlePath, kPathSize, "%s", dos::resolvePath(path).dosPath.c_str());
      gOpenedFileKind = kOpenedTemplate;
    }
    showDocumentName(fileNamePart(documentState().titlePath).c_str());
  } else {
    showDocumentName(kUntitledName);
  }
  fillTemplateFrames();
  return 0;
}

int openDocumentFile(const char* path) {
  gOpenedFileKind = kOpenedDocument;
  // Each refusal here comes before the working file is deleted, so the document open until now
  // stays as it was.
  switch (checkDocFile(path)) {
    case kDocFileValid:
    case kDocFileOldHeader: break;
    case kDocFileTooOld: showErrorMessage(lytres::kDocumentTooOld); return 4;
    case kDocFileReadError:
    case kDocFileNotDocument: showErrorMessage(lytres::kNotADocument); return 4;
    default: showErrorMessage(lytres::kDocumentUnreadable); return 4;
  }
  deleteWorkingFile();
  if (const int result = openKARDODocument(path, WorkingKind::Copy); result != 0) {
    showErrorMessage(result == 5              ? lytres::kNotADocument
                     : result == kOpenDamaged ? lytres::kDocumentDamaged
                                              : lytres::kWorkingCopyFailed);
    // Whatever failed, the editor goes on with a document that works: a fresh untitled one.
    resetToNewDocument();
    return 4;
  }
  const bool isTemplate = endsWithIgnoringCase(path, "IKT");
  if (!isTemplate) fontClear();
  editorState().selectedObject = kNoHandle;
  resetScrollOrigin();
  if (const int result = readKARDOPage(documentState().currentPage - 1, 1); result != 0) {
    showErrorMessage(result == 3 || result == 4 ? lytres::kNoMemoryToRead : lytres::kPageUnreadable);
    resetToNewDocument();
    return 4;
  }
  computePageExtent();
  editorState().workspace.gridFlags = static_cast<std::uint16_t>(headerWord(kHdrGridFlags));
  updateSnapCheck();
  setGridStep(static_cast<std::int16_t>(headerWord(kHdrGridSize)));
  const PageView& view = pageView();
  // 12240 twips are 8.5 inches at 1440 to the inch. When such a page is wider than the view, the
  // view starts 32 units in from the left.
  if (view.pageWidth > view.viewRight - view.viewLeft + 1 && headerWord(kHdrPageWidth) == 12240) {
    pageView().visible.left = 32;
    updateVisibleArea();
  }

  // The printer: a document's own driver (a bare file name only), a template always the user's.
  bool changed = false;
  const std::string driver = headerDriverName();
  bool loaded = false;
  if (isTemplate) {
    loaded = getDriverHandle() != kNoHandle;
    if (loaded) withHeader(applyIniDriverToHeader);
  } else if (!driver.empty()) {
    loaded = loadDriver(driver) != kNoHandle;
  } else {
    loaded = getDriverHandle() != kNoHandle;
  }
  if (!loaded) {
    // Refusing the IK.INI printer gives up the open. Accepting it clears the fonts and marks the
    // frames uncomposed, because line breaks worked out with one printer's fonts need not hold for
    // another's.
    if (showWarningMessage(lytres::kDocumentDriverMissing, driver.c_str()) != 13) {
      resetToNewDocument();
      return 4;
    }
    loadIniDriverOrExit();
    fontClear();
    withHeader(applyIniDriverToHeader);
    markFramesUncomposed();
    changed = true;
  }

  fontReselect();
  clearPageView();
  redrawPageContents();
  redrawRulersIfShown();
  if (isTemplate) {
    gOpenedFileKind = kOpenedTemplate;
    // With no title path, saveCurrentDocument goes to Save As, so a plain Save does not write over
    // the template.
    documentState().titlePath[0] = 0;
  }
  restorePointerTool();
  // Opening is not an edit, so the modified mark is cleared; a changed printer is one, so it is
  // marked after the clearing and not before.
  clearModified();
  if (changed) markModified();
  return 0;
}

int runSaveAsDialog() {
  DocumentState& state = documentState();
  std::string folder;
  std::string name = kUntitledName;
  if (state.titlePath[0] != 0) {
    const char* slash = std::strrchr(state.titlePath, '\\');
    name = slash != nullptr ? slash + 1 : state.titlePath;
    if (slash != nullptr) folder.assign(state.titlePath, static_cast<std::size_t>(slash - state.titlePath));
  }
  if (!folder.empty()) {
    // The path was cut before its last backslash, so a title in a root folder leaves only C:, and
    // the backslash makes it the root again.
    if (folder.size() == 2) folder += '\\';
    folder = enterFolder(folder);
  } else {
    folder = getFileFolder(kFolderDocuments);
  }
  char path[kSelectorPathSize] = {};
  if (selectFileToSave(folder.c_str(), name.c_str(), "Save a Document", path, kSaveDocument) != 13) return 0;
  rememberFileFolder(kFolderDocuments, path);
  if (fileExists(path)) {
    if (showWarningMessage(lytres::kFileExists, fileNamePart(path).c_str()) != 13) return 0;
  }
  char oldTitle[kPathSize];
  // The new path must be in the shared state before the commit. The old one is kept and put back
  // if the save fails, or a later Save would aim at the path that failed.
  std::memcpy(oldTitle, state.titlePath, kPathSize);
  std::snprintf(state.titlePath, kPathSize, "%s", path);
  const int result = commitUnderTitle();
  if (result != 0) {
    reportSaveError(result);
    std::memcpy(state.titlePath, oldTitle, kPathSize);
    return 0;
  }
  showDocumentName(fileNamePart(state.titlePath).c_str());
  showMenuPrompt();
  return 0;
}

int saveCurrentDocument() {
  DocumentState& state = documentState();
  if (state.titlePath[0] == 0) return runSaveAsDialog();
  for (;;) {
    // Cleared before the probe, so that a not-ready status seen after it comes from this probe.
    // Without that status an empty drive would pass for a missing file and lead to Save As.
    operationStatus = kStatusNone;
    const bool exists = fileExists(state.titlePath);
    if (operationStatus != kStatusDriveNotReady) {
      if (!exists) {
        beep();
        return runSaveAsDialog();
      }
      break;
    }
    programServices().restoreStartFolder();
    // 13 tries the same path again, for instance once a disk is in; another answer leaves the
    // document unsaved.
    if (showQuestionBox("Disk Drive Not Ready!", "Error") != 13) return 0;
  }
  const int result = commitUnderTitle();
  if (result != 0) {
    reportSaveError(result);
    return 0;
  }
  showMenuPrompt();
  return 0;
}

void fillTemplateFrames() {
  if (gOpenedFileKind != kOpenedTemplate) return;
  // Each placeholder, selected, asks for its text through Import Text.
  for (int n = countofKARDOObject(); n >= 1; --n) {
    // The count is taken once and the places run down: 3 objects give places 2, 1 and 0, so
    // objects appended during an import are not visited.
    const Handle object = getPageObject(n - 1);
    const auto* record = object != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(object)) : nullptr;
    if (record == nullptr) continue;
    // A placeholder is a rectangle whose flags byte has its top bit, 0x80, set.
    const bool placeholder = record[kObjType] == static_cast<std::uint8_t>(ObjectType::Rectangle) &&
                             (record[kObjFlagsByte] & 0x80) != 0;
    char name[kObjNameSize + 1] = {};
    std::memcpy(name, record + kObjName, kObjNameSize);
    globalUnlock(object);
    if (!placeholder) continue;
    editorState().selectedObject = object;
    const std::string prompt = std::string("Select Text/Word Processing file for: ") + name;
    showStatusLine(prompt.c_str());
    runImportTextDialog();
  }
  showMenuPrompt();
}
