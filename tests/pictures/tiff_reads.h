// What the TIFF fuzz runs do with each damaged file: read it as a picture object, as the preview of a
// text-art image and row by row through the row reader, freeing what each read made.
#pragma once

#include <vector>

#include "document/pictures/tiff_reader.h"
#include "foundation/memory/memory_manager.h"

namespace pictest {

inline void readEveryWay(const char* path) {
  if (const Handle object = LoadTIF(path); object != kNoHandle) {
    const auto* record = static_cast<const std::uint8_t*>(globalLock(object));
    const Handle data = static_cast<Handle>(record[38] | record[39] << 8);
    globalUnlock(object);
    globalFree(data);
    globalFree(object);
  }
  if (const Handle preview = getIKISubimage(path); preview != kNoHandle) globalFree(preview);
  TiffContext context;
  if (tiffOpen(path, &context) == 0) {
    std::vector<std::uint8_t> rows(4096);
    for (int row = 0; row < context.full.height && row < 40; ++row) tiffReadRows(kTiffFullImage, row, 1, rows);
    tiffClose();
  }
}

}  // namespace pictest
