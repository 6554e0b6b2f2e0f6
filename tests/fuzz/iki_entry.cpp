// Fuzz entry of the .IKI reader: the input's objects read as the text-art editor opens an image, then
// freed.
#include "tests/fuzz/fuzz_target.h"
#include "textart/iki/iki_file.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzztest::scratchFolder();
    lfInitImageState();
    setAutoSelectNew(0);
    return true;
  }();
  fuzztest::FuzzRun run;
  const int rc = ikiRead(fuzztest::putFile("FUZZ.IKI", data, size).c_str(), readObjs);
  if (rc < 0 || rc > 2) fuzztest::fail("the image reader gave a result outside its list");
  freeAllObjects();
  return ready ? 0 : 1;
}
