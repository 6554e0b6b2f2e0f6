#include "print/backends/raster/driver_pointers.h"

#include <algorithm>

#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"

namespace {

DriverPointers pointers;

}  // namespace

const DriverPointers& driverPointers() { return pointers; }

int setDriverPointersFor(int resolutionIndex, int modeNumber) {
  const std::uint8_t* image = lockDriver();
  if (image == nullptr) {
    pointers = {};
    return 1;
  }
  pointers.driver = PrinterDriver{{image, globalSize(getDriverHandle())}};
  pointers.codes = pointers.driver.controlCodes();
  // A document composed for another printer may name a resolution this driver lacks: it prints at the
  // driver's nearest one, its first or its last.
  const int count = pointers.driver.resolutionCount();
  if (count > 0) resolutionIndex = std::clamp(resolutionIndex, 0, count - 1);
  pointers.resolution = pointers.driver.resolution(resolutionIndex);
  pointers.mode = pointers.driver.mode(modeNumber);
  return 0;
}

int setDriverPointers() {
  const Handle header = getDocHeader();
  if (header == 0) return 1;
  const auto* bytes = static_cast<const std::uint8_t*>(globalLock(header));
  if (bytes == nullptr) return 1;
  const int resolutionIndex = static_cast<std::int16_t>(doc::u16At(bytes, kHdrResolutionChoice));
  const int modeNumber = static_cast<std::int16_t>(doc::u16At(bytes, kHdrPrinterMode));
  globalUnlock(header);
  return setDriverPointersFor(resolutionIndex, modeNumber);
}
