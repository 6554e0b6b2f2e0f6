#include "editor/interaction/creation.h"

#include <algorithm>
#include <cstring>

#include "document/composition/frames.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "editor/clipboard/clipboard.h"
#include "editor/interaction/object_commands.h"
#include "editor/interaction/selection.h"
#include "editor/objects/page_objects_view.h"
#include "editor/shell/editor_shell.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_entry.h"
#include "editor/toolbox/toolbox.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "foundation/scrollbars/view_scrolling.h"
#include "foundation/video/video_binding.h"

namespace {

constexpr int kMinimumSize = 10;
constexpr int kScrollStep = 16;
constexpr int kNewFrameLines = 50;
constexpr std::uint16_t kDottedStyle = 0xAAAA;

struct CreationState {
  Handle pending = 0;
  int textFrameTool = 0;
};
CreationState gCreate;
PenState gPen;

void fillPattern(std::uint8_t* r, int fillIndex) {
  const Handle patterns = editorState().patterns;
  const auto* p = fillIndex > 0 && patterns ? static_cast<const std::uint8_t*>(globalLock(patterns)) : nullptr;
  if (p != nullptr && globalSize(patterns) >= static_cast<std::uint32_t>(fillIndex) * 8) {
    std::memcpy(r + kObjPattern, p + (fillIndex - 1) * 8, 8);
  } else {
    std::memset(r + kObjPattern, 0xFF, 8);
  }
  if (p != nullptr) globalUnlock(patterns);
}

void applyPen(std::uint8_t* r) {
  r[kObjColour] = gPen.colour;
  r[kObjLineWidth] = gPen.lineWidth;
  doc::putU16(r, kObjLineStyle, gPen.lineStyle);
}

// A text frame's outline: one dotted pixel in colour 0.
void styleAsFrame(std::uint8_t* r) {
  r[kObjLineWidth] = 1;
  doc::putU16(r, kObjLineStyle, kDottedStyle);
  r[kObjColour] = 0;
}

int clampedFill() { return std::clamp(gPen.fillIndex, 0, 32); }

// The band from `object`'s first corner to screen point (x, y), by exclusive-or, with both corners
// marked on the rulers.
void xorRubberBand(Handle object, int x, int y) {
  const ObjectBox b = getObjectBox(object);
  const bool line = objectTypeOf(object) == static_cast<int>(ObjectType::Line);
  const int ax = pageToScreenX(b.left), ay = pageToScreenY(b.top);
  hideMouse();
  clipToView();
  if (line) {
    videoXorLine(ax, ay, x, y);
  } else if (std::abs(x - ax) >= 3 && std::abs(y - ay) >= 3) {
    xorScreenBox(std::min(ax, x), std::min(ay, y), std::max(ax, x), std::max(ay, y));
  }
  markBoxOnRulers(ax, ay, x, y);
  showMouse();
}

bool insideView(int x, int y) {
  const PageView& v = pageView();
  return x >= v.viewLeft && x <= v.viewRight && y >= v.viewTop && y <= v.viewBottom;
}

// Follows the held button from screen point (x, y), `object`'s band drawn from its first corner to the
// pointer: a point off the page beeps and is not followed; at the view's edges the view scrolls and the
// corner stays inside it. Returns the release event, the band removed; (x, y) is its last corner.
EventRecord trackBand(Handle object, int& x, int& y) {
  const PageView& v = pageView();
  xorRubberBand(object, x, y);
  const auto follow = [&](int nx, int ny) {
    if (screenToPageX(nx) >= getPageWidth() || screenToPageY(ny) >= getPageHeight()) {
      beep();
      return;
    }
    xorRubberBand(object, x, y);
    scrollTowardsPoint(nx, ny);
    x = std::clamp(nx, v.viewLeft, v.viewRight);
    y = std::clamp(ny, v.viewTop, v.viewBottom);
    xorRubberBand(object, x, y);
  };
  // All of a poll's events at once, so that a held Shift key cannot crowd the mouse out of the queue.
  const int mouse = isMousePresent();
  EventRecord e;
  for (bool released = false; !released;) {
    pollInput(mouse);
    while (!released && getEvent(&e)) {
      if (e.type == kEventButtonUp) released = true;
      else if (e.type == kEventButtonDown && (e.x != x || e.y != y)) follow(e.x, e.y);
    }
  }
  xorRubberBand(object, x, y);
  return e;
}

int snapPoint(int v, int step, int scroll, int edge) {
  return (editorState().workspace.gridFlags & kGridSnap) ? snapScreenToGrid(v, step, scroll, edge) : v;
}

// The band of `object` from a press in the view to the release: its first corner at the press, its
// second at the release held one pixel inside the view, both on the grid when snap is on and within the
// page. false, with a beep, when the press lies off the page.
bool dragBand(Handle object, const EventRecord& press, ObjectBox& box) {
  const WorkspaceSettings& ws = editorState().workspace;
  const PageView& v = pageView();
  // The pointer's marks give way to the band's, which mark both its corners until the release.
  toggleRulerMarks();
  setRulerMarksFollow(0);
  int x = snapPoint(press.x, ws.gridStepX, v.visible.left, v.viewLeft);
  int y = snapPoint(press.y, ws.gridStepY, v.visible.top, v.viewTop);
  // The pointer goes to the grid point the band starts from.
  if (x != press.x || y != press.y) setMousePosition(x, y);
  const int px = screenToPageX(x), py = screenToPageY(y);
  if (px >= getPageWidth() || py >= getPageHeight()) {
    beep();
    setRulerMarksFollow(1);
    toggleRulerMarks();
    videoResetClip();
    return false;
  }
  box = getObjectBox(object);
  box.left = px;
  box.top = py;
  setObjectBoxRaw(object, box);
  const EventRecord e = trackBand(object, x, y);
  // No marks are left on the rulers: the next movement of the pointer draws its own afresh.
  setRulerMarkPos(0, 0);
  setRulerMarksFollow(1);
  int rx = std::clamp(static_cast<int>(e.x), v.viewLeft + 1, v.viewRight - 1);
  int ry = std::clamp(static_cast<int>(e.y), v.viewTop + 1, v.viewBottom - 1);
  rx = snapPoint(rx, ws.gridStepX, v.visible.left, v.viewLeft);
  ry = snapPoint(ry, ws.gridStepY, v.visible.top, v.viewTop);
  box.right = std::min(screenToPageX(rx), getPageWidth() - 1);
  box.bottom = std::min(screenToPageY(ry), getPageHeight() - 1);
  return true;
}

// The object added on top of the page and drawn; false, with the limit reported, on a full page.
bool addAndDraw(Handle object) {
  if (addPageObject(object) < 0) {
    reportObjectLimit();
    videoResetClip();
    return false;
  }
  hideMouse();
  clipToView();
  drawObject(object);
  showMouse();
  videoResetClip();
  return true;
}

// A frame and an empty story for a new text frame, so that typing can start in it; false without memory.
bool giveFrameAndStory(Handle object) {
  const std::uint16_t frame = createTextFrame(kNewFrameLines, 0, 0);
  if (frame == 0) return false;
  const std::uint16_t story = createStory(4, 0, 0);
  if (story == 0) {
    freeFrame(frame);
    return false;
  }
  linkFrameAfter(story, 0, frame);
  setFrameStory(frame, story);
  if (auto* r = static_cast<std::uint8_t*>(globalLock(object))) {
    doc::putU16(r, kObjFrameId, frame);
    globalUnlock(object);
  }
  syncFrameBox(object, true);
  return true;
}

void startTypingInNewFrame(Handle object) {
  const ObjectBox b = getObjectBox(object);
  if (!giveFrameAndStory(object)) return;
  hideObjectMarks();
  setToolMode(kToolText);
  setToolCursor(kToolText);
  startTextEntry(object, b.left + 1, b.top + 1);
}

}  // namespace

