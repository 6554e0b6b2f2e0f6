#include "platform/memory/extended.h"

#include <sys/mman.h>

#include <cstring>

#include "platform/memory/devices.h"
#include "platform/memory/dos_memory.h"
#include "platform/memory/machine_memory.h"

namespace memory {

namespace {

constexpr std::uint16_t kOurHandle = 1;

struct ExtendedMemory {
  bool open = false;
  std::uint8_t* bytes = nullptr;  // linear kExtendedBase onwards
  std::uint32_t size = 0;
  bool hmaTaken = false;
  bool blockAllocated = false;
  std::uint16_t blockKB = 0;
  std::uint8_t bootSegment[48] = {};
};

ExtendedMemory device;

ExtendedMemory& arena() {
  if (device.open) return device;
  device.open = true;
  const MachineMemory& settings = machineMemory();
  device.size = settings.extendedKB * 1024;
  if (device.size > 0) {
    void* bytes = mmap(nullptr, device.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
    device.bytes = bytes == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(bytes);
    if (device.bytes == nullptr) device.size = 0;
  }
  if (settings.vdiskKB > 0) {
    std::memcpy(device.bootSegment + 0x12, "VDISK", 5);
    const std::uint32_t firstFree = kExtendedBase + settings.vdiskKB * 1024;
    device.bootSegment[0x2C] = static_cast<std::uint8_t>(firstFree);
    device.bootSegment[0x2D] = static_cast<std::uint8_t>(firstFree >> 8);
    device.bootSegment[0x2E] = static_cast<std::uint8_t>(firstFree >> 16);
  }
  return device;
}

std::uint16_t freeKB(const ExtendedMemory& ext) {
  if (ext.blockAllocated || ext.size < kXmsBlockLinear - kExtendedBase) return 0;
  return static_cast<std::uint16_t>((ext.size - (kXmsBlockLinear - kExtendedBase)) / 1024);
}

std::uint32_t base24(const std::uint8_t* descriptor) {
  return descriptor[2] | descriptor[3] << 8 | std::uint32_t{descriptor[4]} << 16;
}

}  // namespace

void closeExtendedMemory() {
  if (device.bytes != nullptr) munmap(device.bytes, device.size);
  device = ExtendedMemory{};
}

bool xmsInstalled() { return machineMemory().xmsDriver; }

std::uint16_t xmsRequestHma(std::uint16_t, std::uint8_t& error) {
  ExtendedMemory& ext = arena();
  if (!machineMemory().xmsGrantsHma || ext.size < kXmsBlockLinear - kExtendedBase) {
    error = kXmsHmaMissing;
    return 0;
  }
  if (ext.hmaTaken) {
    error = kXmsHmaInUse;
    return 0;
  }
  ext.hmaTaken = true;
  return 1;
}

std::uint16_t xmsReleaseHma(std::uint8_t& error) {
  ExtendedMemory& ext = arena();
  if (!ext.hmaTaken) {
    error = kXmsHmaNotAllocated;
    return 0;
  }
  ext.hmaTaken = false;
  return 1;
}

std::uint16_t xmsGlobalEnableA20(std::uint8_t&) { return 1; }
std::uint16_t xmsGlobalDisableA20(std::uint8_t&) { return 1; }

std::uint16_t xmsQueryFree(std::uint16_t& totalKB, std::uint8_t& error) {
  const std::uint16_t kb = freeKB(arena());
  totalKB = kb;
  if (kb == 0) error = kXmsAllMemoryAllocated;
  return kb;
}

std::uint16_t xmsAllocate(std::uint16_t kb, std::uint16_t& handle, std::uint8_t& error) {
  ExtendedMemory& ext = arena();
  if (kb == 0 || kb > freeKB(ext)) {
    error = kXmsAllMemoryAllocated;
    return 0;
  }
  ext.blockAllocated = true;
  ext.blockKB = kb;
  handle = kOurHandle;
  return 1;
}

std::uint16_t xmsFree(std::uint16_t handle, std::uint8_t& error) {
  ExtendedMemory& ext = arena();
  if (!ext.blockAllocated || handle != kOurHandle) {
    error = kXmsInvalidHandle;
    return 0;
  }
  ext.blockAllocated = false;
  ext.blockKB = 0;
  return 1;
}

std::uint16_t xmsLock(std::uint16_t handle, std::uint32_t& linear, std::uint8_t& error) {
  if (!arena().blockAllocated || handle != kOurHandle) {
    error = kXmsInvalidHandle;
    return 0;
  }
  linear = kXmsBlockLinear;
  return 1;
}

std::uint16_t xmsUnlock(std::uint16_t handle, std::uint8_t& error) {
  if (!arena().blockAllocated || handle != kOurHandle) {
    error = kXmsInvalidHandle;
    return 0;
  }
  return 1;
}

bool biosExtendedMemoryKB(std::uint16_t& kb) {
  kb = static_cast<std::uint16_t>(arena().size / 1024);
  return kb != 0;
}

std::uint8_t biosBlockMove(const std::uint8_t* table, std::uint16_t words) {
  const std::uint8_t* source = table + 0x10;
  const std::uint8_t* destination = table + 0x18;
  const std::uint32_t length = std::uint32_t{words} * 2;
  const std::uint32_t sourceLimit = source[0] | source[1] << 8;
  const std::uint32_t destinationLimit = destination[0] | destination[1] << 8;
  if (length > sourceLimit + 1 || length > destinationLimit + 1) return kBiosMoveAddressError;
  std::uint8_t* from = linearPointer(base24(source), length);
  std::uint8_t* to = linearPointer(base24(destination), length);
  if (from == nullptr || to == nullptr) return kBiosMoveAddressError;
  std::memmove(to, from, length);
  return 0;
}

const std::uint8_t* bootVectorSegment() { return arena().bootSegment; }

std::uint16_t cpuType() { return machineMemory().cpuType; }

std::uint8_t* extendedPointer(std::uint32_t linear, std::uint32_t length) {
  ExtendedMemory& ext = arena();
  if (ext.bytes == nullptr || linear < kExtendedBase) return nullptr;
  const std::uint32_t offset = linear - kExtendedBase;
  if (offset > ext.size || length > ext.size - offset) return nullptr;
  return ext.bytes + offset;
}

}  // namespace memory
