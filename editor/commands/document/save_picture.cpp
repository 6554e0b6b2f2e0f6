#include "editor/commands/document/save_picture.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "document/file/document_file.h"
#include "document/pictures/pcx_writer.h"
#include "editor/commands/document/document_commands.h"
#include "editor/interaction/selection.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/fileselect/file_selector.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/video/video_binding.h"

namespace {

constexpr int kToolAreaBox = 12;
constexpr const char* kDefaultName = "UNTITLED.PCX";

// The box: start and end corner in screen pixels, in any order; `exists` once a press began it.
struct AreaBox {
  int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
  bool exists = false;
};

// The outline as four exclusive-or lines, so that drawing it again removes it.
void drawAreaBox(const AreaBox& b) {
  const int left = std::min(b.x1, b.x2), right = std::max(b.x1, b.x2);
  const int top = std::min(b.y1, b.y2), bottom = std::max(b.y1, b.y2);
  hideMouse();
  videoXorLine(left, top, right - 1, top);
  videoXorLine(right, top, right, bottom - 1);
  videoXorLine(left + 1, bottom, right, bottom);
  videoXorLine(left, top + 1, left, bottom);
  showMouse();
}

int clampX(int x) { return std::clamp(x, pageView().viewLeft, pageView().viewRight); }
int clampY(int y) { return std::clamp(y, pageView().viewTop, pageView().viewBottom); }

// One pointer event with the button held. Every corner stays inside the page view (the first one too,
// so that a press outside the view cannot take in the menus or the toolbox); with Shift the whole box
// follows the pointer, stopping at the view's edges with its size kept.
void trackAreaBox(AreaBox& box, int& lastX, int& lastY, const EventRecord& e) {
  const int x = clampX(e.x), y = clampY(e.y);
  if (!box.exists) {
    box = {x, y, x, y, true};
    lastX = x;
    lastY = y;
    drawAreaBox(box);
    return;
  }
  if (x == lastX && y == lastY) return;
  drawAreaBox(box);
  if (e.shift & 3) {
    const PageView& v = pageView();
    const int left = std::min(box.x1, box.x2), right = std::max(box.x1, box.x2);
    const int top = std::min(box.y1, box.y2), bottom = std::max(box.y1, box.y2);
    const int dx = std::clamp(x - lastX, v.viewLeft - left, v.viewRight - right);
    const int dy = std::clamp(y - lastY, v.viewTop - top, v.viewBottom - bottom);
    box.x1 += dx, box.x2 += dx, box.y1 += dy, box.y2 += dy;
  } else {
    box.x2 = x;
    box.y2 = y;
  }
  lastX = x;
  lastY = y;
  drawAreaBox(box);
}

// The box as the user drags it; none when the command ended before a press.
AreaBox dragAreaBox() {
  const int oldMode = getToolMode();
  setToolMode(kToolAreaBox);
  videoResetClip();
  showStatusLine("Draw a box around the area you wish to save as a picture");
  clipToView();
  setArrowCursor();
  deselectAll();
  waitButtonRelease();
  const int mouse = isMousePresent();
  AreaBox box;
  int lastX = 0, lastY = 0;
  for (bool done = false; !done;) {
    pollInput(mouse);
    EventRecord e;
    while (!done && getEvent(&e)) {
      if (e.type == kEventKey && e.code == 27) {
        done = true;
      } else if (e.type == kEventButtonDown) {
        trackAreaBox(box, lastX, lastY, e);
      } else if (e.type == kEventButtonUp) {
        done = true;
      }
    }
  }
  // The outline goes in every ending, Esc too: left on screen it would be saved with the area.
  if (box.exists) drawAreaBox(box);
  videoResetClip();
  setToolMode(oldMode);
  setToolCursor(oldMode);
  showMenuPrompt();
  return box;
}

// The chosen path with the extension PCX: the name's own extension replaced, or, for a name without
// one, its first eight characters and ".PCX". A dot in a folder's name is never taken for the name's.
std::string withPcxExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\:");
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string name = path.substr(start);
  if (name.find('.') == std::string::npos) {
    name = name.substr(0, 8) + ".PCX";
  } else {
    setPathExtension(name, "PCX");
  }
  return path.substr(0, start) + name;
}

}  // namespace

int writeScreenAreaPcx(const char* path, int x1, int y1, int x2, int y2) {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  const std::uint32_t rowSize = videoImageSize(left, top, right, top);
  const Handle rowHandle = globalAlloc(0, rowSize);
  auto* row = rowHandle != kNoHandle ? static_cast<std::uint8_t*>(globalLock(rowHandle)) : nullptr;
  if (row == nullptr) {
    if (rowHandle != kNoHandle) globalFree(rowHandle);
    reportInsufficientMemory();
    return 1;
  }
  int result = 1;
  if (diskFreeBytes(path) < rowSize) {
    showErrorMessage(lytres::kNoRoomForPicture);
  } else if (pcxCreate(path, right - left + 1, bottom - top + 1) == 0) {
    // A colour screen's image rows hold one bit plane after another: the first plane is the picture.
    const VideoState* state = videoGetState();
    const int planes = state != nullptr && state->colorDepth > 0 ? state->colorDepth : 1;
    const int bytes = static_cast<int>((rowSize - 4) / static_cast<std::uint32_t>(planes));
    hideMouse();
    for (int y = top; y <= bottom; ++y) {
      videoGetImage(left, y, right, y, row);
      pcxWriteRow(row + 4, bytes);
    }
    showMouse();
    result = pcxClose() == 0 ? 0 : 1;
  }
  globalUnlockFree(rowHandle);
  return result;
}

int saveAreaAsPicture() {
  const AreaBox box = dragAreaBox();
  if (!box.exists) return 0;
  const std::string folder = getFileFolder(kFolderPictures);
  for (;;) {
    char chosen[kSelectorPathSize] = {};
    if (selectFileToSave(folder.c_str(), kDefaultName, "Save Picture", chosen, kSaveAnyFile) != 13) break;
    const std::string path = withPcxExtension(chosen);
    const std::string name = path.substr(path.find_last_of("\\:") + 1);
    if (fileExists(path.c_str()) && showWarningMessage(lytres::kFileExists, name.c_str()) == 27) continue;
    if (writeScreenAreaPcx(path.c_str(), box.x1, box.y1, box.x2, box.y2) != 0) showErrorText("Unable to save picture!");
    break;
  }
  return 0;
}

int saveAsPictureCommand() {
  WorkspaceSettings& w = editorState().workspace;
  const bool grid = (w.gridFlags & kGridShown) != 0;
  if (grid) {
    w.gridFlags = static_cast<std::uint16_t>(w.gridFlags & ~kGridShown);
    redrawPageView();
  }
  saveAreaAsPicture();
  if (grid) {
    w.gridFlags = static_cast<std::uint16_t>(w.gridFlags | kGridShown);
    redrawPageView();
  }
  return 0;
}
