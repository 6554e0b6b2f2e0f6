// ikinput: a small graphical program for end-to-end tests of the input layer. It starts like the
// graphical programs (memory, video driver, IK.CUR, mouse), then polls with pollInput and prints every
// event it takes with getEvent to standard output, one line each:
//   key CODE SHIFT TIME     CODE in hexadecimal (ASCII, or the scan code x 256)
//   down X Y TIME / up X Y TIME
// The screen is white paper with a page view from (100, 100) to (539, 379). Tab selects the next tool mode
// (its cursor shows once the pointer moves inside the page view), W steps the wait cursor, Esc ends with 0.
#include <cstdio>
#include <string>

#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/video/video_binding.h"
#include "platform/dos/paths.h"
#include "platform/host/machine.h"

namespace {

bool pageView(PageViewRect* rect) {
  *rect = {100, 100, 379, 539};
  return true;
}

void startScreen() {
  const VideoState* state = videoGetState();
  if (state && state->graphicsOn) {
    videoAttach();
  } else {
    videoInit();
    videoBegin();
  }
  const std::uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  videoSetFillPattern(solid);
  videoSetColor(7);
  state = videoGetState();
  videoDrawBox(kShapeFilled, 0, 0, state->screenWidth - 1, state->screenHeight - 1);
}

// The last events, drawn black on white in the top rows, where the tests keep the pointer away.
void showLine(const std::string& line) {
  static int row = 0;
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  videoDrawText(8, 2 + 16 * (row++ % 4), (line + "                    ").c_str(), kModeInverse | 3);
}

void report(const EventRecord& event) {
  char line[80];
  if (event.type == kEventKey) {
    std::snprintf(line, sizeof line, "key %04X %d %lu", event.code, event.shift,
                  static_cast<unsigned long>(event.time));
  } else {
    std::snprintf(line, sizeof line, "%s %d %d %lu", event.type == kEventButtonDown ? "down" : "up",
                  event.x, event.y, static_cast<unsigned long>(event.time));
  }
  showLine(line);
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!host::attachMachine(error)) {
    std::fprintf(stderr, "ikinput: %s\n", error.c_str());
    return 4;
  }
  globalParseSwitches(argc, argv);
  globalInit();
  dos::initDrives();
  startScreen();
  if (loadCursors() != kCursorsLoaded) {
    std::fprintf(stderr, "File 'IK.CUR' not located!\n");
    return 4;
  }
  const int mouse = isMousePresent();
  if (mouse) {
    mouseDriverReset(videoGetState()->displayMode);
    setArrowCursor();
    showMouse();
  }
  setInputServices({pageView});
  for (;;) {
    pollInput(mouse);
    EventRecord event;
    while (getEvent(&event)) {
      if (event.type == kEventKey && event.code == 0) continue;  // a shift key held alone
      report(event);
      if (event.type != kEventKey) continue;
      if (event.code == 27) {
        globalShutdown();
        return 0;
      }
      if (event.code == 9) setToolMode(getToolMode() + 1);
      if (event.code == 'w') stepWaitCursor();
    }
  }
}
