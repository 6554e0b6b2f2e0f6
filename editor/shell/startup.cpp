// The start-up sequence of IK.LYT, the command line and the start document, and every exit.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/composition/kerning.h"
#include "document/file/document_file.h"
#include "document/fonts/font_layer.h"
#include "document/fonts/scalable_fonts.h"
#include "document/model/document.h"
#include "document/printer/printer_driver.h"
#include "editor/clipboard/clipboard.h"
#include "editor/commands/document/document_commands.h"
#include "editor/commands/document/new_document.h"
#include "editor/shell/editor_shell.h"
#include "editor/resources/lyt_resources.h"
#include "editor/resume/resume.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/state/editor_state.h"
#include "editor/toolbox/toolbox.h"
#include "foundation/critical/critical_error.h"
#include "foundation/debug/debug.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/paths/program_paths.h"
#include "foundation/resources/resource_file.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/services/program_services.h"
#include "foundation/settings/user_settings.h"
#include "foundation/settings/user_settings_record.h"
#include "foundation/video/driver_presence.h"
#include "foundation/video/video_binding.h"
#include "platform/bios/bios.h"
#include "platform/dos/files.h"
#include "platform/dos/find.h"
#include "platform/dos/paths.h"
#include "platform/host/launcher.h"
#include "platform/host/machine.h"

