// Emulated machines for the tests of the memory manager and of what is built on it: conventional
// memory only, with EMS, with XMS, with BIOS extended memory and a RAM disk, or with a swap file.
#pragma once

#include <cstdint>

#include "platform/memory/machine_memory.h"

namespace memtest {

// Conventional memory only, `conKB` of it: no EMS, XMS, extended memory or swap file.
inline memory::MachineMemory conOnly(std::uint32_t conKB = 256) {
  memory::MachineMemory m = memory::machineMemoryFromEnvironment();
  m.conventionalKB = conKB;
  m.emsKB = 0;
  m.xmsDriver = false;
  m.extendedKB = 0;
  m.vdiskKB = 0;
  m.diskFree = 0;  // no swap file
  return m;
}

inline memory::MachineMemory withEms(std::uint32_t conKB, std::uint32_t emsKB) {
  memory::MachineMemory m = conOnly(conKB);
  m.emsKB = emsKB;
  return m;
}

inline memory::MachineMemory withXms(std::uint32_t conKB, std::uint32_t extKB) {
  memory::MachineMemory m = conOnly(conKB);
  m.xmsDriver = true;
  m.xmsGrantsHma = true;
  m.extendedKB = extKB;
  return m;
}

inline memory::MachineMemory withBiosExtended(std::uint32_t conKB, std::uint32_t extKB, std::uint32_t vdiskKB) {
  memory::MachineMemory m = conOnly(conKB);
  m.extendedKB = extKB;
  m.vdiskKB = vdiskKB;
  return m;
}

inline memory::MachineMemory withSwap(std::uint32_t conKB, std::int64_t diskFree) {
  memory::MachineMemory m = conOnly(conKB);
  m.diskFree = diskFree;
  return m;
}

}  // namespace memtest
