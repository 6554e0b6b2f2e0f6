// Fuzz entry of one import reader, chosen when built (IK_FUZZ_READER, a number of import_readers.h):
// the input as the file that reader reads, imported into a new story, which is freed with all it got.
#include "document/stories/stories.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/import/import_readers.h"

static_assert(IK_FUZZ_READER >= 0 && IK_FUZZ_READER < importtest::kReaderCount);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzztest::scratchFolder();
    importtest::quietReaders();
    fuzztest::putFile("A.NAM", std::string(32, 'n'));
    return true;
  }();
  fuzztest::FuzzRun run;
  const std::string path = fuzztest::putFile(importtest::kReaderFiles[IK_FUZZ_READER], data, size);
  const std::uint16_t id = createStory(20, 0, 0);
  importtest::runReader(IK_FUZZ_READER, path, getStoryRecord(id));
  freeStories();
  return ready ? 0 : 1;
}
