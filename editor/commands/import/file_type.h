// The file-type detector: every file the user brings into the layout editor is classified by its first
// 32 bytes, the 10 bytes at offset 641 and its extension, in one fixed order of tests. Its answer decides
// whether a file opens as a document, which picture reader reads a picture and which text filter reads
// a word-processor file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/resources/resource_use.h"

// The warning before a Motorola-order TIFF picture.
inline constexpr ResourceUse kMotorolaTiffWarning = stringResource(677);
inline constexpr ResourceUse kFileTypeResources[] = {kMotorolaTiffWarning};

// ImportType values.
inline constexpr int kImportPlainText = 0;
inline constexpr int kImportClipArt = 1;
inline constexpr int kImportPcx = 2;
inline constexpr int kImportArt = 3;
inline constexpr int kImportMacPaint = 4;
inline constexpr int kImportGemImg = 5;
inline constexpr int kImportTiff = 6;
inline constexpr int kImportEps = 7;
inline constexpr int kImportGif = 8;
inline constexpr int kImportPrivateRaster = 9;
inline constexpr int kImportCancelled = 11;
inline constexpr int kImportDocument = 128;
inline constexpr int kImportWordProcessor129 = 129;
inline constexpr int kImportWordPerfect = 130;
inline constexpr int kImportWordForDos = 131;
inline constexpr int kImportTemplate = 133;
inline constexpr int kImportWordStar2000 = 136;
inline constexpr int kImportEbcdic = 137;
inline constexpr int kImportWordProcessor138 = 138;

// The type of the file at the DOS path; a Motorola-order TIFF asks the warning of message 677 first, and
// Esc there gives kImportCancelled. A file that cannot be read is judged by its name alone.
int detectFileType(const char* path);
// The tests on bytes already read (head: the first 32 bytes, middle: the 10 at offset 641, both zero
// beyond the file's end), without the TIFF warning: "MM" gives kImportTiff.
int classifyFileBytes(std::string_view path, std::span<const std::uint8_t, 32> head,
                      std::span<const std::uint8_t, 10> middle);
