// The help file (IK.HLP, QV.HLP): its byte layout, with the one reader and the one writer of its records,
// shared by the help viewer and the help compiler.
//
//   header (32 bytes): 0 "KARDO" and a zero byte; 6 version (16-bit, 0..2); 8 index position (32-bit);
//                      12 index size in bytes (32-bit); 16..31 not used
//   index:  entries one after another: text position (32-bit, 0 = no text), text length (32-bit),
//           name length (16-bit), the name's bytes
//   texts:  13 ends a line; 01 in a line marks it highlighted; '*' is shown as the bullet 07h;
//           02, a 16-bit length n and n bytes of a 1-bit picture (width, height, rows; 1 = white)
//           whose top edge is the line it stands on
//
// The index is stored in reverse alphabetical order: the viewer numbers topics from the end, so topic 0
// is the last entry and the topic list reads A to Z.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace helpfile {

inline constexpr std::uint32_t kHeaderSize = 32;
inline constexpr std::uint16_t kMaxVersion = 2;
inline constexpr std::uint32_t kEntryHeadSize = 10;
// Reading the index stops this many bytes before its end: no entry is that short.
inline constexpr std::uint32_t kIndexTail = 6;

inline constexpr std::uint8_t kLineEnd = 13;
inline constexpr std::uint8_t kHighlightMark = 1;
inline constexpr std::uint8_t kPictureMark = 2;
inline constexpr std::uint8_t kBulletSource = '*';
inline constexpr std::uint8_t kBulletShown = 7;

// Lines are meant to hold at most this many visible characters.
inline constexpr int kLineColumns = 60;

struct Header {
  std::uint16_t version = 0;
  std::uint32_t indexPosition = 0;
  std::uint32_t indexSize = 0;
};

struct TopicEntry {
  std::uint32_t textPosition = 0;
  std::uint32_t textLength = 0;
  std::string name;
};

// Results of readHeader.
enum class HeaderCheck { Ok, Foreign, Short };

HeaderCheck readHeader(std::span<const std::uint8_t> bytes, Header& header);
void writeHeader(const Header& header, std::span<std::uint8_t, kHeaderSize> out);

// Reads the entry at `offset` of `index`; false when it does not fit there.
bool readEntry(std::span<const std::uint8_t> index, std::uint32_t offset, TopicEntry& entry, std::uint32_t& next);
void appendEntry(const TopicEntry& entry, std::vector<std::uint8_t>& out);

// The size of a picture record's bytes for its width and height; 0 when they are not positive.
std::uint32_t pictureBytes(int width, int height);

inline std::uint16_t u16At(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t u32At(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline void putU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace helpfile
