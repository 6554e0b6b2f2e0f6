// The readers that make a picture-file page object (type 11) rather than a bare bitmap: GIF pictures
// (GIF87a, and GIF89a with its extension blocks passed over; a transparent colour is white paper),
// decoded and reduced to black and white, and EPS files, of which only the title and the bounding box
// are read.
//
// What the readers keep true:
//  1. The result is a new unlocked 144-byte object, or 0; nothing is left allocated and the file is
//     closed whenever 0 is returned.
//  2. A GIF object's bitmap is sized from the logical screen and starts white; decoded rows are cut to
//     its width and height, whatever the image descriptor says. A file that cannot be decoded at all
//     (not a GIF file, a bad code size, an image of no pixels) gives 0 and a message naming it, rather
//     than an empty picture.
//  3. The LZW decoder reads only codes that name an entry already made or the next one, and never
//     walks a string longer than its table.
//  4. An EPS box is used only when it has a positive size that fits the object's 16-bit words.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/memory/memory_manager.h"
#include "foundation/resources/resource_use.h"

// The message of a GIF file that cannot be decoded; %s is its path.
inline constexpr ResourceUse kMessageGifUnreadable = stringResource(2704, "s");
inline constexpr ResourceUse kGifReaderResources[] = {kMessageGifUnreadable};

inline constexpr std::uint16_t kPictureKindEps = 7;
inline constexpr std::uint16_t kPictureKindGif = 8;

// decodeGIF results.
inline constexpr std::int16_t kGifDone = 0;
inline constexpr std::int16_t kGifWriteFailed = -2;
inline constexpr std::int16_t kGifNotGif = -5;
inline constexpr std::int16_t kGifCannotOpen = -6;
inline constexpr std::int16_t kGifNoLineMemory = -10;
inline constexpr std::int16_t kGifBadCodeSize = -20;

// decodeGIF modes.
inline constexpr int kGifToBitsFile = 1;    // output: a DOS path (const char*); 1-bit rows
inline constexpr int kGifToBitmap = 2;      // output: a locked bitmap block (header and rows)
inline constexpr int kGifToGreyFile = 3;    // output: a DOS path (const char*); one byte per pixel

Handle loadGIF(std::string_view path);
std::int16_t decodeGIF(std::string_view path, int mode, void* output);

// The darkness in percent (0 white, 100 black) of a colour.
constexpr int gifDarkness(int red, int green, int blue) {
  return 100 - red * 30 / 255 - green * 59 / 255 - blue * 11 / 255;
}

Handle loadEPS(std::string_view path);
