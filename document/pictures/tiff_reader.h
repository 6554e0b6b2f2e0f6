// The TIFF and text-art image reader: imported pictures become picture-file page objects.
//
// It reads the bilevel subset of TIFF (one sample of one bit, uncompressed, CCITT 1-D modified Huffman
// (compression 2) or PackBits (32773), byte order "II" or "MM") and scales the picture to its box while
// reading it, through the bitmap scaler. A text-art image (.IKI: a TIFF whose first directory holds the
// private tags 33714 and then 33715) keeps its preview block, a bitmap at screen resolution, instead.
//
// What the reader keeps true:
//  1. Every offset, count and size read from a file is checked against the file and against the
//     limits of a bitmap (sizes up to 32767, blocks in one segment) before it is used; a directory chain
//     that loops or leaves the file ends the search.
//  2. Every failure ends with the file closed and nothing left allocated.
//  3. Rows come out in bitmap form: 1 = white, whatever the photometric reading of the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/memory/memory_manager.h"
#include "foundation/resources/resource_use.h"

// Directory kinds.
inline constexpr int kTiffFullImage = 1;
inline constexpr int kTiffReducedImage = 2;

inline constexpr std::uint16_t kTiffNoCompression = 1;
inline constexpr std::uint16_t kTiffModifiedHuffman = 2;
inline constexpr std::uint16_t kTiffPackBits = 32773;

inline constexpr std::uint16_t kTagIkiPreview = 33714;
inline constexpr std::uint16_t kTagIkiObjects = 33715;

// Picture-file kinds (object +46).
inline constexpr std::uint16_t kPictureKindTiff = 6;
inline constexpr std::uint16_t kPictureKindTextArt = 10;

// Image classes.
inline constexpr std::uint16_t kImageBilevel = 0;
inline constexpr std::uint16_t kImageGrey = 1;
inline constexpr std::uint16_t kImagePalette = 2;
inline constexpr std::uint16_t kImageRgb = 3;

// Messages of the resource file; %s is the file's path: no memory for the picture; not black and white;
// damaged; compressed in a form the reader does not decode.
inline constexpr ResourceUse kMessageNoBitmap = stringResource(1901, "s");
inline constexpr ResourceUse kMessageTypeNotSupported = stringResource(1902, "s");
inline constexpr ResourceUse kMessageReadFailed = stringResource(1903, "s");
inline constexpr ResourceUse kMessageCompressionNotSupported = stringResource(1904, "s");
inline constexpr ResourceUse kTiffReaderResources[] = {kMessageNoBitmap, kMessageTypeNotSupported, kMessageReadFailed,
                                                       kMessageCompressionNotSupported};

struct TiffImageRecord {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t photometric = 1;
  std::uint16_t imageClass = kImageBilevel;
};

// The state of one open file (cleared by tiffOpen).
struct TiffContext {
  std::string path;
  std::uint16_t compression = kTiffNoCompression;  // of directory 1
  TiffImageRecord reduced;                         // directory 2
  TiffImageRecord full;                            // directory 1
};

// A new type-11 picture-file object for the file, or 0 (a message was shown).
Handle LoadTIF(std::string_view path);

// Scales directory 1 of the file to targetWidth x targetHeight into a new bitmap (*bitmap), drawing rows
// at (screenX, screenY) unless screenX is -1. 0, or 1 after a reported failure.
int tiffScreenRead(std::string_view path, int targetWidth, int targetHeight, Handle* bitmap, int screenX,
                   int screenY, std::uint16_t flags);

// Whether the reader decodes pictures of this compression (uncompressed, CCITT 1-D, PackBits).
bool tiffCompressionSupported(std::uint16_t compression);
// The message that says why the rows of a picture opened as `context` could not be read: its
// compression, or damage.
int tiffRowFailureMessage(const TiffContext& context);

// Opens the file and loads the image records; -1 when it cannot be opened or is not a TIFF whose first
// full-image directory has a width and a height.
int tiffOpen(std::string_view path, TiffContext* context);
// Reads `rowCount` rows of the asked directory kind from `firstRow` into `buffer` as the file holds them
// (before any photometric inversion); the rows read, or 0.
int tiffReadRows(int kind, int firstRow, int rowCount, std::span<std::uint8_t> buffer);
// The row source of tiffScreenRead: row `row` of directory 1 into a one-row bitmap, 1 = white.
std::uint16_t tiffRowCallback(int row, std::uint8_t* buffer);
void tiffClose();

// The preview block of a text-art image, in a new handle; 0 after a logged failure.
Handle getIKISubimage(std::string_view path);

// The modified Huffman codes of ITU-T T.4 (terminating 0..63, make-up 64..1728, and the shared extended
// make-up codes 1792..2560), as text of '0' and '1', for whoever needs to write them.
struct HuffmanCode {
  const char* bits;
  int run;
};
std::span<const HuffmanCode> whiteRunCodes();
std::span<const HuffmanCode> blackRunCodes();
std::span<const HuffmanCode> extendedMakeUpCodes();