namespace {

ShellState gShell;
Handle gKerningTable = kNoHandle;
// Set once checkVideoDriver has the screen; exitProgram ends video only when it is set, so an exit
// before that leaves the display alone.
bool gGraphicsStarted = false;
// True only between hook and unhook, so a second unhookCtrlBreak does nothing and cannot put a
// stale handler back.
bool gCtrlBreakHooked = false;
void (*gSavedInterrupt)(int) = SIG_DFL;

constexpr std::uint32_t kMinimumFreeKB = 90;
// With 90 to 141 KB free the program starts, but warns when it begins with an untitled document;
// below 90 it does not start.
constexpr std::uint32_t kLowMemoryKB = 142;

// Bounded copy with a terminating zero; false when `text` does not fit.
bool copyBounded(char* out, std::size_t size, std::string_view text) {
  // Equality fails too, because the zero needs a byte: a 13-byte buffer holds at most 12
  // characters. A text that is too long leaves "" rather than a cut name, which could be that of
  // another file.
  if (text.size() >= size) {
    out[0] = 0;
    return false;
  }
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  return true;
}

// The console report before graphics: the text, one key, the pools released, exit 4.
[[noreturn]] void consoleExit(const char* text) {
  bios::beep();
  std::printf("%s\n\r", text);
  std::fflush(stdout);
  // A key is awaited only when a host machine is attached; without one the exit follows the text
  // at once.
  if (host::machine() != nullptr) bios::waitKey();
  globalShutdown();
  std::exit(kExitFatal);
}

// Takes the place of SIGINT's default action, which would end the process without the clean-up in
// exitProgram.
void ctrlBreakHandler(int) { bios::beep(); }

void hookCtrlBreak() {
  gSavedInterrupt = std::signal(SIGINT, ctrlBreakHandler);
  gCtrlBreakHooked = true;
}

void unhookCtrlBreak() {
  if (!gCtrlBreakHooked) return;
  std::signal(SIGINT, gSavedInterrupt);
  gCtrlBreakHooked = false;
}

void selectStartDrive() {
  const char* folder = programFolder();
  // Masking with ~0x20 turns a lower-case letter into its capital: 'c' (0x63) becomes 'C' (0x43),
  // and less 'A' that is drive 2. A folder without a drive letter leaves the current drive as it
  // is.
  if (folder[0] != 0 && folder[1] == ':') dos::setCurrentDrive((folder[0] & ~0x20) - 'A');
}

void restoreStartFolder() {
  selectStartDrive();
  std::string folder = programFolder();
  // "C:\IK\" loses its last backslash, but "C:\" keeps it: in DOS a bare "C:" means the drive's
  // current folder, not its root.
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  dos::setCurrentFolder(folder);
}

const char* shellProgramFolder() { return programFolder(); }

void ignoreAllocFailure(std::uint32_t) {}

void resourceFailure(const char* message) {
  showErrorText(message);
  exitProgram(kExitFatal);
}

// The video driver must be resident; then graphics mode and the cell metrics.
void checkVideoDriver() {
  requireVideoDriver();
  const VideoState* state = videoGetState();
  // Graphics can still be on from before, as exitForHandoff leaves without ending video. The
  // editor then attaches to the running screen instead of starting it again.
  if (state != nullptr && state->graphicsOn != 0) {
    videoAttach();
    videoSetLineStyle(kLineStyleSolid);
  } else {
    videoInit();
    videoBegin();
  }
  gGraphicsStarted = true;
  if (state != nullptr && state->displayMode == 8 && isMousePresent() != 0) mouseDriverReset(8);
  setupCellScreen();
}

// A new, locked copy of IK.INI's folder `offset` made a full path, or "" (an over-long folder is none).
void loadFolderSettings() {
  constexpr std::uint16_t kFolderSetting[4] = {kIniDocumentFolder, kIniTextFolder, kIniPictureFolder,
                                               kIniTemplateFolder};
  // The same index runs through the settings and gShell.folders, so the document folder must stay
  // first: openCommandLineDocument takes folders[0] for it.
  for (int kind = 0; kind < 4; ++kind) {
    char resolved[kPathSize] = {};
    const std::string folder = userIniText(kFolderSetting[kind], 64);
    resolveDirPath(resolved, folder.c_str());
    copyBounded(gShell.folders[kind], sizeof gShell.folders[kind], resolved);
  }
  copyBounded(gShell.pictureMask, sizeof gShell.pictureMask, userIniText(kIniPictureMask, 13));
  copyBounded(gShell.textMask, sizeof gShell.textMask, userIniText(kIniTextMask, 13));
}

// The bare name of the newest "*.IK?" file of the document folder, or "" (a folder is never one).
void findNewestDocument() {
  gShell.newestDocumentName[0] = 0;
  char folder[kPathSize] = {};
  resolveDirPath(folder, userIniText(kIniDocumentFolder, 64).c_str());
  std::string pattern = folder;
  // Without a document folder there is no search, and the empty name tells lytMain to keep
  // whatever start document it has.
  if (pattern.empty()) return;
  if (pattern.back() != '\\') pattern += '\\';
  pattern += "*.IK?";
  dos::FindData found;
  std::uint16_t bestDate = 0, bestTime = 0;
  std::string best;
  for (dos::DosError e = dos::findFirst(pattern, 0, found); e == dos::kNoError; e = dos::findNext(found)) {
    if ((found.entry.attribute & dos::kAttrDirectory) != 0) continue;
    const dos::DosDateTime stamp = found.entry.stamp;
    // DOS packs the larger units into the higher bits, so the words compare in order of time: on
    // one date 12:30 (0x63C0) beats 10:00 (0x5000). On an exact tie the later entry found wins.
    // The test for bestDate keeps a file with a zero date from being chosen, so that bestDate 0
    // still means "none" after the loop.
    if (stamp.date > bestDate || (stamp.date == bestDate && stamp.time >= bestTime && bestDate != 0)) {
      bestDate = stamp.date;
      bestTime = stamp.time;
      best = found.entry.name;
    }
  }
  if (bestDate == 0) return;
  copyBounded(gShell.newestDocumentName, sizeof gShell.newestDocumentName, best);
}

// The current folder of `drive` with its drive: "D:\WORK", or "D:\" for the root.
std::string folderWithDrive(int drive) {
  return std::string(1, static_cast<char>('A' + drive)) + ":\\" + dos::currentFolder(drive);
}

// The start document made a complete path that opens; otherwise message 200 and no start document.
void openCommandLineDocument() {
  // A resume brings its own document, so nothing is looked up here for it.
  if (gShell.resumeFlag || gShell.startDocument[0] == 0) return;
  std::string path = gShell.startDocument;
  if (path.size() < 2 || path[1] != ':') {
    // A bare name is looked for in the document folder of IK.INI; with none set there, in the current folder.
    if (!userIniText(kIniDocumentFolder, 64).empty()) {
      std::string folder = gShell.folders[0];
      if (!folder.empty() && folder.back() != '\\') folder += '\\';
      path = folder + path;
    }
  } else if (path.size() == 2 || path[2] != '\\') {
    // A drive without a root backslash is relative to that drive's current folder: "D:NEWS.IKD"
    // becomes "D:\WORK\NEWS.IKD" when that folder is WORK. At the root, "D:\" has 3 characters and
    // already ends in its backslash, so none is added.
    std::string folder = folderWithDrive((path[0] & ~0x20) - 'A');
    if (folder.size() > 3) folder += '\\';
    path = folder + path.substr(2);
  }
  int file = -1;
  bool opened = path.size() < kPathSize && dos::openFile(path, dos::OpenMode::Read, file) == dos::kNoError;
  // The name is tried as given first, so a file "NEWS" is preferred to "NEWS.IKD". A path that has
  // a dot gets no second try.
  if (!opened && path.find('.') == std::string::npos) {
    path += ".IKD";
    opened = path.size() < kPathSize && dos::openFile(path, dos::OpenMode::Read, file) == dos::kNoError;
  }
  if (!opened) {
    showErrorMessage(lytres::kStartDocumentUnreadable);
    gShell.startDocument[0] = 0;
    return;
  }
  // The open was only a test; lytMain loads the document later from the path kept in
  // gShell.startDocument.
  dos::closeFile(file);
  // Still without a drive when IK.INI names no document folder. The open above then used the
  // current folder, so the same folder is written into the path.
  if (path.size() < 2 || path[1] != ':') {
    std::string folder = folderWithDrive(dos::currentDrive());
    if (folder.back() != '\\') folder += '\\';
    path = folder + path;
  }
  // On failure copyBounded has already emptied startDocument, so lytMain goes on with the untitled
  // document, just as after an unreadable file.
  if (!copyBounded(gShell.startDocument, sizeof gShell.startDocument, path)) {
    showErrorMessage(lytres::kStartDocumentUnreadable);
    return;
  }
  showDocumentTitle(path.c_str());
}

void enterLauncherFolder() {
  if (!launcher::launcherPresent()) return;
  const auto* record =
      reinterpret_cast<const std::uint8_t*>(launcher::launcherCall(launcher::LauncherFunction::GetLauncherRecord));
  if (record == nullptr) return;
  // The folder fills up to 64 bytes and may lack a terminating zero; the limit keeps the copy from
  // running into the drive word behind it.
  const std::string folder(reinterpret_cast<const char*>(record), strnlen(reinterpret_cast<const char*>(record), 64));
  // The drive is a little-endian word counted from 0: bytes 3 and 0 give drive 3, and the path
  // begins "D:\". A number outside the drive range leaves drive and folder unchanged.
  const int drive = record[64] | record[65] << 8;
  if (drive < 0 || drive >= dos::kDriveCount) return;
  std::string path = "C:\\" + folder;
  path[0] = static_cast<char>('A' + drive);
  dos::setCurrentDrive(drive);
  dos::setCurrentFolder(path);
}

void showStartupMessage(const ResourceUse& message) {
  Handle list = kNoHandle;
  DialogItemList items = getDialogResource(message.id, &list);
  // A message that cannot be loaded or opened is dropped without stopping the caller;
  // checkMemoryPools, for one, still exits after it.
  if (items == nullptr) return;
  const int row = textRows() > 25 ? 9 : 6;
  beep();
  if (openDialog(row, 10, 55, 6, items) == 0) {
    runDialog(items, 5);
    closeDialog();
  }
  globalUnlockFree(list);
}

void checkMemoryPools() {
  if (globalAvailKB(kMemExp | kMemExt | kMemVir) != 0) return;
  showStartupMessage(lytres::kNoExtraMemory);
  exitProgram(kExitFatal);
}

// A load of a start-up file that failed: a missing file is not located, one that is there but cannot be
// used is damaged, no memory is fatal.
void checkLoad(int result, const char* name) {
  if (result == 0) return;
  // Results 3 and 4 are the memory failures. They must leave before the file is examined, or a
  // sound file would be reported as damaged.
  if (result == 3 || result == 4) fatalOutOfMemory();
  char path[kPathSize];
  makeProgramFilePath(path, name);
  int handle = -1;
  // Opening the file again is what separates missing from damaged. fatalFileNotFound does not
  // return, so the handle below is a valid one.
  if (dos::openFile(path, dos::OpenMode::Read, handle) != dos::kNoError) fatalFileNotFound(name);
  dos::closeFile(handle);
  showErrorMessageId(lytres::kProgramFileDamaged.id, name);
  exitProgram(kExitFatal);
}

// Hands the shared code its ways back into this program: exits, reports, the save question and the
// start folder. The screen slots are filled in before the record is installed, so it is never in
// use half complete.
void installServices() {
  ProgramServices services;
  services.exitProgram = exitProgram;
  services.fatalOutOfMemory = fatalOutOfMemory;
  services.reportInsufficientMemory = reportInsufficientMemory;
  services.showErrorMessage = [](int id, const char* argument) { showErrorMessageId(id, argument); };
  services.askSaveChanges = askSaveChanges;
  services.unhookCtrlBreak = unhookCtrlBreak;
  services.selectStartDrive = selectStartDrive;
  services.restoreStartFolder = restoreStartFolder;
  services.programFolder = shellProgramFolder;
  installScreenServices(services);
  setProgramServices(services);
}

}  // namespace

