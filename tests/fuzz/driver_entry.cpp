// Fuzz entry of the printer driver reader: the input judged, walked through the record views unchecked,
// and, when the check accepts it, loaded through the DOS layer and asked every query. The driver loaded
// before the input (the shipped FAX.PRD) is loaded again afterwards, so that memory is as it was.
#include <vector>

#include "document/printer/printer_driver.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/printer_driver/driver_queries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzztest::scratchFolder();
    setDriverDocument({});
    return fuzztest::copyProgramFile("FAX.PRD") && loadDriverFile("P:\\FAX.PRD") != 0;
  }();
  if (!ready) fuzztest::fail("FAX.PRD cannot be loaded from the program folder");
  fuzztest::FuzzRun run;
  const std::vector<std::uint8_t> bytes(data, data + size);
  fuzztest::keep(iktest::walkViews(bytes));
  const DriverError error = checkDriverImage(bytes);
  const Handle loaded = loadDriverFile(fuzztest::putFile("FUZZ.PRD", data, size));
  if ((loaded != 0) != (error == DriverError::None)) fuzztest::fail("the loader and the check disagree");
  if (loaded == 0) return 0;
  if (!iktest::askEverything()) fuzztest::fail("a driver query answered outside its range");
  unlockDriver();
  setDriverDocument({});
  if (loadDriverFile("P:\\FAX.PRD") == 0) fuzztest::fail("FAX.PRD cannot be loaded again");
  return 0;
}
