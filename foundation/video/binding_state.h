// The binding's own state, shared by its two source files.
#pragma once

#include <cstdint>

#include "foundation/video/video_binding.h"

struct VideoBinding {
  VideoState* state = nullptr;           // the driver's state table, from function 2
  std::uint16_t resolutionX = 0, resolutionY = 0;  // the display's own, cached at initialisation
  std::uint16_t dotSizeX = 0, dotSizeY = 0;
  std::uint16_t color = 0;
  std::uint16_t writeMode = kWriteModeNormal;
  std::uint16_t lineStyle = kLineStyleSolid;
  std::uint8_t pattern[8] = {};
  std::uint16_t textMode = 3;
  int lastShapeStyle = 0;
  const std::uint8_t* savedPattern = nullptr;  // the state table's pattern while an outline is drawn
  VideoParamBlock block = {};
};

extern VideoBinding binding;
