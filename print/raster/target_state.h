// The one static drawing target, shared by the files of the raster library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "print/raster/raster.h"

struct RasterTarget {
  std::uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int rowBytes = 0;
  RasterClip clip;
  int colour = 1;
  int penWidth = 1;
  int penHeight = 1;
  RasterPattern pattern;
};

RasterTarget& rasterTarget();

inline std::uint8_t* targetRow(const RasterTarget& target, int y) {
  return target.bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(target.rowBytes);
}

inline bool insideClip(const RasterClip& clip, int x, int y) {
  return x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2;
}
