// The conventional pool and the far-pointer helpers.
#include "foundation/memory/backends.h"
#include "foundation/memory/memory_state.h"
#include "platform/memory/dos_memory.h"

namespace {
constexpr std::uint16_t kParagraphsKeptFree = 0x200;  // 8 KB stay for DOS and the run-time library
std::uint16_t conSegment = 0;
}  // namespace

int allocDosPool() {
  MemoryPool& con = poolOf(kMemCon);
  con = MemoryPool{};
  std::uint16_t segment = 0;
  std::uint16_t largest = 0;
  memory::dosAllocateMemory(0xFFFF, segment, largest);
  if (largest <= kParagraphsKeptFree) return -1;
  const std::uint16_t paragraphs = static_cast<std::uint16_t>(largest - kParagraphsKeptFree);
  if (memory::dosAllocateMemory(paragraphs, segment, largest) != 0) return -1;
  conSegment = segment;
  con.base = std::uint32_t{segment} * 16;
  con.total = std::uint32_t{paragraphs} * 16;
  gMemory.conBytes = memory::linearPointer(con.base, con.total);
  return 0;
}

void freeDosPool() {
  MemoryPool& con = poolOf(kMemCon);
  if (con.total != 0) memory::dosFreeMemory(conSegment);
  con.total = 0;
  con.used = 0;
  gMemory.conBytes = nullptr;
}

std::uint32_t normalizePointer(std::uint32_t farPointer) {
  const std::uint32_t offset = getPointerOffset(farPointer);
  const std::uint32_t segment = getPointerSegment(farPointer) + offset / 256 * 16;
  return (segment & 0xFFFF) << 16 | (offset & 0xFF);
}

std::uint32_t toLinearAddress(std::uint32_t value) {
  if (getPointerSegment(value) < 0x100) return value;
  return std::uint32_t{getPointerSegment(value)} * 16 + getPointerOffset(value);
}

std::uint32_t farPointerOf(std::uint32_t linear) { return (linear >> 8 << 4) << 16 | (linear & 0xFF); }
