// Start-up, the main loop and the exits of the text-art editor.
#include "textart/program/qvp_program.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/fonts/font_layer.h"
#include "document/model/document.h"
#include "document/printer/printer_driver.h"
#include "foundation/critical/critical_error.h"
#include "foundation/debug/debug.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/help/help_viewer.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/resources/format_text.h"
#include "foundation/resources/resource_file.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "foundation/services/program_services.h"
#include "foundation/settings/user_settings.h"
#include "foundation/settings/user_settings_record.h"
#include "foundation/video/driver_presence.h"
#include "foundation/video/video_binding.h"
#include "platform/bios/bios.h"
#include "platform/dos/paths.h"
#include "platform/dos/stream.h"
#include "platform/host/launcher.h"
#include "platform/host/machine.h"
#include "textart/edit/mouse_edit.h"
#include "textart/edit/object_commands.h"
#include "textart/edit/object_geometry.h"
#include "textart/edit/selection.h"
#include "textart/edit/undo.h"
#include "textart/iki/iki_file.h"
#include "textart/layout/layout_hooks.h"
#include "textart/layout/scaler_memory.h"
#include "textart/math/fixed_point.h"
#include "textart/math/program_hooks.h"
#include "textart/math/view_geometry.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"
#include "textart/program/qvp_menus.h"
#include "textart/resources/qvp_resources.h"
#include "textart/program/region_access.h"
#include "textart/program/screen_frame.h"
#include "textart/render/effect_renderer.h"
#include "textart/render/export_renderer.h"

