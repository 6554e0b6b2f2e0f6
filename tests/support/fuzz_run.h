// The common ground of the reader fuzz targets: a memory manager started on a scratch folder mapped as
// drive C:, the seeded mutations of a valid file, and the checks after each run that no block and no
// file handle was left behind.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "foundation/memory/memory_manager.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace fuzztest {

// Starts the memory manager with its swap file in a new folder ik-NAME-XXXXXX of TMPDIR (or /tmp), which
// becomes the current drive C:; the folder's path.
inline std::string startMachine(const std::string& name) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/ik-" + name + "-XXXXXX";
  const std::string folder = mkdtemp(pattern.data());
  setenv("TMP", folder.c_str(), 1);
  const char* switches[] = {"IK.LYT"};
  globalParseSwitches(1, switches);
  globalInit();
  globalSetFailureHandler(noFailureHandler);
  dos::mapDrive(2, folder);
  dos::setCurrentDrive(2);
  return folder;
}

// Bytes in use in all the memory manager's pools.
inline std::uint32_t memoryInUse() {
  std::uint32_t used = 0;
  for (const auto& pool : globalControlBlock().pools) used += pool.used;
  return used;
}

// `edits` random changes: a byte, a bit, a run of large values, or the file cut short at a random
// place, keeping at least `keptOnCut` bytes before it. An emptied file takes no further edits.
inline void mutate(std::string& file, int edits, std::mt19937& random, std::size_t keptOnCut) {
  for (int e = 0; e < edits && !file.empty(); ++e) {
    const std::size_t at = random() % file.size();
    switch (random() % 4) {
      case 0: file[at] = static_cast<char>(random()); break;                        // one byte
      case 1: file[at] = static_cast<char>(file[at] ^ (1 << random() % 8)); break;  // one bit
      case 2:                                                                         // a large number
        for (std::size_t i = at; i < std::min(file.size(), at + 4); ++i) file[i] = static_cast<char>(0xFF - random() % 3);
        break;
      default: file.resize(at + keptOnCut); break;                                    // cut short
    }
  }
}

// Whether every file the readers opened is closed again: the next open of `path` gets the first free
// DOS handle, 5 (a leaked handle would soon use up the 20 DOS allows).
inline bool noFileLeftOpen(const std::string& path) {
  int probe = -1;
  if (dos::openFile(path, dos::OpenMode::Read, probe) != dos::kNoError || probe != 5) return false;
  dos::closeFile(probe);
  return true;
}

}  // namespace fuzztest
