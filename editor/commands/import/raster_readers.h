// The raster picture readers: GEM IMG, PCX (also .PCC and .PCH), ART, MacPaint and the row-indexed
// format of type 9 each turn a 1-bit picture file into a bitmap (document/pictures/bitmap.h).
//
// What every reader keeps true:
//  1. The result is the handle of a new, unlocked bitmap, or 0 when there is no picture; a file that
//     cannot be opened gives 0 without a message.
//  2. The bitmap holds at most kImportMaxRowBytes bytes of rows; it starts white, so rows that a short
//     file does not reach stay white. A file that ends before its header does, or before its first
//     row, is damaged: message 2703 and no picture. So is one whose header describes a picture that
//     cannot be (no pixels, lines or rows too short or too long for it, no planes, a pixel size the
//     reader does not take), unless the reader has a message of its own for the case.
//  3. Every size, count and offset read from the file is checked before it is used; no run, pattern
//     or replication writes outside the row or the picture it belongs to.
//  4. The file is closed and nothing is left allocated whenever 0 is returned.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/memory/memory_manager.h"
#include "foundation/resources/resource_use.h"

inline constexpr std::uint32_t kImportMaxRowBytes = 65000;

// Messages of the resource file.
inline constexpr ResourceUse kMessageImgTooLarge = stringResource(2701);
inline constexpr ResourceUse kMessageImgPlanes = stringResource(2702);
inline constexpr ResourceUse kMessagePictureDamaged = stringResource(2703);
inline constexpr ResourceUse kMessageRasterTooLarge = stringResource(2801);
inline constexpr ResourceUse kRasterReaderResources[] = {kMessageImgTooLarge, kMessageImgPlanes, kMessagePictureDamaged,
                                                         kMessageRasterTooLarge};

// The texts of the PCX boxes.
inline constexpr const char* kPcxMultiPlaneText = "Inkstead does not support multi-plane PCX files.";
inline constexpr const char* kPcxTooLargeFormat = "Large PCX images not supported. [%d by %d]";

Handle loadIMG(std::string_view path);
Handle loadPCX(std::string_view path);
Handle loadART(std::string_view path);
Handle loadMacPaint(std::string_view path);
Handle loadIndexedRaster(std::string_view path);

// The one-line box with "< OK >" that the PCX reader shows (the message box's error box unless set;
// null puts it back).
using PictureMessageBox = int (*)(const char* text);
void setPictureMessageBox(PictureMessageBox box);
