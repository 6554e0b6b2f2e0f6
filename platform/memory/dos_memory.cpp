#include "platform/memory/dos_memory.h"

#include <sys/mman.h>

#include "platform/memory/devices.h"
#include "platform/memory/ems.h"
#include "platform/memory/extended.h"
#include "platform/memory/machine_memory.h"

namespace memory {

namespace {

struct ConventionalArena {
  std::uint8_t* bytes = nullptr;
  std::uint32_t size = 0;
  std::uint32_t base = 0;  // linear
  bool allocated = false;
};

ConventionalArena& arena() {
  static ConventionalArena arena;
  if (arena.bytes == nullptr) {
    arena.size = machineMemory().conventionalKB * 1024;
    arena.base = kConventionalTop - arena.size;
    if (arena.size > 0) {
      void* bytes = mmap(nullptr, arena.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      arena.bytes = bytes == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(bytes);
      if (arena.bytes == nullptr) arena.size = 0;
    }
  }
  return arena;
}

bool within(std::uint32_t linear, std::uint32_t length, std::uint32_t base, std::uint32_t size) {
  return linear >= base && linear - base <= size && length <= size - (linear - base);
}

}  // namespace

void closeConventionalMemory() {
  ConventionalArena& a = arena();
  if (a.bytes != nullptr) munmap(a.bytes, a.size);
  a = ConventionalArena{};
}

std::uint16_t dosAllocateMemory(std::uint16_t paragraphs, std::uint16_t& segment, std::uint16_t& largest) {
  ConventionalArena& a = arena();
  const std::uint32_t available = a.allocated ? 0 : a.size / 16;
  if (paragraphs == 0 || paragraphs > available) {
    largest = static_cast<std::uint16_t>(available > 0xFFFF ? 0xFFFF : available);
    return kDosInsufficientMemory;
  }
  a.allocated = true;
  segment = static_cast<std::uint16_t>(a.base / 16);
  return 0;
}

std::uint16_t dosFreeMemory(std::uint16_t segment) {
  ConventionalArena& a = arena();
  if (!a.allocated || segment != a.base / 16) return kDosInvalidBlock;
  a.allocated = false;
  return 0;
}

std::uint8_t* linearPointer(std::uint32_t linear, std::uint32_t length) {
  ConventionalArena& a = arena();
  if (a.bytes != nullptr && within(linear, length, a.base, a.size)) return a.bytes + (linear - a.base);
  const std::uint32_t frame = static_cast<std::uint32_t>(kPageFrameSegment) * 16;
  if (within(linear, length, frame, 65536)) return pageFrame() ? pageFrame() + (linear - frame) : nullptr;
  if (linear >= kExtendedBase) return extendedPointer(linear, length);
  return nullptr;
}

}  // namespace memory
