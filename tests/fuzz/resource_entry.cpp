// Fuzz entry of the resource file reader: the input as the program's resource file, its index read at
// start-up, then every resource whose body the file holds read by id, walked as a dialog and read as a
// string where it is one; and printed back as rescomp --dump prints it. A fatal resource error for a
// body the file holds is a failure.
#include <cstring>
#include <span>

#include "foundation/resources/dialog_template.h"
#include "foundation/resources/resource_file.h"
#include "foundation/resources/resource_format.h"
#include "tests/fuzz/compiler_dump.h"
#include "tools/rescomp/resource_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzztest::scratchFolder();
    setResourceFailureHandler([](const char*) { fuzztest::fail("a fatal resource error"); });
    return true;
  }();
  fuzztest::FuzzRun run;
  const std::span<const std::uint8_t> file(data, size);
  fuzztest::dumpOrRefuse(dumpResourceFile, file);
  fuzztest::putFile("FUZZ.RES", data, size);
  const auto index = readResourceIndex(file);
  if (loadResourceIndex("FUZZ.RES") != 0) {
    if (index) fuzztest::fail("an index the format reads is refused by the loader");
    return ready ? 0 : 1;
  }
  if (!index) fuzztest::fail("the loader took an index that runs past the file");
  for (const ResourceIndexEntry& entry : *index) {
    const ResourceIndexEntry& first = *findResource(*index, entry.id);
    const auto body = resourceBody(file, first);
    if (!body) continue;
    std::uint16_t count = 0, length = 0;
    int error = 0;
    const Handle h = getResource(entry.id, &count, &length, &error);
    if (h != kNoHandle) globalFree(h);
    fuzztest::keep(walkPackedDialog(*body, count).items.size() + checkDialogBody(*body, count).size());
    if (stringResourceText(*body)) {
      Handle text = kNoHandle;
      if (const char* s = getResourceString(entry.id, &text)) fuzztest::keep(std::strlen(s));
      if (text != kNoHandle) {
        globalUnlock(text);
        globalFree(text);
      }
    }
  }
  freeResourceIndex();
  return 0;
}
