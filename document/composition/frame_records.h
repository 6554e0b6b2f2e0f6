// The stored layout of a text frame: a 159-byte FrameHeader followed, in the same block, by its composed
// lines of 20 bytes each; line n (1-based) starts at 159 + 20 (n - 1). Distances are twips; words are
// little-endian (document/model/record_bytes.h).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kFrameHeaderSize = 159;
inline constexpr std::size_t kFrameLineSize = 20;

inline constexpr std::size_t kFrameId = 0;
inline constexpr std::size_t kFrameBox = 2;           // left, top, right, bottom (inclusive)
inline constexpr std::size_t kFrameFlags = 10;        // bit 0: composed and up to date
inline constexpr std::size_t kFrameName = 12;         // 20 bytes, "TEXT FRAME"
inline constexpr std::size_t kFramePage = 32;         // 1-based page on which it was made
inline constexpr std::size_t kFrameTopInset = 34;
inline constexpr std::size_t kFrameBottomInset = 36;
inline constexpr std::size_t kFrameStory = 38;
inline constexpr std::size_t kFrameTextStart = 40;    // 32-bit story offset of the first character
inline constexpr std::size_t kFrameLineCount = 44;
inline constexpr std::size_t kFrameLineCapacity = 46;
inline constexpr std::size_t kFrameLineIndex = 56;    // the line being composed; then the last composed
inline constexpr std::size_t kFrameRenderStart = 58;  // line from which the frame is next drawn
inline constexpr std::size_t kFrameNext = 60;
inline constexpr std::size_t kFramePrevious = 62;
inline constexpr std::size_t kFrameVerticalAlign = 64;  // 'T', 'C' or 'B'
inline constexpr std::size_t kFrameParagraphStyle = 65;  // 1-based, 0 none
inline constexpr std::size_t kFrameAttrs = 66;           // 93 bytes of TextAttrs

inline constexpr std::uint16_t kFrameComposed = 0x0001;
inline constexpr std::size_t kFrameNameSize = 20;

// Fields of a FrameLine, from the line's first byte.
inline constexpr std::size_t kLineStart = 0;        // 32-bit story offset
inline constexpr std::size_t kLineWidth = 4;
inline constexpr std::size_t kLineCount = 6;        // byte
inline constexpr std::size_t kLineFlags = 7;        // byte; bit 0 ends in an automatic hyphen
inline constexpr std::size_t kLineLeftIndent = 8;   // run-around indents
inline constexpr std::size_t kLineRightIndent = 10;
inline constexpr std::size_t kLineX = 12;
inline constexpr std::size_t kLineAscent = 14;
inline constexpr std::size_t kLineTop = 16;
inline constexpr std::size_t kLineHeight = 18;

inline constexpr std::uint8_t kLineHyphenated = 0x01;

inline constexpr std::size_t frameLineOffset(int n) { return kFrameHeaderSize + kFrameLineSize * (n - 1); }
inline constexpr std::size_t frameRecordSize(int lines) { return kFrameHeaderSize + kFrameLineSize * lines; }
