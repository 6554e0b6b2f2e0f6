// The event queue and the poller, and the ruler position marks that the poller moves.
#include "foundation/input/events.h"

#include <algorithm>

#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/video/video_binding.h"

namespace {

EventRecord queue[kEventQueueSize];
int queued = 0;
InputServices programServices;

bool rulersShown = false;
bool marksFollow = true;   // false while a drag draws marks of its own
int markX = 0, markY = 0;  // the position the marks show; (0, 0) = none

void removeEvent(int index) {
  std::copy(queue + index + 1, queue + queued, queue + index);
  --queued;
}

bool pageView(PageViewRect& rect) { return programServices.pageViewRect && programServices.pageViewRect(&rect); }

bool insideView(const PageViewRect& view, int y, int x) {
  return view.top <= y && y <= view.bottom && view.left <= x && x <= view.right;
}

// While a tool is active: the arrow outside the page view, the tool's shape inside it, and the ruler
// marks following the pointer when that shape is the one they go with.
void trackPointer(int y, int x) {
  const int tool = getToolMode();
  if (tool == 0) return;
  PageViewRect view;
  if (!pageView(view) || !insideView(view, y, x)) {
    setArrowCursor();
    return;
  }
  if (getCursorShape() != tool) setToolCursor(tool);
  if (getCursorShape() != 1 || !marksFollow) return;
  toggleRulerMarks();
  setRulerMarkPos(x, y);
  toggleRulerMarks();
}

// One ruler mark: on colour screens the strip is inverted through an image, elsewhere an exclusive-or line.
void invertStrip(bool colour, int x1, int y1, int x2, int y2) {
  if (!colour) {
    videoXorLine(x1, y1, x2, y2);
    return;
  }
  std::uint8_t image[256];
  if (videoImageSize(x1, y1, x2, y2) > sizeof image) return;
  videoGetImage(x1, y1, x2, y2, image);
  videoPutImage(x1, y1, image, kModeInverse | kWriteModeNormal);
}

}  // namespace

void setInputServices(const InputServices& services) { programServices = services; }

int pollInput(int mouseFlag) {
  if (mouseFlag) {
    MouseState mouse;
    getMouseEvent(&mouse);
    if (mouse.code == kMouseDown || mouse.code == kMouseReleased) {
      queueEvent(mouse.code, 0, mouse.y, mouse.x, getShiftState());
    }
    if (mouseMoved()) trackPointer(mouse.y, mouse.x);
  }
  // A shift key held alone also makes a key event, of code 0, at every poll.
  const int key = readKey();
  const int shift = getShiftState();
  if (key != 0 || shift != 0) queueEvent(kEventKey, key, 0, 0, shift);
  return key;
}

int queueEvent(int type, int code, int y, int x, int shift) {
  if (queued == kEventQueueSize) return -1;
  EventRecord& event = queue[queued++];
  event.type = static_cast<std::uint16_t>(type);
  event.code = static_cast<std::uint16_t>(code);
  getTicks(&event.time);
  event.y = static_cast<std::int16_t>(y);
  event.x = static_cast<std::int16_t>(x);
  event.shift = static_cast<std::uint16_t>(shift);
  return 0;
}

int getEvent(EventRecord* event) {
  if (queued == 0) return 0;
  *event = queue[0];
  removeEvent(0);
  return 1;
}

int putBackEvent(const EventRecord* event) {
  return queueEvent(event->type, event->code, event->y, event->x, event->shift);
}

void clearEventQueue() { queued = 0; }

void flushInput(int mouseFlag) {
  clearEventQueue();
  for (;;) {
    pollInput(mouseFlag);
    if (queued == 0) return;
    clearEventQueue();
  }
}

void waitButtonRelease() {
  for (;;) {
    const int before = queued;
    pollInput(1);
    if (queued == before) return;
    bool onlyPresses = true;
    for (int i = queued - 1; i >= before; --i) {
      if (queue[i].type == kEventButtonDown) {
        removeEvent(i);
      } else {
        onlyPresses = false;
      }
    }
    if (!onlyPresses) return;
  }
}

void setRulersVisible(int flag) { rulersShown = flag != 0; }

void setRulerMarksFollow(int flag) { marksFollow = flag != 0; }

void setRulerMarkPos(int x, int y) {
  markX = x;
  markY = y;
}

void toggleRulerMarks() {
  if (!rulersShown || (markX == 0 && markY == 0)) return;
  std::int16_t clip[4];
  videoGetClip(clip);
  videoResetClip();
  xorRulerMarks(markX, markY, -1, -1);
  videoSetClip(clip[0], clip[1], clip[2], clip[3]);
}

void xorRulerMarks(int x1, int y1, int x2, int y2) {
  PageViewRect view;
  if (!pageView(view)) return;
  const VideoState* state = videoGetState();
  const bool colour = state && state->colorClass >= 3;
  // The vertical ruler is the band left of the view, the horizontal one the 16 rows above it.
  auto markRow = [&](int y) {
    if (y == -1 || y <= view.top || y >= view.bottom) return;
    invertStrip(colour, 0, y, colour ? 15 : view.left - 1, y);
  };
  auto markColumn = [&](int x) { invertStrip(colour, x, view.top - 16, x, colour ? view.top : view.top - 1); };
  hideMouse();
  markRow(y1);
  if (x1 != -1 && view.left < x1) markColumn(x1);
  markRow(y2);
  if (x2 != -1 && x2 < view.right) markColumn(x2);
  showMouse();
}
