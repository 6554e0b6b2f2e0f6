// The sizes of the icon and pattern file layouts (foundation/icons/icon_file.h describes them), shared
// by their reader and by the icon compiler that writes them (tools/iconcomp).
#pragma once

#include <cstddef>

inline constexpr int kIconSide = 32;
inline constexpr int kMonoIconBytes = 128;
inline constexpr int kColourIconBytes = 512;
inline constexpr int kPatternFileSize = 256;
inline constexpr int kPatternCount = 32;
inline constexpr std::size_t kIconBlockLimit = 32768;  // the icons of one file fit one block
