// Fuzz entry of the resume record: printed as ikjob dump prints it, and patched with a saved image's
// result and path as the text-art editor hands it back.
#include <span>

#include "print/job/job_file.h"
#include "tests/fuzz/fuzz_target.h"
#include "textart/iki/resume_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzztest::FuzzRun run;
  const std::string dumped = job::dumpResumeImage(std::span<const std::uint8_t>(data, size));
  const std::string path = fuzztest::putFile("FUZZ.R$$", data, size);
  if (patchResumeRecord(path.c_str(), "C:\\ART.IKI", kResumeImageSaved) == 0) {
    std::ifstream in(fuzztest::scratchFolder() + "/FUZZ.R$$", std::ios::binary);
    const std::string patched{std::istreambuf_iterator<char>(in), {}};
    if (patched.size() != size) fuzztest::fail("the patched resume record changed its length");
  }
  fuzztest::keep(dumped.size());
  return 0;
}
