// Fuzz entry of the settings file: the input as IK.INI of the program folder, loaded whole as the
// programs load it at start-up and saved back over itself, and printed back as inicomp --dump prints it.
#include <cstdlib>

#include "foundation/settings/user_settings.h"
#include "tests/fuzz/compiler_dump.h"
#include "tools/inicomp/settings_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzztest::scratchFolder();
    unsetenv("USERINI");
    return true;
  }();
  fuzztest::FuzzRun run;
  fuzztest::dumpOrRefuse(dumpSettingsFile, {data, size});
  fuzztest::putFile("IK.INI", data, size);
  if (loadUserIni() == kIniOk) {
    if (getUserIni() == kNoHandle) fuzztest::fail("settings loaded without a block");
    saveUserIni();
  }
  freeUserIni();
  return ready ? 0 : 1;
}