ShellState& shellState() { return gShell; }

void parseCommandLine(int argc, const char* const* argv) {
  gShell.startDocument[0] = 0;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (argument == nullptr || argument[0] == 0) continue;
    if (argument[0] == '@') {
      copyBounded(gShell.resumePath, sizeof gShell.resumePath, argument + 1);
      gShell.resumeFlag = true;
      continue;
    }
    if (std::strcmp(argument, "+") == 0) {
      gShell.newestRequested = true;
      continue;
    }
    // Memory switches start with "/" or "-"; a host path ("/home/.../NEWS.IKD") has a second "/".
    const bool hostPath = std::strchr(argument, '/') != nullptr && std::strchr(argument + 1, '/') != nullptr;
    if ((argument[0] == '/' || argument[0] == '-') && !hostPath) continue;
    // A host path is taken to its drive, or its folder mapped to a drive of its own, through the routine
    // every program's command line uses; a name that does not fit DOS stays as it is and fails to open
    // (message 200), never cut into another file's name.
    std::string path = argument;
    if (hostPath) {
      const dos::ArgumentPath host = dos::fileArgument(argument);
      if (host.problem.empty()) path = host.dosPath;
      else debugPrintf("parseCommandLine: %s", host.problem.c_str());
    }
    // toupper is defined only for unsigned char values and EOF, so a character above 127 must not
    // reach it as a negative number.
    for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!copyBounded(gShell.startDocument, sizeof gShell.startDocument, path))
      debugPrintf("parseCommandLine: the name %s is too long", argument);
    gShell.newestRequested = false;
  }
  // A document named beside a resume is not read as the resume record.
  if (gShell.resumeFlag && gShell.startDocument[0] != 0) {
    debugPrintf("parseCommandLine: %s ignored beside the resume", gShell.startDocument);
    gShell.startDocument[0] = 0;
  }
}

