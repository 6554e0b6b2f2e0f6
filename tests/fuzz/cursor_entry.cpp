// Fuzz entry of the cursor file: the input loaded as a cursor file of the program folder (the block is
// kept once loaded, as the programs keep it: only the first file accepted is read), every shape set
// from it, and printed back as curcomp --dump prints it.
#include <string>

#include "foundation/input/cursors.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/curcomp/cursor_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzztest::scratchFolder();
  std::string source, error;
  const bool dumped = curcomp::dumpCursors({data, size}, source, error);
  if (dumped != (size == kCursorFileBytes)) fuzztest::fail("the dump takes a cursor file of the wrong size");
  fuzztest::putFile("FUZZ.CUR", data, size);
  const int loaded = loadCursorFile("FUZZ.CUR");
  if (loaded == kCursorsLoaded && cursorBlock() == kNoHandle) fuzztest::fail("cursors loaded without a block");
  fuzztest::FuzzRun run;
  for (int shape = 0; shape < kCursorShapeCount; ++shape) setCursorShape(shape, 0, 0);
  for (int mode = 0; mode < 20; ++mode) setToolCursor(mode);
  stepWaitCursor();
  setArrowCursor();
  return 0;
}
