// Little-endian fields of stored records, read and written at their byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace doc {

inline std::uint16_t u16At(const std::uint8_t* r, std::size_t at) {
  return static_cast<std::uint16_t>(r[at] | r[at + 1] << 8);
}
inline std::int16_t i16At(const std::uint8_t* r, std::size_t at) {
  return static_cast<std::int16_t>(u16At(r, at));
}
inline std::uint32_t u32At(const std::uint8_t* r, std::size_t at) {
  return std::uint32_t{u16At(r, at)} | std::uint32_t{u16At(r, at + 2)} << 16;
}
inline void putU16(std::uint8_t* r, std::size_t at, std::uint16_t v) {
  r[at] = static_cast<std::uint8_t>(v);
  r[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putU32(std::uint8_t* r, std::size_t at, std::uint32_t v) {
  putU16(r, at, static_cast<std::uint16_t>(v));
  putU16(r, at + 2, static_cast<std::uint16_t>(v >> 16));
}
// Copies `text` into a field of `size` bytes, cut to size - 1, NUL-filling the rest.
inline void putText(std::uint8_t* r, std::size_t at, std::size_t size, std::string_view text) {
  const std::size_t n = text.size() < size ? text.size() : size - 1;
  std::memset(r + at, 0, size);
  std::memcpy(r + at, text.data(), n);
}

}  // namespace doc
