// Objects > Flip Object and Rotate Object. Flip mirrors a picture left to right or flips it top to bottom;
// Rotate turns any object clockwise by quarter turns (a line about its start, a box or picture with its
// width and height exchanged about its top-left corner). A picture gets a new 1-bit bitmap and its crop
// record follows. The object's flags word keeps what was done (0x0100 mirrored, 0x0200 flipped, quarter
// turns in bits 10..13), and a picture is either flipped and mirrored or turned, never both.
//
// The new bitmap is built before anything of the object changes: when it cannot be built (no memory, or a
// block of 64 KB or more) the object keeps its box, bitmap and flags and the user is told.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

inline constexpr std::uint16_t kMirroredFlag = 0x0100, kFlippedFlag = 0x0200;
inline constexpr int kFlipTopBottom = 540;  // with the turn codes 90, 180, 270 and 450 (mirror)

// A new bitmap: `bitmap` turned clockwise by 90, 180 or 270, mirrored (450) or flipped (540); 0 for code
// 0 or 360, no bitmap, a result of 64 KB or more, or no memory. The source is left as it was.
Handle transformBitmap(Handle bitmap, int code);
// The crop record of a cropped picture file (left, top, right, bottom of the part shown, then 0, 0 and the
// whole picture's width and height) turned or mirrored with its bitmap.
void transformInnerBoxes(std::uint8_t* record, int code);

// The picture's bitmap transformed by `code` and stored with its crop record, its screen copy dropped;
// false, with the object as it was and the user told, when the new bitmap cannot be built.
bool transformPicture(Handle object, int code);

int getObjectRotation(std::uint16_t flags);  // quarter turns, 0..3
std::uint16_t withObjectRotation(std::uint16_t flags, int degrees);

// Turns the selected object by 90, 180 or 270 degrees: 0, or -1 when refused (too wide for the page, no
// memory for the turned bitmap).
int rotateSelectedObject(int angle);

int flipObjectCommand();
int rotateObjectCommand();
