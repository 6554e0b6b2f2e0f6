// The program's shared status word: long operations (picture readers, the bitmap scaler, import
// filters) clear it before they start and read it after a 0 result.
//   0 nothing to report, 2 memory ran out, 3 a scaled picture would exceed 65000 bytes, 4 an import
//   file cannot be read or has not the expected form, 255 a drive did not answer, 1000 a row source
//   stopped the bitmap scaler.
#pragma once

#include <cstdint>

extern std::uint16_t operationStatus;
