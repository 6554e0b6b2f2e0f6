// The document header: the first 1024 bytes of every document and template file, held in memory in
// the same bytes. Offsets of its fields; words are little-endian (record_bytes.h).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kDocHeaderSize = 1024;
inline constexpr std::uint16_t kDocFormatVersion = 384;
inline constexpr const char* kDocSignature = "KARDO";

inline constexpr std::size_t kHdrSize = 0;
inline constexpr std::size_t kHdrSignature = 2;          // 6 bytes: "KARDO" and a zero byte
inline constexpr std::size_t kHdrVersion = 8;
inline constexpr std::size_t kHdrKept10 = 10;            // default 3, kept as stored
inline constexpr std::size_t kHdrPageCount = 18;
inline constexpr std::size_t kHdrCurrentPage = 20;       // 1-based, at the last store
inline constexpr std::size_t kHdrFirstPageNumber = 22;
inline constexpr std::size_t kHdrPageNumberStyle = 24;   // 1..6
inline constexpr std::size_t kHdrPageNumberPrefix = 26;  // 20 bytes
inline constexpr std::size_t kHdrPageNumberSuffix = 46;  // 20 bytes
inline constexpr std::size_t kHdrPageNumberFont = 66;
inline constexpr std::size_t kHdrPageNumberFlags = 68;
inline constexpr std::size_t kHdrKept70 = 70;            // default 1, kept as stored
inline constexpr std::size_t kHdrTextDisplay = 72;       // 1: text in the real fonts
inline constexpr std::size_t kHdrShowPictures = 74;
inline constexpr std::size_t kHdrKeepScaledCopies = 76;
inline constexpr std::size_t kHdrLayerWord = 78;
inline constexpr std::size_t kHdrPageWidth = 84;         // twips
inline constexpr std::size_t kHdrPageHeight = 86;
inline constexpr std::size_t kHdrGridFlags = 88;         // bit 0 shown, bit 15 snap
inline constexpr std::size_t kHdrGridSize = 90;
inline constexpr std::size_t kHdrDriverName = 92;        // 13 bytes, zero-filled
inline constexpr std::size_t kHdrDriverNameSize = 13;
inline constexpr std::size_t kHdrCropMarks = 105;        // byte, bit 0
inline constexpr std::size_t kHdrCropText1 = 106;        // 48 bytes
inline constexpr std::size_t kHdrCropText2 = 154;        // 48 bytes
inline constexpr std::size_t kHdrStyleTableSize = 206;   // 32-bit
inline constexpr std::size_t kHdrResolutionChoice = 212;
inline constexpr std::size_t kHdrPrinterMode = 214;
inline constexpr std::size_t kHdrPageNumberSize = 216;   // points; below 6 is taken as 12
inline constexpr std::size_t kHdrOrientation = 218;      // non-zero: landscape
inline constexpr std::size_t kHdrHeaderFooter = 256;     // six 64-byte entries
inline constexpr std::size_t kHdrEntrySize = 64;
inline constexpr std::size_t kHdrPagePositions = 640;    // 32 x 32-bit, 0 = never stored
inline constexpr std::size_t kHdrStoryPositions = 768;   // 64 x 32-bit
inline constexpr int kMaxPages = 32;
inline constexpr int kMaxStoryPositions = 64;

// A header/footer entry: font, point size (0 = the default font), style flags, text of 58 bytes.
inline constexpr std::size_t kEntryFont = 0;
inline constexpr std::size_t kEntryPointSize = 2;
inline constexpr std::size_t kEntryFlags = 4;
inline constexpr std::size_t kEntryText = 6;
inline constexpr std::size_t kEntryTextSize = 58;

// Zero-fills a 1024-byte header and sets the defaults of a new document.
void initDocHeaderBytes(std::uint8_t* header);
// The page-number point size of a header: below 6 is taken as 12.
int pageNumberPointSize(const std::uint8_t* header);
