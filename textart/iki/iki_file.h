// The .IKI image file: a little-endian TIFF with one bilevel image (the rendered text art at the export
// resolution, in PackBits strips, each row packed on its own, 1 = white) and two private tags, 33714
// for the preview block (the same area at screen resolution, uncompressed) and 33715 for the objects
// block (the editable effect objects). The layout is fixed:
//
//   0 "II" 42, IFD offset 8 | 8 entry count 15 | 10 fifteen 12-byte entries | 190 next IFD 0
//   194 XResolution | 202 YResolution | 210 StripOffsets[n] | 210 + 4n StripByteCounts[n]
//   210 + 8n the strips | the objects block | the preview block (end of file)
//
// Entry 14 (tag 33714) lies at 166 and entry 15 (tag 33715) at 178; the reader looks only at 178.
// What the writer keeps true: the file at the given path is the old one or a whole new one, never a
// half-written one, since the image is written under a temporary name in the same folder first.
#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/memory/memory_manager.h"
#include "foundation/resources/resource_use.h"

inline constexpr std::uint16_t kIkiPreviewTag = 33714;
inline constexpr std::uint16_t kIkiObjectsTag = 33715;
inline constexpr int kIkiEntryCount = 15;
inline constexpr long kIkiPreviewEntry = 166;
inline constexpr long kIkiObjectsEntry = 178;
inline constexpr long kIkiStripArrays = 210;

// Messages of QV.RES.
inline constexpr ResourceUse kMessageTooManyObjects = stringResource(2101);
inline constexpr ResourceUse kMessageObjectReadError = stringResource(2102);
inline constexpr ResourceUse kMessageObjectWriteError = stringResource(2103);
inline constexpr ResourceUse kIkiFileResources[] = {kMessageTooManyObjects, kMessageObjectReadError,
                                                    kMessageObjectWriteError};

// Rows per strip and strip count for a width in dots and a height in rows. False for an image the
// format cannot hold: no rows, or rows of more than 4000 bytes (wider than 32000 dots).
struct IkiStripLayout {
  int rowsPerStrip = 0;
  int stripCount = 0;
};
bool ikiStripLayout(int width, int height, IkiStripLayout& layout);

using IkiNotify = int (*)(int rowsPerStrip);
using IkiSend = int (*)(std::FILE* file);

// Writes the image file: 0 on success; 1 when the file cannot be made or the image is too large for
// the format; else the first failing callback's result (or 1 for a failed write of the structure).
// fullNotify is called once with the rows per strip, fullSend once per strip (it writes that strip's
// packed rows), objSend writes the objects block and subSend the preview block.
int ikiWrite(const char* path, int width, int height, int xres, int yres, IkiNotify fullNotify,
             IkiSend fullSend, IkiSend objSend, IkiSend subSend);
// Reads the objects block of an image file through `readObjs`: 0; 1 when the file cannot be read or the
// reader failed; 2 when the 15th directory entry is not the objects tag.
int ikiRead(const char* path, IkiSend readObjs);

// Pieces for the callbacks: `rowCount` rows of `bytesPerRow` bytes, each row PackBits-packed on its own;
// and the preview block (width a multiple of 8). 0, or 1 on a write error.
int ikiWriteStripRows(std::FILE* file, const std::uint8_t* rows, int bytesPerRow, int rowCount);
int ikiWritePreviewBlock(std::FILE* file, int width, int height, const std::uint8_t* rows);

// The objects block from the object list: 0, 1 when the count cannot be written, else the result of
// writeEffectObject.
int objSend(std::FILE* file);
// One object: 0; 1 on a write error (after message 2103); 4 when the record cannot be locked.
int writeEffectObject(std::FILE* file, Handle object);
// readObjectsBlock(file, 0).
int readObjs(std::FILE* file);
// Reads the objects block into the list (emptied first when `clear` is not 0): 0; 1 when the count
// cannot be read or the objects would bring the list above 200 (message 2101); else the result of the
// first object that fails. Objects read before a failure stay in the list.
int readObjectsBlock(std::FILE* file, int clear);
// Reads one object and appends it: 0; 1 on a read error or a damaged record (message 2102); 3 when
// memory is short; 4 when a block cannot be locked; -1 when the list is full.
int readEffectObject(std::FILE* file);
