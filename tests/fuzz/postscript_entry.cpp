// Fuzz entry of psbureau's PostScript input: the input rewritten for a service bureau as psbureau
// rewrites a print file, with the shipped PSBUREAU.INI as its prolog; the exit code must be one of the
// program's.
#include <cstdio>
#include <string>

#include "printutils/psbureau/psbureau.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzztest::scratchFolder();
    return fuzztest::copyProgramFile("PSBUREAU.INI") && std::freopen("/dev/null", "w", stdout) != nullptr;
  }();
  if (!ready) fuzztest::fail("PSBUREAU.INI cannot be copied from the program folder");
  fuzztest::FuzzRun run;
  fuzztest::putFile("IN.PS", data, size);
  std::string in = fuzztest::scratchFolder() + "/IN.PS", out = fuzztest::scratchFolder() + "/OUT.PS";
  char* args[] = {const_cast<char*>("C:\\psbureau"), in.data(), out.data(), nullptr};
  int code = 0;
  {
    fuzztest::InScratchFolder here;
    code = psbureauMain(3, args);
  }
  if (code != kBureauConverted && code != kBureauReadFailed && code != kBureauNotPrintFile)
  {
    std::fprintf(stderr, "fuzz: psbureau exit code %d\n", code);
    fuzztest::fail("an exit code that an input file cannot cause");
  }
  std::remove(out.c_str());
  return 0;
}
