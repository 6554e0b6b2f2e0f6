// What every reader's fuzz entry shares. The machine starts once, on first input, on a scratch folder
// mapped as the current drive C: and as the program folder P:, with message services that show nothing;
// an entry writes its input there as a file, reads it as the programs do, and a FuzzRun around that
// checks afterwards that no memory block and no DOS file handle was left behind. A failed check prints
// what was left and aborts, so that the fuzzer keeps the input as a crash.
//
// An entry is `extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t)`: built with IK_FUZZ it
// links libFuzzer (AFL++ drives the same entry); otherwise replay_main.cpp runs the files it is given.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/services/program_services.h"
#include "tests/support/fuzz_run.h"

namespace fuzztest {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

namespace detail {
inline void quietMessage(int, const char*) {}
inline void quietMemory() {}
}  // namespace detail

// Maps the scratch folder as C: (current) and P: again, after a program's main set the drives up its own way.
inline void mapScratchDrives(const std::string& folder) {
  dos::mapDrive('C' - 'A', folder);
  dos::mapDrive('P' - 'A', folder);
  dos::setCurrentDrive('C' - 'A');
}

// The scratch folder (C: and P:), made and the machine started on first use; removed at exit.
inline const std::string& scratchFolder() {
  static const std::string folder = [] {
    std::string made = startMachine("fuzz");
    mapScratchDrives(made);
    ProgramServices services;
    services.showErrorMessage = detail::quietMessage;
    services.reportInsufficientMemory = detail::quietMemory;
    setProgramServices(services);
    static std::string removed = made;
    std::atexit([] { std::filesystem::remove_all(removed); });
    return made;
  }();
  return folder;
}

// Writes `bytes` as NAME in the scratch folder; its DOS path C:\NAME.
inline std::string putFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::ofstream(scratchFolder() + "/" + name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return "C:\\" + name;
}
inline std::string putFile(const std::string& name, const std::string& bytes) {
  return putFile(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Around a call of a program's main, which maps its drives from the current folder: the scratch folder
// is the current folder during the call, and the folder and drives are as they were afterwards (the
// fuzzer's own paths may be relative).
class InScratchFolder {
 public:
  InScratchFolder() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(scratchFolder()); }
  InScratchFolder(const InScratchFolder&) = delete;
  InScratchFolder& operator=(const InScratchFolder&) = delete;
  ~InScratchFolder() {
    std::filesystem::current_path(previous_);
    mapScratchDrives(scratchFolder());
  }

 private:
  std::filesystem::path previous_;
};

// Copies a file of the build's program folder into the scratch folder, once; false when it is missing.
inline bool copyProgramFile(const std::string& name) {
  std::error_code error;
  std::filesystem::copy_file(std::string(IK_PROGRAM_DIR) + "/" + name, scratchFolder() + "/" + name,
                             std::filesystem::copy_options::skip_existing, error);
  return !error;
}

// Keeps a value read from the input, so that the reads are not optimised away.
inline void keep(std::size_t value) {
  static volatile std::size_t sink = 0;
  sink = sink + value;
}

// Around one input: the memory in use and the file handles are as they were when it ends.
class FuzzRun {
 public:
  FuzzRun() : baseline_((scratchFolder(), memoryInUse())) {}
  FuzzRun(const FuzzRun&) = delete;
  FuzzRun& operator=(const FuzzRun&) = delete;
  ~FuzzRun() {
    if (memoryInUse() != baseline_) fail("memory blocks left in use after the input");
    if (!noFileLeftOpen(putFile("PROBE.$$$", nullptr, 0))) fail("a file handle left open after the input");
  }

 private:
  std::uint32_t baseline_;
};

}  // namespace fuzztest