PenState& currentPen() { return gPen; }

void scrollTowardsPoint(int x, int y) {
  const PageView& v = pageView();
  if (x > v.viewRight) scrollView(5, kScrollStep);
  else if (x < v.viewLeft) scrollView(4, kScrollStep);
  if (y > v.viewBottom) scrollView(1, kScrollStep);
  else if (y < v.viewTop) scrollView(2, kScrollStep);
}

Handle newPageObject(int fillIndex, int type) {
  fillIndex = std::clamp(fillIndex, 0, 32);
  const std::uint32_t size = type == static_cast<int>(ObjectType::Rectangle) ? 48 : kObjHeadSize;
  const Handle object = globalAlloc(0, size);
  auto* r = object ? static_cast<std::uint8_t*>(globalLock(object)) : nullptr;
  if (r == nullptr) {
    if (object) globalFree(object);
    return 0;
  }
  std::memset(r, 0, size);
  r[kObjType] = static_cast<std::uint8_t>(type);
  r[kObjFill] = static_cast<std::uint8_t>(fillIndex);
  applyPen(r);
  fillPattern(r, fillIndex);
  const int w = getPageWidth(), top = pageView().visible.top;
  const int width = w - w / 3;
  writeObjectBox(r, {w / 2 - width / 2, top + 20, std::min(w / 2 - width / 2 + width, w - 1),
                     std::min(top + 120, getPageHeight() - 1)});
  globalUnlock(object);
  return object;
}

