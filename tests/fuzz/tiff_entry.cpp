// Fuzz entry of the TIFF reader: the input read as a picture object, as a text-art image's preview and
// row by row.
#include "document/model/document.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/pictures/tiff_reads.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzztest::scratchFolder();
    setViewScale(20, 20);
    return true;
  }();
  fuzztest::FuzzRun run;
  pictest::readEveryWay(fuzztest::putFile("FUZZ.TIF", data, size).c_str());
  return ready ? 0 : 1;
}