// The normal and fatal way out. Reports must be shown before the call, because the screen is taken
// down here. It does not return, and callers rely on that.
void exitProgram(int code) {
  deleteWorkingFile();
  if (gGraphicsStarted) {
    videoEnd();
    videoTerminate();
  }
  unhookCtrlBreak();
  restoreStartFolder();
  globalShutdown();
  std::fflush(nullptr);
  std::exit(code);
}

// Unlike exitProgram, this leaves the working file in place and graphics on, so that
// checkVideoDriver can attach at a later start.
void exitForHandoff() {
  unhookCtrlBreak();
  restoreStartFolder();
  globalShutdown();
  std::fflush(nullptr);
  std::exit(kExitHandoff);
}

void fatalFileNotFound(const char* name) {
  std::string text = "File '";
  text += name;
  text += "' not located!";
  showErrorText(text.c_str());
  exitProgram(kExitFatal);
}

// Code 7 is the full swap disk, and codes up to 3 are shown with their number, as in "Critical
// Hardware Failure 2". The rest, 4 to 6 and above 7, go to fatalOutOfMemory, which exits by
// itself.
void mmFatal(int code) {
  debugPrintf("mmFatal(%d)", code);
  if (code == 7) {
    showErrorMessage(lytres::kSwapDiskFull);
  } else if (code <= 3) {
    char text[40];
    std::snprintf(text, sizeof text, "Critical Hardware Failure %d", code);
    showErrorText(text);
  } else {
    fatalOutOfMemory();
  }
  exitProgram(kExitFatal);
}

