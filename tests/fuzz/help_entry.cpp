// Fuzz entry of the help file reader: the input as the program's help file, opened, checked and indexed
// as the viewer does, every topic's name and text loaded and every line read and found; and printed back
// as helpcomp --dump prints it.
#include <cstring>

#include "foundation/help/help_viewer.h"
#include "tests/fuzz/compiler_dump.h"
#include "tools/helpcomp/help_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzztest::scratchFolder();
    setHelpFileName("FUZZ.HLP");
    return true;
  }();
  fuzztest::FuzzRun run;
  fuzztest::dumpOrRefuse(helpcomp::dumpHelpFile, {data, size});
  fuzztest::putFile("FUZZ.HLP", data, size);
  if (openHelpFile() == kHelpOk) {
    for (int topic = 0; topic < helpTopicCount() && topic < 64; ++topic) {
      char name[64];
      helpTopicName(topic, name, sizeof name);
      if (loadTopicText(topic) != kHelpOk) continue;
      const int lines = helpLineCount();
      std::uint32_t position = 0;
      char line[61];
      for (int n = 0; n < lines + 1 && getHelpLine(position, line) != 2; ++n) fuzztest::keep(std::strlen(line));
      for (int n = 0; n <= lines; n += 1 + lines / 8) {
        int pictureLine = 0;
        long picture = 0;
        fuzztest::keep(static_cast<std::size_t>(findHelpLine(n, &pictureLine, &picture)));
      }
    }
  }
  closeHelpFile();
  return ready ? 0 : 1;
}
