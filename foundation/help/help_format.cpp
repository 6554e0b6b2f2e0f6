#include "foundation/help/help_format.h"

#include <algorithm>
#include <cstring>

namespace helpfile {

namespace {
constexpr char kSignature[6] = {'K', 'A', 'R', 'D', 'O', 0};
}

HeaderCheck readHeader(std::span<const std::uint8_t> bytes, Header& header) {
  if (bytes.size() < kHeaderSize) return HeaderCheck::Short;
  if (std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) return HeaderCheck::Foreign;
  header.version = u16At(bytes.data() + 6);
  header.indexPosition = u32At(bytes.data() + 8);
  header.indexSize = u32At(bytes.data() + 12);
  return header.version > kMaxVersion ? HeaderCheck::Foreign : HeaderCheck::Ok;
}

void writeHeader(const Header& header, std::span<std::uint8_t, kHeaderSize> out) {
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  std::memcpy(out.data(), kSignature, sizeof kSignature);
  putU16(out.data() + 6, header.version);
  putU32(out.data() + 8, header.indexPosition);
  putU32(out.data() + 12, header.indexSize);
}

bool readEntry(std::span<const std::uint8_t> index, std::uint32_t offset, TopicEntry& entry, std::uint32_t& next) {
  if (offset > index.size() || index.size() - offset < kEntryHeadSize) return false;
  const std::uint8_t* p = index.data() + offset;
  const std::uint16_t nameLength = u16At(p + 8);
  if (index.size() - offset - kEntryHeadSize < nameLength) return false;
  entry.textPosition = u32At(p);
  entry.textLength = u32At(p + 4);
  entry.name.assign(reinterpret_cast<const char*>(p + kEntryHeadSize), nameLength);
  next = offset + kEntryHeadSize + nameLength;
  return true;
}

void appendEntry(const TopicEntry& entry, std::vector<std::uint8_t>& out) {
  const std::size_t at = out.size();
  out.resize(at + kEntryHeadSize + entry.name.size());
  putU32(out.data() + at, entry.textPosition);
  putU32(out.data() + at + 4, entry.textLength);
  putU16(out.data() + at + 8, static_cast<std::uint16_t>(entry.name.size()));
  std::memcpy(out.data() + at + kEntryHeadSize, entry.name.data(), entry.name.size());
}

std::uint32_t pictureBytes(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  return 4 + static_cast<std::uint32_t>((width + 7) / 8) * static_cast<std::uint32_t>(height);
}

}  // namespace helpfile