void fatalOutOfMemory() {
  operationStatus = kStatusOutOfMemory;
  globalSetFailureHandler(ignoreAllocFailure);
  // Frees memory for the error box that follows; nothing is reloaded, as the program ends here.
  releaseToolboxMemory();
  showErrorText("Out of Memory!");
  exitProgram(kExitFatal);
}

// Undo's removed object, the printer driver and the icons are given up so that the report can be shown;
// the icons and the user's driver come back afterwards.
void reportInsufficientMemory() {
  beep();
  clearUndo();
  freeDriver();
  releaseIcons();
  showErrorBox("Insufficient memory available.");
  reloadIcons();
  loadIniDriver();
}

// Answer 13 saves; any other answer goes back to the caller unchanged. 27 also comes back when the
// question cannot be shown, so a caller never takes silence for consent to lose changes.
int askSaveChanges() {
  Handle list = kNoHandle;
  DialogItemList items = getDialogResource(lytres::kSaveChanges.id, &list);
  if (items == nullptr) return 27;
  beep();
  int answer = 27;
  if (openDialog(10, 5, 60, 5, items) == 0) {
    answer = runDialog(items, 3);
    closeDialog();
  }
  globalUnlockFree(list);
  if (answer != 13) return answer;
  saveCurrentDocument();
  // The modified mark tells whether the save succeeded: still set, the answer turns from 13 into
  // 27.
  return isModified() ? 27 : 13;
}

int askSaveIfModified() { return isModified() ? askSaveChanges() : 78; }