Handle pendingCreation() { return gCreate.pending; }

int lineTool() {
  cancelPendingCreation();
  const Handle object = globalAlloc(0, objectRecordSize(static_cast<std::uint8_t>(ObjectType::Line)));
  auto* r = object ? static_cast<std::uint8_t*>(globalLock(object)) : nullptr;
  if (r == nullptr) {
    if (object) globalFree(object);
    reportInsufficientMemory();
    return 1;
  }
  std::memset(r, 0, globalSize(object));
  r[kObjType] = static_cast<std::uint8_t>(ObjectType::Line);
  applyPen(r);
  globalUnlock(object);
  beginCreation(object);
  return 0;
}

int boxTool(int isFrame) {
  cancelPendingCreation();
  gCreate.textFrameTool = isFrame;
  const Handle object = newPageObject(isFrame ? 0 : clampedFill(), static_cast<int>(ObjectType::Rectangle));
  if (object != 0) beginCreation(object);
  return 0;
}

int rectangleTool() { return boxTool(0); }
int textFrameTool() { return boxTool(1); }

int roundedRectangleTool() {
  cancelPendingCreation();
  if (const Handle object = newPageObject(clampedFill(), static_cast<int>(ObjectType::RoundedRectangle)))
    beginCreation(object);
  return 0;
}

int ellipseTool() {
  cancelPendingCreation();
  if (const Handle object = newPageObject(clampedFill(), static_cast<int>(ObjectType::Ellipse))) beginCreation(object);
  return 0;
}

Handle createImportFrame(int fillIndex) {
  const Handle object = newPageObject(fillIndex, static_cast<int>(ObjectType::Rectangle));
  auto* r = object ? static_cast<std::uint8_t*>(globalLock(object)) : nullptr;
  if (r == nullptr) {
    reportInsufficientMemory();
    return 0;
  }
  doc::putU16(r, kObjFlags, 0);
  styleAsFrame(r);
  doc::putText(r, kObjName, kObjNameSize, "IMPORT RECTANGLE");
  const ObjectBox defaultBox = readObjectBox(r);
  globalUnlock(object);

  showStatusMessage(lytres::kImportRectanglePrompt);
  const int mouse = isMousePresent();
  EventRecord press;
  ObjectBox box;
  for (bool placed = false; !placed;) {
    pollInput(mouse);
    if (!getEvent(&press)) continue;
    if (press.type == kEventKey && press.code == 27) {
      freeObjectRecord(object);
      showErrorMessage(lytres::kImportDropped);
      return 0;
    }
    if (press.type != kEventButtonDown) continue;
    if (!insideView(press.x, press.y)) {
      beep();
      waitButtonRelease();
      continue;
    }
    placed = dragBand(object, press, box);
  }
  box = normalisedBox(box);
  setObjectBoxRaw(object, isValidObjectBox(box) ? box : defaultBox);
  if (!addAndDraw(object)) {
    freeObjectRecord(object);
    return 0;
  }
  return object;
}

void cancelPendingCreation() {
  if (gCreate.pending != 0 && getToolMode() == kToolCreate) toggleRulerMarks();
  if (gCreate.pending != 0) freeObjectRecord(gCreate.pending);
  gCreate.pending = 0;
}

void beginCreation(Handle object) {
  if (countofKARDOObject() >= kMaxPageObjects) {
    reportObjectLimit();
    freeObjectRecord(object);
    gCreate.pending = 0;
    gCreate.textFrameTool = 0;
    return;
  }
  endTextEditing();
  deselectAll();
  if (auto* r = static_cast<std::uint8_t*>(globalLock(object))) {
    doc::putU16(r, kObjFlags, 0);
    globalUnlock(object);
  }
  gCreate.pending = object;
  setToolMode(kToolCreate);
  setToolCursor(kToolCreate);
  showStatusMessage(lytres::kCreationPrompt);
  shellState().toolPending = true;
  setRulerMarkPos(0, 0);
}

