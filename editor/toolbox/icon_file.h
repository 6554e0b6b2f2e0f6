// The layout editor's icon file (IK.ICO, or IK.ICC on a colour display) and pattern file (IK.PAT), read
// whole at start-up through the shared icon-file reader, the numbers of the icons it draws, and the
// drawing of one icon through the page view's one-plane image put.
#pragma once

#include <cstdint>

#include "foundation/icons/icon_file.h"
#include "foundation/memory/memory_manager.h"

// The icon numbers the layout editor draws.
namespace icon {
inline constexpr int kAlign = 7, kText = 8, kMatchSize = 10, kRunAround = 14, kLinkFrames = 15,
                     kUnlinkFrame = 16, kPointer = 18, kLine = 20, kRectangle = 21, kEllipse = 23,
                     kRoundedRectangle = 25, kLineStyle = 30, kFillPattern = 32, kTextArt = 33, kTextFrame = 36;
inline constexpr int kAlignLeft = 11, kAlignRight = 27, kAlignCentre = 12, kAlignFull = 28, kAlignTop = 45,
                     kAlignBottom = 46, kAlignMiddle = 47;
// The Rotate choices 0, 90, 180 and 270 degrees; 32 and 33 are toolbox pictures.
inline constexpr std::uint8_t kRotateChoices[] = {31, 48, 49, 34};
inline constexpr int kFlipAsImported = 37, kFlipMirror = 38, kFlipTopBottom = 39;
inline constexpr int kSplitTopBottom = 40, kSplitSideBySide = 41;
inline constexpr int kSpacing = 43;
inline constexpr int kOverflow = 44;
}  // namespace icon

// Every icon number above, for the test against the shipped files.
const int* namedIcons(int* count);

// Loads the icon file of the display (IK.ICC on a colour display when it can be read, else IK.ICO) from
// the program folder, `*colourMode` 3 for colour icons, else 0; `*chosen` names the file read. 0 when it is
// missing or damaged.
Handle loadIcons(int* colourMode, const char** chosen = nullptr);
Handle loadPatterns();
// Draws icon n (from 1) of the loaded file at (x, y): image mode 1 (drawIcon) or 3 (xorIcon, and the
// pressed tool cell); nothing for a number the file does not hold.
void drawIconImage(int x, int y, int n, std::uint16_t mode);
void drawIcon(int x, int y, int n);
void xorIcon(int x, int y, int n);
