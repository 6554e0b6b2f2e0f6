// What the picture readers share: a new white bitmap locked for filling, and the reports of a failure.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

// A locked new white bitmap of width x height, its rows at *rows; 0 (nothing allocated) when the size is
// not positive, the block is too large, or memory or the lock fails.
Handle newLockedBitmap(int width, int height, std::uint8_t** rows);

// Beep and the program's insufficient-memory report.
void reportPictureMemory();
// A numbered message of the resource file.
void showPictureMessage(int id);
// The report of a file too short for what its header needs, or otherwise damaged; gives no picture (0).
Handle refuseDamagedPicture();
// The one-line box of the PCX reader.
void showPictureBox(const char* text);
