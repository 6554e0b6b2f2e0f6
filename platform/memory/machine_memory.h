// Settings of the emulated machine's memory: what the memory drivers and the BIOS of the emulated PC
// report and how they behave. Tests set them with setMachineMemory; otherwise they come from the
// environment (IK_CON_KB, IK_EMS_KB, IK_EMS_VERSION, IK_EMS_BAD_FRAME, IK_EMS_FAULT, IK_XMS, IK_XMS_HMA,
// IK_EXT_KB, IK_VDISK_KB, IK_CPU, IK_DISK_FREE), with defaults that give ample expanded and extended
// memory.
#pragma once

#include <cstdint>

namespace memory {

inline constexpr std::uint32_t kMaxConventionalKB = 600;
inline constexpr std::uint32_t kMaxEmsKB = 15360;       // keeps every expanded offset below 16 MB
inline constexpr std::uint32_t kMaxExtendedKB = 15360;  // extended memory ends below 16 MB

struct MachineMemory {
  std::uint32_t conventionalKB = 512;  // the largest free DOS block; it ends at 640 KB
  std::uint32_t emsKB = 8192;          // free expanded memory; 0: no EMS driver
  std::uint8_t emsVersion = 0x40;      // BCD, as function 46h reports it
  bool emsBadFrame = false;            // the page frame does not decode its four slots
  bool faultUnmappedSlots = false;     // a page-frame slot that is not mapped faults on access
  bool xmsDriver = true;               // an extended-memory driver is loaded
  bool xmsGrantsHma = true;            // ... and grants the high memory area
  std::uint32_t extendedKB = 8192;     // memory above 1 MB, as INT 15h function 88h reports it
  std::uint32_t vdiskKB = 0;           // a VDISK holding the first KB of extended memory
  std::uint16_t cpuType = 0x386;       // 86h, 186h, 286h or 386h
  std::int64_t diskFree = -1;          // free bytes on the swap folder's disk; -1: ask the file system

  // Fault injection under the swap file's transfers.
  bool failSwapSeek = false;   // a seek lands one byte off
  bool failSwapRead = false;   // a read returns two bytes fewer
  bool failSwapWrite = false;  // a write writes two bytes fewer
};

// The settings in force (from the environment until a test sets them).
const MachineMemory& machineMemory();

// Replaces the settings. The emulated devices are closed and come back with the new settings when next
// used, so call this only while the memory manager is shut down.
void setMachineMemory(const MachineMemory& settings);

// Changes the swap disk's free space and injected faults; unlike setMachineMemory, at any time.
void setSwapDisk(std::int64_t diskFree, bool failSeek, bool failRead, bool failWrite);

// The settings from the environment, with defaults for what is not set.
MachineMemory machineMemoryFromEnvironment();

// Closes every emulated device (DOS memory, EMS, XMS, extended memory).
void closeMemoryDevices();

}  // namespace memory
