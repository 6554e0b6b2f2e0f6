// A memory manager on an emulated machine, with the debug channel going to a file that tests read back.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/debug/debug.h"
#include "foundation/memory/memory_manager.h"
#include "platform/memory/machine_memory.h"
#include "tests/support/machine_presets.h"

namespace memtest {

inline std::vector<int> fatalCodes;
inline void recordFatal(int code) { fatalCodes.push_back(code); }

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ik-memtest-XXXXXX";
    folder = mkdtemp(pattern);
    setenv("TMP", folder.c_str(), 1);
    debugPath = folder + "/debug.log";
    setenv("PDEBUG", debugPath.c_str(), 1);
    debugInit();
    fatalCodes.clear();
  }

  void TearDown() override {
    globalShutdown();
    globalSetFatalHandler(noFatalHandler);
    globalSetFailureHandler(reportAllocFailure);
    unsetenv("PDEBUG");
    debugInit();
    std::filesystem::remove_all(folder);
  }

  // Starts the manager on a machine, with switches as on a command line.
  void start(const memory::MachineMemory& machine, std::vector<const char*> switches = {}) {
    globalShutdown();
    memory::setMachineMemory(machine);
    switches.insert(switches.begin(), "/opt/inkstead/IK.LYT");
    globalParseSwitches(static_cast<int>(switches.size()), switches.data());
    globalInit();
    globalSetFatalHandler(recordFatal);
    clearDebug();
  }

  std::vector<std::string> debugLines() const {
    std::ifstream in(debugPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> lines;
    std::string all = text.str();
    for (std::size_t at = 0; at < all.size();) {
      std::size_t end = all.find("\r\n", at);
      if (end == std::string::npos) end = all.size();
      lines.push_back(all.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  bool debugHas(const std::string& line) const {
    auto lines = debugLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  void clearDebug() { debugInit(); }

  // Files other than the debug file left in the temporary folder.
  std::vector<std::string> strayFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path() != debugPath) names.push_back(entry.path().filename().string());
    return names;
  }

  std::string folder;
  std::string debugPath;
};

inline const MemoryPool& pool(Pool which) { return globalControlBlock().pools[static_cast<int>(which)]; }

// Writes a pattern derived from a seed through a lock; returns the bytes written.
inline std::vector<std::uint8_t> writePattern(Handle handle, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(globalSize(handle));
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed * 131 + i * 7 + (i >> 8));
  auto* p = static_cast<std::uint8_t*>(globalLock(handle));
  if (p == nullptr) return {};
  std::copy(bytes.begin(), bytes.end(), p);
  globalUnlock(handle);
  return bytes;
}

inline std::vector<std::uint8_t> readBytes(Handle handle) {
  auto* p = static_cast<std::uint8_t*>(globalLock(handle));
  if (p == nullptr) return {};
  std::vector<std::uint8_t> bytes(p, p + globalSize(handle));
  globalUnlock(handle);
  return bytes;
}

// Every byte of each pool lies in exactly one free or used entry, and the used counts add up. Returns
// the first broken rule, or an empty text.
inline std::string checkInvariants() {
  const MemoryControlBlock& mcb = globalControlBlock();
  const std::uint8_t types[4] = {kMemCon, kMemExp, kMemExt, kMemVir};
  for (int p = 0; p < 4; ++p) {
    std::vector<const HandleEntry*> blocks;
    std::uint32_t used = 0;
    for (Handle h = 1; h <= kHandleCount; ++h) {
      const HandleEntry* e = globalEntry(h);
      if (e->length == 0 || (e->flags & kMemTypeMask) != types[p]) continue;
      if (e->length % 2 != 0) return "odd length of handle " + std::to_string(h);
      blocks.push_back(e);
      if (e->state != kEntryFree) used += e->length;
    }
    std::sort(blocks.begin(), blocks.end(), [](auto* a, auto* b) { return a->address < b->address; });
    std::uint32_t at = p == 0 ? mcb.pools[0].base : 0;
    for (const HandleEntry* e : blocks) {
      if (e->address != at) return "pool " + std::to_string(p) + ": gap or overlap at " + std::to_string(at);
      at += e->length;
    }
    const std::uint32_t end = (p == 0 ? mcb.pools[0].base : 0) + mcb.pools[p].total;
    if (at != end) return "pool " + std::to_string(p) + ": entries end at " + std::to_string(at);
    if (used != mcb.pools[p].used) return "pool " + std::to_string(p) + ": used count " +
                                          std::to_string(mcb.pools[p].used) + ", blocks " + std::to_string(used);
  }
  return "";
}

}  // namespace memtest
