#include "tools/ikview/view_session.h"

#include <cstdlib>
#include <stdexcept>

#include "document/composition/kerning.h"
#include "document/fonts/font_layer.h"
#include "document/fonts/scalable_fonts.h"
#include "document/file/working_copy.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "editor/objects/page_objects_view.h"
#include "editor/toolbox/icon_file.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/debug/debug.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/resources/resource_file.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/scrollbars/view_scrolling.h"
#include "foundation/services/program_services.h"
#include "foundation/settings/user_settings.h"
#include "foundation/video/video_binding.h"
#include "platform/dos/paths.h"
#include "platform/host/machine.h"
#include "platform/host/screen_image.h"

namespace ikview {
namespace {

[[noreturn]] void stop(int code) { throw std::runtime_error("the program would end with code " + std::to_string(code)); }

void resourceFailure(const char* message) { throw std::runtime_error(message); }

}  // namespace

bool startSession(const SessionOptions& options, std::string& error) {
  host::detachMachine();
  host::MachineOptions machineOptions;
  if (options.mono) machineOptions.profile = host::kProfileMono;
  if (host::createMachine(machineOptions, error) < 0) return false;
  static const bool memory = [] {
    const char* arguments[] = {"IKVIEW"};
    globalParseSwitches(1, arguments);
    globalInit();
    debugInit();
    fontInitMemory();
    return true;
  }();
  (void)memory;
  dos::initDrives();
  if (const char* folder = std::getenv("IK_PROGRAM_DIR")) dos::mapDrive('P' - 'A', folder);

  ProgramServices services;
  services.exitProgram = stop;
  services.fatalOutOfMemory = [] { stop(4); };
  fillPageViewServices(services);
  setProgramServices(services);
  setScrollViewServices(pageViewScrollServices());
  setResourceFailureHandler(resourceFailure);
  ObjectViewHooks hooks;
  hooks.errorBox = [](const char*) { return 13; };
  setObjectViewHooks(hooks);

  const char* argv[] = {"P:\\IK.LYT", nullptr};
  initDocEngine(argv);
  freeUserIni();
  if (loadUserIni() != 0) {
    error = "IK.INI cannot be read from the program folder";
    return false;
  }
  freeResourceIndex();
  if (loadResourceIndex("IK.RES") != 0) {
    error = "IK.RES cannot be read from the program folder";
    return false;
  }
  loadKerningTable();
  videoInit();
  setupCellScreen();
  clearEventQueue();
  loadViewScale();

  EditorState& s = editorState();
  s = EditorState{};
  s.icons = loadIcons(&s.iconColourMode);
  s.patterns = loadPatterns();
  if (s.icons == 0 || s.patterns == 0) {
    error = "IK.ICO, IK.ICC or IK.PAT cannot be read from the program folder";
    return false;
  }
  createHandleRegions();
  resetRulerCache();
  initPageViewRect();
  s.workspace.toolboxShown = 0;
  s.workspace.rulersShown = 0;
  if (options.rulers) showRulers();
  fontSelect(0, 0, 0, nullptr);  // the scaler started in screen mode
  return true;
}

void endSession() {
  freeRulerBitmaps();
  closeDocument();
  // What startSession loaded, so that a process running many sessions does not lose memory to each.
  EditorState& s = editorState();
  for (Handle* block : {&s.icons, &s.patterns}) {
    if (*block != kNoHandle) globalFree(*block);
    *block = kNoHandle;
  }
  if (s.handleRegions != kNoHandle) freeRegionList(s.handleRegions);
  s.handleRegions = kNoHandle;
  freeResourceIndex();
  videoSetViewScale(0);
  setProgramServices({});
  setScrollViewServices({});
  setObjectViewHooks({});
  host::detachMachine();
}

bool openPage(const std::string& path, int page, ViewScale scale, std::string& error) {
  const dos::ArgumentPath argument = dos::fileArgument(path);
  if (!argument.problem.empty()) {
    error = argument.problem;
    return false;
  }
  const std::string& dosPath = argument.dosPath;
  if (const int rc = openKARDODocument(dosPath.c_str(), WorkingKind::InPlace); rc != 0) {
    error = path + (rc == 2 || rc == 3 ? ": no such document" : ": not a document, or a damaged one");
    return false;
  }
  EditorState& s = editorState();
  videoSetViewScale(static_cast<int>(scale));
  loadViewScale();
  s.viewScale = scale;
  if (const VideoState* video = videoGetState()) fontSetResolution(video->resolutionX, video->resolutionY);
  freeRulerBitmaps();
  s.workspace.gridFlags = static_cast<std::uint16_t>(documentWord(kHdrGridFlags, 0));
  setGridStep(documentWord(kHdrGridSize, 0));
  computePageExtent();
  resetScrollOrigin();
  return loadPage(page, error);
}

bool loadPage(int page, std::string& error) {
  if (page < 1 || page > documentState().pageCount) {
    error = "the document has no page " + std::to_string(page);
    return false;
  }
  if (const int rc = readKARDOPage(page - 1, 1); rc != 0) {
    error = "page " + std::to_string(page) + " cannot be read (" + std::to_string(rc) + ")";
    return false;
  }
  documentState().currentPage = static_cast<std::int16_t>(page);
  return true;
}

void drawPage() { redrawPageView(); }

std::uint8_t screenPixel(int x, int y) { return host::machine()->framebuffer[y * host::kMaxScreenWidth + x]; }

bool writeViewPng(const std::string& path, std::string& error) {
  const host::RgbImage screen = host::renderScreen(*host::machine());
  const PageView& v = pageView();
  const int top = editorState().workspace.rulersShown ? v.viewTop - 16 : v.viewTop;
  host::RgbImage view;
  view.width = v.viewRight + 1;
  view.height = v.viewBottom - top + 1;
  view.pixels.reserve(static_cast<std::size_t>(view.width) * view.height * 3);
  for (int y = top; y <= v.viewBottom; ++y) {
    const auto* row = screen.pixels.data() + (static_cast<std::size_t>(y) * screen.width) * 3;
    view.pixels.insert(view.pixels.end(), row, row + view.width * 3);
  }
  return host::writePng(path, view, error);
}

}  // namespace ikview