namespace {

// Counts polls that found no event, not time: mainLoop calls globalIdle after 4096 of them, and an
// event in between does not restart the count.
constexpr int kIdleCountdown = 4096;
constexpr int kMenuPromptCancel = 27;

// Set when a graphics mode was already running at start-up; lfExitProgram then leaves that mode on
// for whoever set it.
bool graphicsWereOn = false;
int mousePresent = 0;
// Drives count from 0 for A:, so 2 is C:. qvpMain replaces it with the drive that is current at
// start, and lfExitProgram goes back to it.
int startDrive = 2;
std::string startFolder;

// The text goes to the error stream in either mode, and to a box as well once graphics are on. The
// box has to come before lfExitProgram, which may end the video mode.
[[noreturn]] void fatalText(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  if (videoMode() != 0) showErrorBox(text.c_str());
  lfExitProgram(4);
}

[[noreturn]] void fileNotLocated(const char* name) {
  char text[80];
  std::snprintf(text, sizeof text, "File '%s' not located!", name);
  fatalText(text);
}

// The screen's blocks and the clipboard are given back before the message box is opened. Drawing
// that needs icons, patterns or regions cannot follow, as their handles are gone by then.
[[noreturn]] void lfOutOfMemory() {
  releaseScreenMemory();
  lfClearClipboard();
  globalSetFailureHandler(noFailureHandler);
  bios::beep();
  fatalText("Out of Memory!");
}

// Codes from 4 up end in lfOutOfMemory, which does not return; lower ones are shown by number.
// mmFatal(5) says "Out of Memory!", mmFatal(2) says "Critical Hardware Failure 2", and both leave
// with exit code 4.
void mmFatal(int code) {
  debugPrintf("mmFatal(%d)", code);
  if (code >= 4) lfOutOfMemory();
  bios::beep();
  char text[48];
  std::snprintf(text, sizeof text, "Critical Hardware Failure %d", code);
  fatalText(text);
}

int lfAskSaveChanges() {
  bios::beep();
  Handle list = kNoHandle;
  DialogItemList items = getDialogResource(qvpres::kSaveChanges.id, &list);
  if (items == nullptr) return 27;
  // 27, the Escape code, stands as the answer when the dialog cannot be loaded or opened, so a
  // failure here gives the caller the same result as that key.
  int key = 27;
  if (openDialog(10, 5, 60, 5, items) == 0) {
    key = runDialog(items, 3);
    closeDialog();
  }
  globalUnlockFree(list);
  return key;
}

void reportInsufficientMemory() { showErrorBox(kInsufficientMemoryText); }

void servicesShowError(int id, const char* argument) { lfShowErrorMessage(id, argument); }

void onCtrlC(int) { bios::beep(); }

bool pageView(PageViewRect* rect) {
  const ViewState& v = viewState();
  *rect = {v.viewTop, v.viewLeft, v.viewBottom, v.viewRight};
  return true;
}

// The engine's hooks: drawing through the video binding, the view and the messages of this program.
void installHooks() {
  TextArtHooks hooks = videoDrawingHooks();
  // The hook names its edges top first and the direction before the amount, while videoScrollRect
  // is called with left first and the amount before the direction. Keep the crossing when either
  // signature changes.
  hooks.scrollRect = [](int top, int left, int bottom, int right, int direction, int amount) {
    videoScrollRect(left, top, right, bottom, amount, direction, 7);
  };
  hooks.hidePointer = hideMouse;
  hooks.showPointer = showMouse;
  hooks.redrawView = lfRedrawView;
  hooks.rulersShown = [] { return true; };
  // The rulers lie outside the view, where a drag's clip is.
  hooks.xorRulerMarks = [](int left, int top, int right, int bottom) {
    ClipKeeper keep;
    setFullScreenClip();
    xorRulerMarks(left, top, right, bottom);
  };
  hooks.drawRulers = drawRulers;
  // The damaged box is filled before it is drawn again; in the other order the fill would cover
  // the fresh drawing.
  hooks.redrawDamage = [] {
    const BoxRect& d = viewState().damage;
    fillViewArea(d.left, d.top, d.right, d.bottom);
    redrawDamage();
  };
  hooks.hideSelectionMarks = hideSelectionMarks;
  hooks.showSelectionMarks = showSelectionMarks;
  hooks.stepWaitCursor = stepWaitCursor;
  hooks.renderEffectObject = renderEffectObject;
  // The handle is dropped here and in the next two hooks, since the functions behind them are not
  // told which object is meant.
  hooks.selectObject = [](Handle) { showObjectHandles(true); };
  hooks.xorObjectOutline = [](Handle) { showObjectOutline(true); };
  hooks.applyShapeOption = [](Handle, int mode) { applyShapeOption(0, mode); };
  // A lambda is needed because a default argument is not part of a function's type:
  // lfShowErrorMessage itself would still take two parameters through a pointer.
  hooks.showMessage = [](int id) { lfShowErrorMessage(id); };
  hooks.showMessageText = [](const char* text) {
    bios::beep();
    showErrorBox(text);
  };
  setTextArtHooks(hooks);
  LayoutHooks layout;
  layout.drawThickLine = drawThickLine;
  layout.applyShapeOption = applyShapeOption;
  layout.keepObjectOnPage = keepObjectOnPage;
  setLayoutHooks(layout);
  RendererServices renderer;
  // A cleared view has lost the selection marks with everything else.
  renderer.clearPageView = [] {
    forgetObjectMarks();
    clearPageView();
  };
  renderer.updateScrollThumbs = updateScrollThumbs;
  setRendererServices(renderer);
  InputServices input;
  input.pageViewRect = pageView;
  setInputServices(input);
  // The rulers are always shown: the marks follow the pointer while a shape tool is armed.
  setRulersVisible(1);
}

// Runs before the command line is parsed and before video starts. Page size and work area are
// therefore handed out as functions that read the value at the time of the call, not as numbers
// copied now.
void installServices() {
  ProgramServices services;
  services.exitProgram = lfExitProgram;
  services.fatalOutOfMemory = lfOutOfMemory;
  services.reportInsufficientMemory = reportInsufficientMemory;
  services.showErrorMessage = servicesShowError;
  services.askSaveChanges = lfAskSaveChanges;
  services.getPageWidth = [] { return static_cast<int>(lfViewToTwipsX(lfGetPageWidth())); };
  services.getPageHeight = [] { return static_cast<int>(lfViewToTwipsY(lfGetPageHeight())); };
  services.redrawView = lfRedrawView;
  services.updateVisibleArea = lfUpdateVisibleArea;
  services.drawRulers = drawRulers;
  services.clipToView = clipToView;
  services.workArea = [](int* top, int* left, int* bottom, int* right) {
    const ViewState& v = viewState();
    *top = v.viewTop, *left = v.viewLeft, *bottom = v.viewBottom, *right = v.viewRight;
    return true;
  };
  // drawScreenFrame fills from the top row of the screen down, so the menu bar and the view must
  // be drawn after it.
  services.redrawWorkspace = [] {
    drawScreenFrame();
    drawEditorMenuBar();
    lfRedrawView();
  };
  services.freeObject = freeEffectObject;
  services.objectSize = [](Handle h) { return static_cast<std::uint32_t>(lfObjectSize(h)); };
  services.markModified = lfMarkModified;
  services.noDocument = true;
  services.pageObjectLimit = kMaxEffectObjects;
  setProgramServices(services);
}

// The start-up image as a full path: the IK.INI folder for a bare name, ".IKI" tried when the file name
// has no extension; empty when no file is found.
std::string resolveStartupImage(const std::string& image) {
  if (image.empty()) return {};
  std::string path = image;
  if (path.size() < 2 || path[1] != ':') {
    std::string folder;
    if (const Handle ini = getUserIni(); ini != kNoHandle) {
      const auto* bytes = static_cast<const char*>(globalLock(ini));
      // The folder field is 64 bytes and may be full with no closing zero, so the length is
      // bounded before the copy.
      folder.assign(bytes + kIniDocumentFolder, strnlen(bytes + kIniDocumentFolder, 64));
      globalUnlock(ini);
    }
    if (!folder.empty() && folder[0] == '\\') folder = std::string(programFolder()) + folder.substr(1);
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    if (!folder.empty() && path[0] != '\\') path = folder + path;
  } else if (path.size() == 2 || path[2] != '\\') {
    // A drive with a relative name ("C:SUB\LOGO") starts from that drive's current folder now, so that
    // the image keeps its place whatever folder is current when it is saved.
    const int drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A';
    const std::string current = dos::currentFolder(drive);
    // With WORK current on C:, "C:SUB\LOGO" becomes "C:\WORK\SUB\LOGO". In the root the current
    // folder is empty and the second backslash is left out, giving "C:\SUB\LOGO".
    path = path.substr(0, 2) + "\\" + current + (current.empty() ? "" : "\\") + path.substr(2);
  }
  auto opens = [](const std::string& p) {
    std::FILE* f = dos::openStream(p, "rb");
    if (f) std::fclose(f);
    return f != nullptr;
  };
  if (!opens(path)) {
    if (nameHasExtension(path) || !opens(path + ".IKI")) {
      bios::beep();
      debugPrintf("startup file not located %s", path.c_str());
      // Not fatal: on an empty result qvpMain starts a new image, as if no name had been given.
      return {};
    }
    path += ".IKI";
  }
  // A path still without a drive was opened relative to the current drive, so that drive is
  // written in now. With C:\WORK current, "\ART\LOGO.IKI" becomes "C:\ART\LOGO.IKI" and "LOGO.IKI"
  // becomes "C:\WORK\LOGO.IKI".
  if (path.size() < 2 || path[1] != ':') {
    const int drive = dos::currentDrive();
    std::string folder = std::string(1, static_cast<char>('A' + drive)) + ":\\" + dos::currentFolder(drive);
    if (folder.back() != '\\') folder += '\\';
    path = path[0] == '\\' ? folder.substr(0, 2) + path : folder + path;
  }
  return path;
}

void showMenuPromptLine() { showMenuPrompt(); }

// The folder the launcher was started in (its record: the folder without drive, then the drive word).
void changeToLauncherFolder() {
  if (!launcher::launcherPresent()) return;
  const auto* record = reinterpret_cast<const std::uint8_t*>(
      launcher::launcherCall(launcher::LauncherFunction::GetLauncherRecord));
  if (record == nullptr) return;
  const std::string folder(reinterpret_cast<const char*>(record), strnlen(reinterpret_cast<const char*>(record), 64));
  // The drive word is stored low byte first, so bytes 2 and 0 mean drive 2, C:. It is set before
  // the folder, which names no drive and so applies to the current one; if the drive cannot be
  // set, the folder stays as it was.
  if (!dos::setCurrentDrive(record[64] | record[65] << 8)) return;
  dos::setCurrentFolder("\\" + folder);
}

// Nothing can be made when expanded memory, extended memory and the swap file are all out.
void checkOuterMemory() {
  if (globalAvailKB(kMemExp | kMemExt | kMemVir) != 0) return;
  bios::beep();
  lfExitProgram(4);
}

// A menu command by its menu and item, with the result of the handler; -1 ends the program.
int runMenuItem(int menu, int item) {
  const MenuHandler handler = getMenuItemHandler(editorMenuBar(), menu, item);
  if (handler == nullptr) return 0;
  // A command other than Undo makes the kept undo state stale, so it is dropped before the handler
  // runs. An item with no handler returns above and leaves it alone.
  if (handler != lfUndoCommand) lfClearUndo();
  return handler();
}

// Follows one visit to the menus, which may pass through several of them, until an item is chosen
// or the visit is given up. Both ways out put the prompt line back, except when a command ends the
// program.
void trackMenus(int first, int how) {
  int menu = first;
  for (;;) {
    const MenuRecord* record = getMenu(editorMenuBar(), menu);
    const int result = trackMenu(menu, record, editorMenuBar().titleRegions, kMenuTitleLetters, kMenuAltCodes, how,
                                 mousePresent);
    // A result above kMenuMoveBase asks for another menu: the base plus 3 opens menu 3 on the next
    // turn. This test has to come first, since such a number would otherwise be run as an item.
    if (result > kMenuMoveBase) {
      menu = result - kMenuMoveBase;
      continue;
    }
    if (result < 1 || result == kMenuPromptCancel) {
      showMenuPromptLine();
      return;
    }
    if (runMenuItem(menu, result) == -1) lfExitProgram(0);
    showMenuPromptLine();
    return;
  }
}

void dispatchKey(const EventRecord& event) {
  // A result equal to the key's own code leaves the prompt line as it is. After any other result
  // the menu prompt comes back, unless an armed tool is still waiting for its drag.
  if (lfHandleCommandKey(event.code) == event.code) return;
  if (!toolArmed()) showMenuPromptLine();
}

// Tries the menu titles, the toolbox, the scroll bars and corner box, and last the page. The first
// that holds the point takes the press, so the order decides who wins.
void buttonPressed(const EventRecord& event) {
  const MenuBar& bar = editorMenuBar();
  const int title = regionAt(bar.titleRegions, event.x, event.y);
  if (title >= 1 && title <= kMenuCount) {
    trackMenus(title, kTrackByMouse);
    return;
  }
  if (const int cell = toolCellAt(event.x, event.y); cell != 0) {
    // This just shows the cell as pressed; the tool itself runs in buttonReleased.
    pressToolCell(cell);
    return;
  }
  const int region = regionAt(workAreaRegions(), event.x, event.y);
  if (region == kRegionVerticalTrack || region == kRegionHorizontalTrack) {
    // Tracking takes a pointer to a record it may change, so it works on a copy of the const
    // event.
    EventRecord press = event;
    const int position = trackScrollThumb(workAreaRegions(), &press, scrollThumb(region), region);
    if (position > 0) scrollToThumb(region, position);
    // The two page results move the view sideways by its own width, through lfScrollView's
    // directions 4 and 5.
    if (position == kThumbPageLeft || position == kThumbPageRight) {
      const ViewState& v = viewState();
      lfScrollView(position == kThumbPageLeft ? 4 : 5, v.viewRight - v.viewLeft);
    }
    return;
  }
  // The numbers are places in the list that drawScreenFrame builds: the scroll bar parts, then the
  // corner box as 7, which redraws the view. Numbers 1, 2, 4 and 5 double as lfScrollView's
  // directions.
  switch (region) {
    case 1: lfScrollView(1, 16); return;
    case 2: lfScrollView(2, 16); return;
    case 4: lfScrollView(4, 16); return;
    case 5: lfScrollView(5, 16); return;
    case 7: lfRedrawView(); return;
    default: break;
  }
  // A tool that is creating takes the press before any hit test on objects, so a new shape can be
  // started on top of an existing one.
  if (getToolMode() == kToolModeCreating) {
    dragCreateObject(event);
    return;
  }
  // A handle of the selection (not its inside, region 9) is the selected object's; else the object under
  // the point, if any.
  ObjectRef ref;
  const int handle = selection().handle != kNoHandle ? handleRegionAt(event.x, event.y) : 0;
  if (handle != 0 && handle != kHandleRegionBox) ref = selectedObjectRef();
  else lfFindObjectAt(event, ref);
  if (ref.handle != kNoHandle) {
    lfClickObject(event, ref);
    return;
  }
  // A press on empty page drops the selection and puts the tool state back.
  lfDeselect();
  resetToolState();
}

// The cell that runs is the one under the pointer at release. Letting go outside the toolbox gives
// 0: the pressed look is undone, no tool runs and the undo state is kept.
void buttonReleased(const EventRecord& event) {
  const int cell = toolCellAt(event.x, event.y);
  if (pressedToolCell() < 1) return;
  releaseToolCell();
  if (cell == 0) return;
  lfClearUndo();
  runToolCell(cell);
  if (!toolArmed()) showMenuPromptLine();
}

// Does not return; the program leaves through lfExitProgram, reached from a menu command or a
// fatal stop.
[[noreturn]] void mainLoop() {
  int countdown = kIdleCountdown;
  for (;;) {
    pollInput(mousePresent);
    EventRecord event;
    if (!getEvent(&event)) {
      if (--countdown == 0) {
        globalIdle();
        countdown = kIdleCountdown;
      }
      continue;
    }
    switch (event.type) {
      case kEventKey:
        // With this shift bit set, the menus open at the first one whichever key came with it.
        if (event.shift & 8) trackMenus(1, kTrackByKeyboard);
        else dispatchKey(event);
        break;
      case kEventButtonDown: buttonPressed(event); break;
      case kEventButtonUp: buttonReleased(event); break;
      default: break;
    }
  }
}

}  // namespace

