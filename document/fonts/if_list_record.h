// IF.LST, the list of scalable typefaces: a file of 48-byte entries and nothing else; the number of
// entries is the file's length / 48 (bytes past the last whole entry are ignored).
//
//   offset 0   32 bytes  typeface name, NUL-terminated
//   offset 32  32-bit    scaler font id of the regular face (90000 + typeface)
//   offset 36  32-bit    font id of the italic face, 0 = none
//   offset 40  32-bit    font id of the bold face, 0 = none
//   offset 44  32-bit    font id of the bold italic face, 0 = none
//
// The first entry is the substitute for unknown scalable typefaces. Shared by the font layer's reader
// and the build-time compiler.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kIfEntrySize = 48;
inline constexpr std::size_t kIfNameSize = 32;
inline constexpr std::uint32_t kIfFontIdBase = 90000;
inline constexpr const char* kIfListName = "IF.LST";

enum class IfFace : std::uint8_t { Regular = 0, Italic = 1, Bold = 2, BoldItalic = 3 };

inline std::uint32_t ifEntryFontId(const std::uint8_t* entry, IfFace face) {
  const std::uint8_t* p = entry + kIfNameSize + 4 * static_cast<std::size_t>(face);
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

inline void putIfEntryFontId(std::uint8_t* entry, IfFace face, std::uint32_t id) {
  std::uint8_t* p = entry + kIfNameSize + 4 * static_cast<std::size_t>(face);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(id >> (8 * i));
}
