// Mouse cursors and the tool mode.
//
// The cursor file holds 17 shapes of 64 bytes (16 words of screen mask, then 16 words of cursor mask,
// little-endian), shape n at byte n x 64, and nothing else: a file of any other size is refused. The file
// is read once into the cursor block; without the block every routine here does nothing, and the mouse
// driver's own pointer stays. Hot spots come from a built-in table by shape.
//
// Shapes with a fixed role: 0 arrow, 6 wait, 7 to 9 the wait animation; the others belong to the tool
// mode of the same number.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

inline constexpr int kCursorShapeCount = 17;
inline constexpr int kCursorShapeBytes = 64;
inline constexpr std::uint32_t kCursorFileBytes = kCursorShapeCount * kCursorShapeBytes;  // 1088

inline constexpr int kArrowCursor = 0;
inline constexpr int kWaitCursor = 6;

// Results of the loaders.
inline constexpr int kCursorsLoaded = 0;
inline constexpr int kCursorFileUnreadable = 1;  // cannot open, cannot read, or not 1088 bytes
inline constexpr int kCursorNoMemory = 3;
inline constexpr int kCursorLockFailed = 4;

// Reads IK.CUR from the program folder, once (with the block loaded already it returns 0 at once).
int loadCursors();
// The same for another cursor file of the program folder (the text-art editor's QV.CUR).
int loadCursorFile(const char* name);
Handle cursorBlock();  // 0 while not loaded

void setCursorShape(int index, int hotX, int hotY);
int getCursorShape();

int setToolMode(int mode);  // stores and returns mode & 3Fh
int getToolMode();
void setToolCursor(int mode);
void setArrowCursor();
void setWaitCursor();
void stepWaitCursor();  // 7, 8, 9, then the wait shape again
void resetMouse();      // after the display mode changed