void lfShowErrorMessage(int id, const char* argument) {
  Handle h = kNoHandle;
  const char* text = getResourceString(static_cast<std::uint16_t>(id), &h);
  // When the string cannot be loaded, the plain "%s" stands in, so the argument alone is shown; a
  // null argument counts as empty text. The string's block is freed below, after line has been
  // built from it.
  const std::string line = fillFormat(text != nullptr ? text : "%s", "*", {argument != nullptr ? argument : ""});
  if (h) globalUnlockFree(h);
  bios::beep();
  if (videoMode() != 0) showErrorBox(line.c_str());
  else std::fprintf(stderr, "%s\n", line.c_str());
}

void createInitialObject(const QvpSettings& settings) {
  BoxRect box;
  int shape = kShapeLine;
  // Width alone decides the case. The handed object has its corner one inch (1440 twips) from the
  // page's top left: a width of 2880 and a height of 1440 give right 4320 and bottom 2880.
  // Otherwise a level line runs from 1 to 6.5 inches across, 2 inches down.
  if (settings.objectWidth != 0) {
    box = {1440, 1440, static_cast<std::int16_t>(1440 + settings.objectWidth),
           static_cast<std::int16_t>(1440 + settings.objectHeight)};
    shape = kShapePolygon;
  } else {
    box = {1440, 2880, 9360, 2880};
  }
  BoxRect view{lfTwipsToViewX(box.left), lfTwipsToViewY(box.top), lfTwipsToViewX(box.right),
               lfTwipsToViewY(box.bottom)};
  // An object larger than the page is cut at the page's right and bottom edges. This needs the
  // page size, which qvpMain sets beforehand.
  view.right = std::min(view.right, lfGetPageWidth());
  view.bottom = std::min(view.bottom, lfGetPageHeight());
  clipToView();
  setAutoSelectNew(1);
  if (shape == kShapePolygon) createPolygonObject(view);
  else createLineObject(view);
}

