// Drivers for the tests: compiled from descriptions, written into a folder mapped as drive P: and loaded
// through the DOS layer on a running memory manager.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/printer/printer_driver.h"
#include "platform/dos/paths.h"
#include "tests/tables/memory_session.h"
#include "tools/prdcomp/driver_source.h"

namespace iktest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes compileDriver(const std::string& source) {
  return compileDriverSource(source, [](std::uint32_t) -> FaceMetrics { throw std::runtime_error("no faces here"); });
}

inline Bytes readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DriverSession : public MemorySession {
 protected:
  void SetUp() override {
    MemorySession::SetUp();
    dos::initDrives();
    ASSERT_TRUE(dos::mapDrive('P' - 'A', folder));
    setDriverDocument({});
  }

  void TearDown() override {
    unlockDriver();
    MemorySession::TearDown();
  }

  // Writes `bytes` as P:\NAME and loads it; the handle or 0.
  Handle load(const Bytes& bytes, const std::string& name = "TEST.PRD") {
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return loadDriverFile("P:\\" + name);
  }
};

}  // namespace iktest