// Runs the start in a fixed order: memory, handlers and services first, since later steps report
// through them; then video, settings and resources, which the screen frame and toolbox need; last
// the document and the main loop. Failures before video go to consoleExit, later ones to
// exitProgram with a message on the screen.
int lytMain(int argc, const char* const* argv) {
  debugInit();
  installCriticalErrorHandler();
  dos::initDrives();
  globalParseSwitches(argc, argv);
  globalInit();
  globalSetFailureHandler(ignoreAllocFailure);
  globalSetFatalHandler(mmFatal);
  installServices();
  std::string machineError;
  if (host::machine() == nullptr && std::getenv(host::kMachineFdVariable) != nullptr)
    host::attachMachine(machineError);

  // Measured before the editor loads its own data; the same figure decides much later whether the
  // low-memory message appears.
  gShell.startFreeKB = globalAvailKB(kMemCon);
  if (gShell.startFreeKB < kMinimumFreeKB) consoleExit("Insufficient Memory to run Inkstead!");
  checkVideoDriver();
  initDocEngine(argv);
  hookCtrlBreak();
  parseCommandLine(argc, argv);
  gShell.mousePresent = isMousePresent() != 0;

  // A file shorter than the settings record is refused like a missing one, because settings are
  // read from it at fixed offsets.
  if (loadUserIni() != kIniOk || globalSize(getUserIni()) < kUserSettingsSize) fatalFileNotFound("IK.INI");
  setResourceFailureHandler(resourceFailure);
  videoSetColor(kMonoScreenColor);
  if (loadResourceIndex("IK.RES") != 0) fatalFileNotFound("IK.RES");
  loadKerningTable();
  gKerningTable = getResourceHandle(kKerningResource.id);
  loadFolderSettings();
  if (gShell.newestRequested) {
    findNewestDocument();
    // This is a bare name; openCommandLineDocument puts the document folder in front of it.
    if (gShell.newestDocumentName[0] != 0) copyBounded(gShell.startDocument, sizeof gShell.startDocument, gShell.newestDocumentName);
  }

  // The pointer stays hidden while the screen is drawn, and returns only after loadCursors has
  // supplied the arrow.
  if (gShell.mousePresent) hideMouse();
  editorState().workAreaRegions = createRegionList(7);
  if (editorState().workAreaRegions == kNoHandle) fatalOutOfMemory();
  drawScreenFrame();
  // The icon file's name is the one the load chose (the colour or the one-colour file): asked after it.
  const int iconsLoaded = loadToolboxIcons();
  checkLoad(iconsLoaded, iconFileName());
  checkLoad(loadToolboxPatterns(), "IK.PAT");
  if (createToolboxRegions() == kNoHandle) fatalOutOfMemory();
  checkLoad(loadCursors(), "IK.CUR");

  editorState().handleRegions = createRegionList(10);
  if (editorState().handleRegions == kNoHandle) fatalOutOfMemory();
  // A resume skips the untitled document here; if the resume fails, it is made further down.
  if (!gShell.resumeFlag && newUntitledDocument() != 0) {
    reportNewDocumentError();
    exitProgram(kExitNoStartDocument);
  }
  finishScreenFrame();
  clearEventQueue();
  setToolMode(0);
  int fontId = 0, fontSize = 0;
  std::uint16_t fontFlags = 0;
  getDefaultFont(fontId, fontSize, fontFlags);
  fontSelect(fontId, fontSize, fontFlags, nullptr);
  if (gShell.mousePresent) {
    resetMouse();
    setArrowCursor();
    showMouse();
  }
  // Keys pressed during loading are dropped, so they cannot answer a message or act on the
  // document.
  flushKeyboard();
  // Must come before the document is looked up: a bare name may be completed from the current
  // folder, which this call changes.
  enterLauncherFolder();
  openCommandLineDocument();
  checkMemoryPools();

  if (gShell.resumeFlag) {
    gShell.resumeFlag = false;
    if (resumeAfterHandoff(gShell.resumePath) != 0) {
      if (newUntitledDocument() != 0) {
        reportNewDocumentError();
        exitProgram(kExitNoStartDocument);
      }
      createDocumentPageList(-1);
      showDocumentTitle(kUntitledName);
    }
  } else if (gShell.startDocument[0] == 0) {
    // With 120 KB, for example, the start passed the 90 KB limit but is warned here. This branch
    // also serves a start document that could not be opened, since its name was emptied.
    if (gShell.startFreeKB < kLowMemoryKB) showStartupMessage(lytres::kLittleMemory);
    createDocumentPageList(-1);
  } else if (openDocumentFile(gShell.startDocument) == 0) {
    fillTemplateFrames();
  } else {
    // openCommandLineDocument has already put the file's name in the menu bar; after a failed load
    // it must go back to the untitled name.
    showDocumentTitle(kUntitledName);
  }
  mainLoop();
}