// May be called before video has started, since mode 0 skips the shutdown of graphics. It also
// undoes the change of drive and folder made by changeToLauncherFolder, so the caller's shell
// finds its place again.
void lfExitProgram(int code) {
  if (!graphicsWereOn && videoMode() != 0) {
    videoEnd();
    videoTerminate();
  }
  std::signal(SIGINT, SIG_DFL);
  dos::setCurrentDrive(startDrive);
  dos::setCurrentFolder("\\" + startFolder);
  globalShutdown();
  std::fflush(nullptr);
  std::exit(code);
}

int qvpMain(int argc, char** argv) {
  std::string error;
  if (!host::attachMachine(error)) {
    std::fprintf(stderr, "IK.QVP: %s\n", error.c_str());
    // Returns instead of calling lfExitProgram, because neither the drives nor the memory manager
    // have been set up for that function to restore or shut down.
    return 4;
  }
  debugInit();
  installCriticalErrorHandler();
  dos::initDrives();
  // Must be read before changeToLauncherFolder moves the current drive and folder.
  startDrive = dos::currentDrive();
  startFolder = dos::currentFolder(startDrive);
  globalParseSwitches(argc, argv);
  globalInit();
  globalSetFailureHandler(noFailureHandler);
  globalSetFatalHandler(mmFatal);
  installServices();
  QvpSettings settings = parseCommandLine(argc, argv);
  // A host path typed in a shell ("art/logo.iki") is taken to its drive, or its folder mapped to a drive
  // of its own, through the routine every program's command line uses, before it is upper-cased.
  if (settings.imageAsTyped.find('/') != std::string::npos) {
    const dos::ArgumentPath host = dos::fileArgument(settings.imageAsTyped);
    // If the host path cannot be mapped, the image name stays as parseCommandLine left it.
    if (host.problem.empty()) settings.image = host.dosPath;
  }
  viewState().resolutionX = settings.xres;
  viewState().resolutionY = settings.yres;
  setExportXRes(settings.xres);
  setExportYRes(settings.yres);
  lfFontInitMemory();

  requireVideoDriver();
  // Graphics left on by a caller are joined, not started again; a missing state counts as graphics
  // off.
  if (const VideoState* state = videoGetState(); state && state->graphicsOn) {
    graphicsWereOn = true;
    videoAttach();
  } else {
    videoInit();
    videoBegin();
  }
  initDocEngine(argv);
  std::signal(SIGINT, onCtrlC);
  resetClipboard();
  lfSetPageWidth(settings.width);
  lfSetPageHeight(settings.height);
  setupCellScreen();

  if (loadUserIni() != kIniOk) fileNotLocated("IK.INI");
  videoSetColor(kMonoScreenColor);
  if (loadResourceIndex("QV.RES") != 0) fileNotLocated("QV.RES");
  loadShapeTables();
  // Unlike the other files loaded here, a printer driver that cannot be loaded just leaves a debug
  // line, and the editor goes on without it.
  if (loadIniDriver() == kNoHandle) debugPrintf("main: printer driver %s not loaded", getIniDriverName());
  setHelpFileName("QV.HLP");
  installHooks();

  mousePresent = isMousePresent();
  if (mousePresent) hideMouse();
  // Has to come before any drawing: the frame, toolbox and rulers take their places from this
  // layout.
  layoutScreen();
  drawScreenFrame();
  initMenuBar();
  showMenuPromptLine();
  const char* missing = nullptr;
  // A failed loadIcons stops the test, so loadPatterns cannot overwrite the name of the file that
  // was missing.
  if (!loadIcons(&missing) || !loadPatterns(&missing)) fileNotLocated(missing);
  if (loadCursorFile("QV.CUR") != kCursorsLoaded) fileNotLocated("QV.CUR");
  // drawScreenFrame has already drawn the cells once, but before the icons were loaded, so the
  // toolbox is drawn again.
  drawToolbox();
  clearEventQueue();
  lfInitImageState();
  setToolMode(0);
  fontSetTextArtBuild(true);
  fontSetResolution(videoGetState()->resolutionX, videoGetState()->resolutionY);
  fontSelect(1, 2, 3, nullptr);
  fontSelect(0, 0, 0, nullptr);
  if (mousePresent) {
    mouseDriverReset(videoGetState()->displayMode);
    setArrowCursor();
    showMouse();
  }
  flushKeyboard();
  // Comes before the image name is resolved, because names without a drive are completed from the
  // current folder.
  changeToLauncherFolder();

  const std::string image = resolveStartupImage(settings.image);
  checkOuterMemory();
  if (!image.empty()) {
    const int result = ikiRead(image.c_str(), readObjs);
    lfClearModified();
    // A good read alone gives the image its path; after a failed one the path stays as it was.
    if (result == 0) std::snprintf(imageState().path, kImagePathSize, "%s", image.c_str());
  } else {
    createInitialObject(settings);
  }
  lfRedrawView();
  showImageName();
  // Making the first object may count as a change, so the mark is cleared again and an untouched
  // new image can be left without a question.
  lfClearModified();
  mainLoop();
}
