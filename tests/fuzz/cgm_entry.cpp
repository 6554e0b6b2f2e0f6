// Fuzz entry of the CGM reader: the input converted in-process as mfconv converts a metafile, with a
// setting file chosen by the input's length (one plain, one skipping junk, skipping the picture and
// turning it); the exit code must be one of the converter's.
#include <cstdio>

#include "cgmconv/converter/converter.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/mfconv/mfconv_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzztest::scratchFolder();
    fuzztest::putFile("F.CFG", "IMAGEWIDTH 120; IMAGELENGTH 100; IMAGEBUFFERSIZE 1024; ENABLETRANSPARENCY;");
    fuzztest::putFile("J.CFG", "IMAGEWIDTH 100; IMAGELENGTH 120; SKIPJUNK; SKIPPICTURE; ROTATE90;");
    return std::freopen("/dev/null", "w", stdout) != nullptr;
  }();
  if (!ready) fuzztest::fail("the converter's folder cannot be set up");
  fuzztest::FuzzRun run;
  fuzztest::putFile("IN.CGM", data, size);
  std::string config = size % 2 ? "/J.CFG" : "/F.CFG";
  char* args[] = {const_cast<char*>("mfconv"), config.data(), const_cast<char*>("IN.CGM"), const_cast<char*>("OUT.TIF"), nullptr};
  int code = 0;
  {
    fuzztest::InScratchFolder here;
    code = mfconv::mfconvMain(4, args);
    std::remove("OUT.TIF");
  }
  if (!mfconv_test::knownExit(code)) fuzztest::fail("an exit code outside the converter's list");
  return 0;
}
