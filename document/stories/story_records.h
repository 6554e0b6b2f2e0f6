// Stored layouts of stories and styles; words are little-endian (document/model/record_bytes.h).
//
// A story record is a 38-byte StoryHeader followed, in the same block, by its style runs of 10 bytes.
// Story text is 8-bit: 13 (CR) ends a paragraph and the text always ends with one; 9 (TAB) moves to the
// next tab stop; 31 marks a discretionary hyphen, which has no width.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kMaxStories = 64;
inline constexpr std::uint8_t kCharCR = 13;
inline constexpr std::uint8_t kCharTab = 9;
inline constexpr std::uint8_t kCharDiscretionary = 31;

// StoryHeader.
inline constexpr std::size_t kStoryHeaderSize = 38;
inline constexpr std::size_t kStoryId = 0;
inline constexpr std::size_t kStoryName = 2;  // 20 bytes
inline constexpr std::size_t kStoryNameSize = 20;
inline constexpr std::size_t kStoryText = 22;  // Handle of the text block, 0 = none
inline constexpr std::size_t kStoryLength = 24;    // 32-bit
inline constexpr std::size_t kStoryCapacity = 28;  // 32-bit
inline constexpr std::size_t kStoryRunCount = 32;
inline constexpr std::size_t kStoryRunCapacity = 34;
inline constexpr std::size_t kStoryFirstFrame = 36;

// StyleRun: three words and a 32-bit start offset. A character run holds flags, font and size; a style
// marker has word 1 = 0xFFFF, word 0 non-zero at a style's start and 0 at its end, word 2 the style's
// 0-based index in the style table.
inline constexpr std::size_t kRunSize = 10;
inline constexpr std::size_t kRunWord0 = 0;
inline constexpr std::size_t kRunWord1 = 2;
inline constexpr std::size_t kRunWord2 = 4;
inline constexpr std::size_t kRunStart = 6;
inline constexpr std::uint16_t kRunStyleMarker = 0xFFFF;

inline constexpr std::size_t storyRunOffset(int n) { return kStoryHeaderSize + kRunSize * n; }
inline constexpr std::size_t storyRecordSize(int runs) { return kStoryHeaderSize + kRunSize * runs; }

// Style table: a 2-byte head, then StyleRecords of 135 bytes; style n (1-based) at 2 + 135 (n - 1).
inline constexpr std::size_t kStyleTableHead = 2;
inline constexpr std::size_t kStyleRecordSize = 135;
inline constexpr std::size_t kStyleName = 95;  // 24 bytes
inline constexpr std::size_t kStyleNameSize = 24;
inline constexpr std::uint8_t kStyleFieldUnset = 255;  // low byte of a field that a style leaves alone

// TextAttrs: 93 bytes stored with a frame; composition and drawing work on a 123-byte copy.
inline constexpr std::size_t kTextAttrsSize = 93;
inline constexpr std::size_t kWorkingAttrsSize = 123;
inline constexpr std::size_t kAttrFlags = 0;
inline constexpr std::size_t kAttrFont = 2;
inline constexpr std::size_t kAttrSize = 4;
inline constexpr std::size_t kAttrTabPositions = 6;  // 16 words, twips from the frame's left edge
inline constexpr std::size_t kAttrTabTypes = 38;     // 16 letters: 'L' left, 'D' decimal
inline constexpr int kTabStops = 16;
inline constexpr std::size_t kAttrKerning = 54;
inline constexpr std::size_t kAttrKernThreshold = 56;  // pairs are kerned only above this point size
inline constexpr std::size_t kAttrAlignment = 58;      // byte: 'L', 'C', 'R' or 'F'
inline constexpr std::size_t kAttrCharSpacing = 59;
inline constexpr std::size_t kAttrLineSpacing = 61;
inline constexpr std::size_t kAttrParaSpacing = 63;
inline constexpr std::size_t kAttrLeftMargin = 65;
inline constexpr std::size_t kAttrRightMargin = 67;
inline constexpr std::size_t kAttrFirstIndent = 69;
inline constexpr std::size_t kAttrParaSettings = 71;  // 4 bytes
inline constexpr std::size_t kAttrHyphenation = 75;   // byte
inline constexpr std::size_t kAttrHyphenSettings = 77;  // three words
inline constexpr std::size_t kAttrWork115 = 115;
inline constexpr std::size_t kAttrWork117 = 117;
inline constexpr std::size_t kAttrWork119 = 119;  // 4 bytes

// Style flags (shared with page numbers and header/footer entries) are the font layer's:
// document/fonts/scalable_fonts.h.
