// Fuzz entry of the print job file: loaded through the DOS layer as the print manager loads it, judged,
// every record announced read field by field and its status word written back, and printed as
// ikjob dump prints it.
#include <span>

#include "print/job/job_file.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzztest::FuzzRun run;
  const std::string path = fuzztest::putFile("FUZZ.T$$", data, size);
  const Handle file = job::loadJobFile(path.c_str());
  if (file == kNoHandle) return 0;
  const auto* image = static_cast<const std::uint8_t*>(globalLock(file));
  const std::span<const std::uint8_t> bytes(image, globalSize(file));
  std::size_t sum = job::dumpJobImage(bytes).size();
  if (job::checkJobImage(bytes) == job::JobCheck::Ok) {
    for (int k = 1; k <= job::wordAt(bytes, job::kRecordCount); ++k) {
      const auto record = job::jobRecord(bytes, k);
      if (record.size() != job::kRecordSize) fuzztest::fail("a record of a checked job lies outside it");
      sum += job::textAt(record, job::kDocumentPath, job::kPathSize).size() +
             job::textAt(record, job::kDriverName, job::kDriverNameSize).size() +
             job::textAt(record, job::kOutputName, job::kPathSize).size() + record[job::kPageCount];
      job::writeRecordStatus(path.c_str(), k, job::RecordStatus::Done);
    }
    job::writeJobStatus(path.c_str(), job::JobStatus::Done);
  }
  globalUnlock(file);
  globalFree(file);
  fuzztest::keep(sum);
  return 0;
}