int rubberBandCreate(const EventRecord& event) {
  if (gCreate.pending == 0) return 0;
  if (!insideView(event.x, event.y)) {
    beep();
    resetMouseButton();
    clearEventQueue();
    waitTicks(4);
    return 0;
  }
  shellState().toolPending = true;
  showStatusText(" ");
  std::int16_t clip[4];
  videoGetClip(clip);
  ObjectBox b;
  if (!dragBand(gCreate.pending, event, b)) return 0;
  markModified();
  const int shift = getShiftState();
  const Handle object = gCreate.pending;
  auto* r = static_cast<std::uint8_t*>(globalLock(object));
  if (r == nullptr) return 0;
  const auto type = static_cast<ObjectType>(r[kObjType]);
  if (type != ObjectType::Line) {
    b = normalisedBox(b);
    if (b.right - b.left < kMinimumSize) b.right = b.left + kMinimumSize;
    if (b.bottom - b.top < kMinimumSize) b.bottom = b.top + kMinimumSize;
  }
  writeObjectBox(r, b);
  std::memset(r + kObjName, 0, kObjNameSize);
  const char* name = type == ObjectType::Line               ? "LINE"
                     : type == ObjectType::Rectangle        ? "RECTANGLE"
                     : type == ObjectType::RoundedRectangle ? "ROUNDED RECTANGLE"
                     : type == ObjectType::Ellipse          ? "ELLIPSE"
                                                            : "";
  doc::putText(r, kObjName, kObjNameSize, name);
  applyPen(r);
  const bool frame = type == ObjectType::Rectangle && gCreate.textFrameTool != 0;
  if (type == ObjectType::RoundedRectangle || type == ObjectType::Ellipse) r[kObjLineWidth] = 1;
  if (frame) styleAsFrame(r);
  globalUnlock(object);
  // A box the minimum pushed past the page's edge is refused, like every box off the page.
  if (type != ObjectType::Line && !isBoxOnPage(b)) {
    beep();
    videoSetClip(clip[0], clip[1], clip[2], clip[3]);
    return 0;
  }
  if (!addAndDraw(object)) return 0;
  gCreate.pending = 0;
  if ((shift & 3) != 0) {
    // The tool goes on with a copy, while the page has room for it (a text frame's copy is drawn as a
    // frame again; typing waits until the tool ends).
    if (countofKARDOObject() < kMaxPageObjects) gCreate.pending = duplicateObject(object);
    resetMouseButton();
    clearEventQueue();
    if (gCreate.pending != 0) return 0;
  }
  selectAndOutline(getTopObjectRef().handle);
  setUndoKind(kUndoCreated);
  resetCommandMode();
  if (frame) startTypingInNewFrame(object);
  gCreate.textFrameTool = 0;
  return 0;
}

void snapSelectedObject(int resize) {
  const Handle object = editorState().selectedObject;
  if (object == 0) return;
  const WorkspaceSettings& ws = editorState().workspace;
  if (ws.gridStepX < 1 || ws.gridStepY < 1) return;
  const ObjectBox old = getObjectBox(object);
  ObjectBox b = old;
  b.left = snapToGrid(old.left, ws.gridStepX);
  b.top = snapToGrid(old.top, ws.gridStepY);
  if (resize) {
    b.right = snapToGrid(old.right, ws.gridStepX);
    b.bottom = snapToGrid(old.bottom, ws.gridStepY);
  } else {
    b.right = b.left + (old.right - old.left);
    b.bottom = b.top + (old.bottom - old.top);
  }
  const bool line = selectedRef().type == static_cast<int>(ObjectType::Line);
  if (!(line ? isBoxOnPage(normalisedBox(b)) : isValidObjectBox(b))) return;
  xorObjectOutline(object);
  setObjectBoxRaw(object, b);
  xorObjectOutline(object);
}

void selectPointerTool() {
  setToolMode(kToolPointer);
  setArrowCursor();
}

void leaveTextTool() {
  endTextEditing();
  selectPointerTool();
}

void endToolPending() {
  showMenuPrompt();
  shellState().toolPending = false;
}

void resetCommandMode() {
  leaveTextTool();
  endToolPending();
}
