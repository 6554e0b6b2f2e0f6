// The extended pool: one block of the extended-memory driver when the driver grants the high memory
// area, else the memory above 1 MB (or above a VDISK) reached through the BIOS block move.
#include <cstring>

#include "foundation/memory/backends.h"
#include "foundation/memory/memory_state.h"
#include "platform/memory/extended.h"

namespace {

constexpr std::uint32_t kOneMB = 0x100000;
constexpr std::uint8_t kAccessData = 0x93;
constexpr int kSourceDescriptor = 0x10;
constexpr int kDestinationDescriptor = 0x18;

void putLimit(std::uint8_t* descriptor, std::uint32_t limit) {
  descriptor[0] = static_cast<std::uint8_t>(limit);
  descriptor[1] = static_cast<std::uint8_t>(limit >> 8);
}

// Fills a descriptor from a CON or EXT block; other types build nothing.
void describeBlock(std::uint8_t* descriptor, const HandleEntry& e) {
  if (typeOf(e) != kMemCon && typeOf(e) != kMemExt) return;
  putLimit(descriptor, e.length);
  descriptor[5] = kAccessData;
  if (typeOf(e) == kMemCon)
    setLinearDescriptor(descriptor, e.address);
  else
    setExtendedDescriptor(descriptor, e.address);
}

}  // namespace

void initExtended() {
  MemoryPool& ext = poolOf(kMemExt);
  ext = MemoryPool{};
  if (getCpuType() == 0x86) return;
  const std::uint32_t bytesPerKB = gMemory.mcb.bytesPerKB;
  if (xmsDetect()) {
    const std::uint16_t kb = xmsQueryFree();
    std::uint32_t linear = 0;
    if (kb == 0 || !xmsAllocate(kb)) return;
    if (!xmsLock(linear)) {
      xmsFreeBlock();
      return;
    }
    ext.total = kb * bytesPerKB;
    ext.base = linear;
    return;
  }
  std::uint16_t kb = 0;
  if (!memory::biosExtendedMemoryKB(kb) || kb == 0) return;
  ext.total = kb * bytesPerKB;
  ext.base = 0;
  const std::uint8_t* boot = memory::bootVectorSegment();
  if (std::memcmp(boot + 0x12, gMemory.mcb.vdiskName, 5) == 0) {
    const std::uint32_t firstFree = boot[0x2C] | boot[0x2D] << 8 | std::uint32_t{boot[0x2E]} << 16;
    ext.base = firstFree - kOneMB;
    ext.total -= ext.base;
  }
  ext.base += kOneMB;
}

void extFree() {
  MemoryPool& ext = poolOf(kMemExt);
  ext.total = 0;
  ext.used = 0;
  if (!gMemory.xmsPresent) return;
  if (gMemory.xmsHandle != 0) {
    xmsUnlock();
    xmsFreeBlock();
  }
  xmsReleaseHma();
}

std::uint8_t globalCopyExtended(Handle from, Handle to) {
  std::uint8_t table[48] = {};
  const HandleEntry& source = entryOf(from);
  describeBlock(table + kSourceDescriptor, source);
  describeBlock(table + kDestinationDescriptor, entryOf(to));
  putLimit(table + kSourceDescriptor, source.length);
  putLimit(table + kDestinationDescriptor, source.length);
  return biosCopyExtended(table, source.length);
}

// Every block has an even length, so the move of length / 2 words copies exactly the block.
std::uint8_t biosCopyExtended(std::uint8_t* table, std::uint32_t length) {
  return memory::biosBlockMove(table, static_cast<std::uint16_t>(length / 2));
}

void setLinearDescriptor(std::uint8_t* descriptor, std::uint32_t linear) {
  descriptor[2] = static_cast<std::uint8_t>(linear);
  descriptor[3] = static_cast<std::uint8_t>(linear >> 8);
  descriptor[4] = static_cast<std::uint8_t>(linear >> 16);
}

void setExtendedDescriptor(std::uint8_t* descriptor, std::uint32_t offset) {
  setLinearDescriptor(descriptor, poolOf(kMemExt).base + offset);
}

bool xmsDetect() {
  gMemory.xmsPresent = false;
  if (!memory::xmsInstalled()) return false;
  std::uint8_t error = 0;
  gMemory.xmsPresent = memory::xmsRequestHma(0xFFFF, error) == 1;
  return gMemory.xmsPresent;
}

bool isXmsPresent() { return gMemory.xmsPresent; }

int xmsEnableA20() {
  std::uint8_t error = 0;
  return memory::xmsGlobalEnableA20(error) == 1 ? 0 : -1;
}

int xmsDisableA20() {
  std::uint8_t error = 0;
  return memory::xmsGlobalDisableA20(error) == 1 ? 0 : -1;
}

std::uint16_t xmsQueryFree() {
  std::uint16_t totalKB = 0;
  std::uint8_t error = 0;
  return memory::xmsQueryFree(totalKB, error);
}

bool xmsAllocate(std::uint16_t kb) {
  std::uint8_t error = 0;
  return memory::xmsAllocate(kb, gMemory.xmsHandle, error) == 1;
}

bool xmsLock(std::uint32_t& linear) {
  std::uint8_t error = 0;
  return memory::xmsLock(gMemory.xmsHandle, linear, error) == 1;
}

void xmsUnlock() {
  std::uint8_t error = 0;
  memory::xmsUnlock(gMemory.xmsHandle, error);
}

void xmsFreeBlock() {
  std::uint8_t error = 0;
  memory::xmsFree(gMemory.xmsHandle, error);
  gMemory.xmsHandle = 0;
}

void xmsReleaseHma() {
  std::uint8_t error = 0;
  memory::xmsReleaseHma(error);
  gMemory.xmsPresent = false;
}

std::uint16_t getCpuType() { return memory::cpuType(); }

bool isHmaObtained() { return gMemory.xmsPresent; }

std::uint8_t* hmaAddress() {
  return gMemory.xmsPresent ? memory::extendedPointer(memory::kHmaLinear, memory::kHmaSize) : nullptr;
}
