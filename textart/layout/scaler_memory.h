// The scalable-font scaler's three memory areas in the text-art editor: a raster buffer, a work buffer and
// a character cache, sized at start-up (the environment's CG_RASTER, CG_BUFFER and CG_CACHE may replace the
// sizes) and placed in conventional memory or the high memory area for the whole run.
#pragma once

#include <cstdint>

// Placement codes: which areas lie in the high memory area.
inline constexpr int kAllConventional = 0;
inline constexpr int kRasterInHma = 1;
inline constexpr int kCacheInHma = 2;
inline constexpr int kRasterAndCacheInHma = 3;

// The sizes from the environment, defaults where unset, zero or not a number, and all defaults when they
// add up to more than 102400; returns the placement code.
int getMemSizes(std::uint32_t& raster, std::uint32_t& work, std::uint32_t& cache);
// The cache size when the high memory area is not in use: a two-inch 1-bit square at the export
// resolution, plus 1024.
std::uint32_t defaultCacheSize(int xres, int yres);
// Sizes and places the areas for the export resolution of the view and hands them to the scaler.
void lfFontInitMemory();
