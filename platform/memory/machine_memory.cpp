#include "platform/memory/machine_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/memory/devices.h"

namespace memory {

namespace {

std::optional<long long> numberVariable(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == 0) return std::nullopt;
  char* end = nullptr;
  long long value = std::strtoll(text, &end, 0);
  if (*end != 0) return std::nullopt;
  return value;
}

bool flagVariable(const char* name, bool fallback) {
  auto value = numberVariable(name);
  return value ? *value != 0 : fallback;
}

// "3.2", "4.0" or BCD as a number ("0x32").
std::uint8_t versionVariable(const char* name, std::uint8_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == 0) return fallback;
  if (std::strlen(text) == 3 && text[1] == '.' && text[0] >= '0' && text[0] <= '9' && text[2] >= '0' &&
      text[2] <= '9')
    return static_cast<std::uint8_t>((text[0] - '0') << 4 | (text[2] - '0'));
  auto value = numberVariable(name);
  return value ? static_cast<std::uint8_t>(*value) : fallback;
}

MachineMemory clamped(MachineMemory settings) {
  settings.conventionalKB = std::min(settings.conventionalKB, kMaxConventionalKB);
  settings.emsKB = std::min(settings.emsKB, kMaxEmsKB);
  settings.extendedKB = std::min(settings.extendedKB, kMaxExtendedKB);
  settings.vdiskKB = std::min(settings.vdiskKB, settings.extendedKB);
  return settings;
}

MachineMemory& current() {
  static MachineMemory settings = clamped(machineMemoryFromEnvironment());
  return settings;
}

}  // namespace

MachineMemory machineMemoryFromEnvironment() {
  MachineMemory settings;
#ifdef IK_SANITIZED
  settings.faultUnmappedSlots = true;
#endif
  if (auto kb = numberVariable("IK_CON_KB")) settings.conventionalKB = static_cast<std::uint32_t>(*kb);
  if (auto kb = numberVariable("IK_EMS_KB")) settings.emsKB = static_cast<std::uint32_t>(*kb);
  settings.emsVersion = versionVariable("IK_EMS_VERSION", settings.emsVersion);
  settings.emsBadFrame = flagVariable("IK_EMS_BAD_FRAME", settings.emsBadFrame);
  settings.faultUnmappedSlots = flagVariable("IK_EMS_FAULT", settings.faultUnmappedSlots);
  settings.xmsDriver = flagVariable("IK_XMS", settings.xmsDriver);
  settings.xmsGrantsHma = flagVariable("IK_XMS_HMA", settings.xmsGrantsHma);
  if (auto kb = numberVariable("IK_EXT_KB")) settings.extendedKB = static_cast<std::uint32_t>(*kb);
  if (auto kb = numberVariable("IK_VDISK_KB")) settings.vdiskKB = static_cast<std::uint32_t>(*kb);
  if (auto cpu = numberVariable("IK_CPU")) {
    // Given as 86, 186, 286, 386 (read as hexadecimal digits) or as 0x386.
    const char* text = std::getenv("IK_CPU");
    settings.cpuType = static_cast<std::uint16_t>(std::strncmp(text, "0x", 2) == 0 ? *cpu
                                                                                  : std::strtol(text, nullptr, 16));
  }
  if (auto bytes = numberVariable("IK_DISK_FREE")) settings.diskFree = *bytes;
  return settings;
}

const MachineMemory& machineMemory() { return current(); }

void setMachineMemory(const MachineMemory& settings) {
  closeMemoryDevices();
  current() = clamped(settings);
}

void setSwapDisk(std::int64_t diskFree, bool failSeek, bool failRead, bool failWrite) {
  MachineMemory& settings = current();
  settings.diskFree = diskFree;
  settings.failSwapSeek = failSeek;
  settings.failSwapRead = failRead;
  settings.failSwapWrite = failWrite;
}

void closeMemoryDevices() {
  closeConventionalMemory();
  closeExpandedMemory();
  closeExtendedMemory();
}

}  // namespace memory
