// The icon file (IK.ICO mono icons of 32 rows of 4 bytes, or IK.ICC colour icons of 512 bytes on a colour
// display) and the pattern file IK.PAT (32 fill patterns of 8 rows), read whole at start-up, and the
// drawing of one icon.
//
// File layouts: IK.ICO and IK.ICC are a 16-bit icon count, then the icons in order (numbered from 1);
// IK.PAT is exactly 256 bytes.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

inline constexpr int kIconSide = 32;
inline constexpr int kMonoIconBytes = 128;
inline constexpr int kColourIconBytes = 512;
inline constexpr int kPatternFileSize = 256;
inline constexpr int kPatternCount = 32;

// The icon numbers the layout editor draws.
namespace icon {
inline constexpr int kAlign = 7, kText = 8, kMatchSize = 10, kRunAround = 14, kLinkFrames = 15,
                     kUnlinkFrame = 16, kPointer = 18, kLine = 20, kRectangle = 21, kEllipse = 23,
                     kRoundedRectangle = 25, kLineStyle = 30, kFillPattern = 32, kTextArt = 33, kTextFrame = 36;
inline constexpr int kAlignLeft = 11, kAlignRight = 27, kAlignCentre = 12, kAlignFull = 28, kAlignTop = 45,
                     kAlignBottom = 46, kAlignMiddle = 47;
inline constexpr int kRotateFirst = 31;  // the Rotate choices 0, 90, 180, 270 degrees: 31..34
inline constexpr int kFlipAsImported = 37, kFlipMirror = 38, kFlipTopBottom = 39;
inline constexpr int kSplitTopBottom = 40, kSplitSideBySide = 41;
inline constexpr int kSpacing = 43;
inline constexpr int kOverflow = 44;
}  // namespace icon

// Every icon number above, for the test against the shipped files.
const int* namedIcons(int* count);

// Loads the icon file of the display (IK.ICC on a colour display when present, else IK.ICO) from the
// program folder; 0 and a message when it is missing or damaged.
Handle loadIcons(int* colourMode);
Handle loadPatterns();
// Draws icon n (from 1) at (x, y): image mode 1 (drawIcon) or 3 (xorIcon); nothing for a number the file
// does not hold.
void drawIconImage(int x, int y, Handle icons, int n, std::uint16_t mode);
void drawIcon(int x, int y, int n);
void xorIcon(int x, int y, int n);
