// The icon and pattern files of an editor's program folder, read whole at start-up, and the drawing of
// one icon. Both editors use them; each keeps its own file names and icon numbers.
//
// An icon file is a 16-bit icon count (low byte first), then the icons in order, numbered from 1, each
// 32 x 32: 128 bytes (32 rows of 4 bytes) in a mono file, 512 bytes (32 rows of four 4-byte planes) in a
// colour file, read on a colour display when it is there. A pattern file is exactly 256 bytes: 32 fill
// patterns of 8 rows. A damaged icon file (no count word, no icons, icons cut short, or icons that do not
// fit one 32K block) is refused rather than drawn from what is left of it, and the block kept holds the
// count word and the icons only, so no drawing reads past them. A colour icon goes to the driver's image
// put; a mono icon to the one-plane put the program passes, so each program keeps its own drawing path.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/icons/icon_format.h"
#include "foundation/memory/memory_manager.h"

struct IconFile {
  Handle block = kNoHandle;  // the count word, then the icons
  bool colour = false;       // icons of 512 bytes
};

// The icon count of an icon file's bytes, or 0 when the file is damaged.
int checkedIconCount(std::span<const std::uint8_t> file, int iconBytes);

// Reads `colourName` on a colour display when it can be read, else `monoName`, from the program folder;
// `*chosen` names the file read. No block when it is missing or damaged.
IconFile readIconFile(const char* monoName, const char* colourName, const char** chosen = nullptr);
// The 256 bytes of a program-folder pattern file in a new block; kNoHandle when it is missing or of any
// other size.
Handle readPatternFile(const char* name);

// Draws icon n (from 1) with its top-left corner at (x, y) in write mode `mode`; nothing for a number the
// file does not hold.
using MonoImagePut = void (*)(int x, int y, const void* image, std::uint16_t mode);
void putIcon(int x, int y, const IconFile& icons, int n, std::uint16_t mode, MonoImagePut putMono);
