// Mouse cursors: the cursor block, the hot-spot tables, the wait animation and the tool mode.
#include "foundation/input/cursors.h"

#include <span>
#include <string>

#include "foundation/debug/debug.h"
#include "foundation/input/devices.h"
#include "foundation/video/video_binding.h"
#include "platform/dos/files.h"
#include "platform/host/machine.h"
#include "platform/mouse/mouse.h"

namespace {

constexpr int kHotX[kCursorShapeCount] = {-1, 0, 7, 8, 8, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 6, 1};
constexpr int kHotY[kCursorShapeCount] = {-1, 15, 8, 8, 8, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, -1, 1};

Handle cursors = kNoHandle;
int currentShape = 0;
int toolMode = 0;

bool validShape(int index) { return index >= 0 && index < kCursorShapeCount; }

// Reads the file into `block` when it is exactly one cursor file long.
bool readCursorFile(int handle, const char* name, std::span<std::uint8_t> block) {
  std::uint32_t length = 0;
  if (dos::seekFile(handle, 0, dos::SeekOrigin::End, length) != dos::kNoError) return false;
  if (length != block.size()) {
    debugPrintf("loadCursors: EXCEPTION - %s is %lu bytes, a cursor file is %lu", name,
                static_cast<unsigned long>(length), static_cast<unsigned long>(block.size()));
    return false;
  }
  std::uint32_t start = 0;
  std::size_t count = 0;
  if (dos::seekFile(handle, 0, dos::SeekOrigin::Start, start) != dos::kNoError) return false;
  return dos::readFile(handle, block, count) == dos::kNoError && count == block.size();
}

}  // namespace

int loadCursors() { return loadCursorFile("IK.CUR"); }

int loadCursorFile(const char* name) {
  if (cursors != kNoHandle) return kCursorsLoaded;
  const std::string path = std::string("P:\\") + name;
  int file = -1;
  if (dos::openFile(path, dos::OpenMode::Read, file) != dos::kNoError) return kCursorFileUnreadable;
  const Handle block = globalAlloc(0, kCursorFileBytes);
  if (block == kNoHandle) {
    dos::closeFile(file);
    return kCursorNoMemory;
  }
  auto* bytes = static_cast<std::uint8_t*>(globalLock(block));
  if (!bytes) {
    dos::closeFile(file);
    globalFree(block);
    return kCursorLockFailed;
  }
  const bool whole = readCursorFile(file, name, {bytes, kCursorFileBytes});
  dos::closeFile(file);
  if (!whole) {
    globalUnlockFree(block);
    return kCursorFileUnreadable;
  }
  globalUnlock(block);
  cursors = block;
  return kCursorsLoaded;
}

Handle cursorBlock() { return cursors; }

// A shape number beyond the file's 17 shapes (a tool mode up to 63) is not handed over.
void setCursorShape(int index, int hotX, int hotY) {
  if (cursors == kNoHandle || !validShape(index)) return;
  const auto* bytes = static_cast<const std::uint8_t*>(globalLock(cursors));
  if (!bytes) return;
  currentShape = index;
  setMouseShape(bytes + index * kCursorShapeBytes, hotX, hotY);
  globalUnlock(cursors);
  if (host::MachineSegment* m = host::machine()) m->mouse.shapeIndex = static_cast<std::uint16_t>(index);
}

int getCursorShape() { return currentShape; }

int setToolMode(int mode) {
  toolMode = mode & 0x3F;
  return toolMode;
}

int getToolMode() { return toolMode; }

void setToolCursor(int mode) {
  const int shape = mode & 0x3F;
  if (!validShape(shape)) return;
  setCursorShape(shape, kHotX[shape], kHotY[shape]);
}

void setArrowCursor() { setCursorShape(kArrowCursor, -1, -1); }

void setWaitCursor() { setCursorShape(kWaitCursor, 0, 0); }

void stepWaitCursor() {
  if (cursors == kNoHandle) return;
  const int next = (currentShape < kWaitCursor ? kWaitCursor : currentShape) + 1;
  if (next > 9) {
    setWaitCursor();
    return;
  }
  setCursorShape(next, 0, 0);
}

void resetMouse() {
  if (!isMousePresent()) return;
  const mouse::PointerState position = mouse::pointerState();
  hideMouse();
  const VideoState* state = videoGetState();
  mouseDriverReset(state ? state->displayMode : 0);
  setMousePosition(position.x, position.y);
  setToolCursor(currentShape);
  showMouse();
}
