// The program-wide status word that long operations clear before they start and read after a 0 result.
// It is defined once for the whole program with the toolkit's services (foundation/screen); the picture
// code only writes the values it owns (scaler.h, tiff_reader.h).
#pragma once

#include <cstdint>

extern std::uint16_t operationStatus;
