// The expanded pool: every free EMS page, reached through the four slots of the page frame.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "foundation/memory/backends.h"
#include "foundation/memory/memory_state.h"
#include "platform/memory/ems.h"

namespace {

void putU16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

// One side of a move record: conventional memory at a linear address, or the pool at an EXP offset.
void putConSide(std::uint8_t* side, std::uint32_t linear) {
  const std::uint32_t far = farPointerOf(linear);
  side[0] = 0;
  putU16(side + 1, 0);
  putU16(side + 3, getPointerOffset(far));
  putU16(side + 5, getPointerSegment(far));
}

void putExpSide(std::uint8_t* side, std::uint32_t address) {
  side[0] = 1;
  putU16(side + 1, gMemory.emsHandle);
  putU16(side + 3, static_cast<std::uint16_t>(address % kEmsPageSize));
  putU16(side + 5, static_cast<std::uint16_t>(address / kEmsPageSize));
}

std::uint8_t moveRecord(std::uint32_t length, bool fromCon, std::uint32_t from, bool toCon, std::uint32_t to) {
  std::uint8_t record[18];
  putU16(record, static_cast<std::uint16_t>(length));
  putU16(record + 2, static_cast<std::uint16_t>(length >> 16));
  fromCon ? putConSide(record + 4, from) : putExpSide(record + 4, from);
  toCon ? putConSide(record + 11, to) : putExpSide(record + 11, to);
  return emsMove(record);
}

}  // namespace

void initEms() {
  MemoryPool& exp = poolOf(kMemExp);
  exp = MemoryPool{};
  gMemory.emsPages = 0;
  if (std::memcmp(memory::emsDeviceHeader() + 0x0A, gMemory.mcb.emsDeviceName, 8) != 0) return;
  std::uint8_t version = 0;
  if (memory::emsGetVersion(version) != 0 || version >> 4 < 4) return;
  std::uint16_t unallocated = 0;
  std::uint16_t total = 0;
  if (memory::emsGetPageCounts(unallocated, total) != 0) return;
  std::uint16_t handle = 0;
  if (memory::emsAllocatePages(unallocated, handle) != 0) return;
  gMemory.emsPages = unallocated;
  gMemory.emsHandle = handle;
  gMemory.mcb.emsOrSwapHandle = handle;
  exp.total = std::uint32_t{unallocated} * kEmsPageSize;
  std::uint16_t segment = 0;
  memory::emsGetPageFrame(segment);
  exp.base = std::uint32_t{segment} * 16;
  gMemory.frame = memory::pageFrame();
  emsTestFrame();
}

void emsTestFrame() {
  for (std::uint8_t slot = 0; slot < kFrameSlots; ++slot) memory::emsMapPage(slot, 0, gMemory.emsHandle);
  std::uint8_t* frame = gMemory.frame;
  frame[0] = 0x34;
  frame[1] = 0x12;
  bool decodes = true;
  for (std::uint32_t offset : {0x4000u, 0x8000u, 0xC000u})
    decodes = decodes && frame[offset] == 0x34 && frame[offset + 1] == 0x12;
  if (!decodes) {
    emsFree();
    return;
  }
  std::fill(std::begin(gMemory.driverShows), std::end(gMemory.driverShows), -2);
  emsMapSlots();
}

// All four slots in one driver call, so that a block over several pages costs the emulation one remap.
// No call at all when the driver shows what the slot map asks already; a free slot is left showing its
// page unless unmapped slots fault, where unmapping catches a pointer kept past its unlock.
std::uint8_t emsMapSlots() {
  const bool unmap = memory::emsUnmappedSlotsFault();
  bool shown = true;
  for (int slot = 0; slot < kFrameSlots; ++slot) {
    const std::int16_t page = gMemory.mcb.slotMap[slot];
    shown = shown && (page == kSlotFree ? !unmap || gMemory.driverShows[slot] == kSlotFree
                                        : gMemory.driverShows[slot] == page);
  }
  if (shown) return 0;
  memory::EmsPagePair pairs[kFrameSlots];
  for (std::uint8_t slot = 0; slot < kFrameSlots; ++slot) {
    const std::int16_t page = gMemory.mcb.slotMap[slot];
    pairs[slot] = {page == kSlotFree ? memory::kUnmapPage : static_cast<std::uint16_t>(page), slot};
  }
  if (std::uint8_t status = memory::emsMapPages(pairs, gMemory.emsHandle)) {
    std::fill(std::begin(gMemory.driverShows), std::end(gMemory.driverShows), -2);
    return status;
  }
  for (int slot = 0; slot < kFrameSlots; ++slot) {
    const std::int16_t page = gMemory.mcb.slotMap[slot];
    if (page != kSlotFree && gMemory.driverShows[slot] != page) gMemory.slotMappedAt[slot] = ++gMemory.mappings;
    if (page != kSlotFree || unmap) gMemory.driverShows[slot] = page;
  }
  return 0;
}

std::uint8_t emsMove(const std::uint8_t* record) { return memory::emsMoveRegion(record); }

void emsFree() {
  MemoryPool& exp = poolOf(kMemExp);
  exp.total = 0;
  exp.used = 0;
  if (gMemory.emsPages != 0) memory::emsDeallocatePages(gMemory.emsHandle);
  gMemory.emsPages = 0;
  gMemory.frame = nullptr;
}

std::uint16_t emsPageCount(std::uint32_t address, std::uint32_t length) {
  return static_cast<std::uint16_t>((address % kEmsPageSize + length) / kEmsPageSize + 1);
}

std::uint16_t emsLongestFreeRun() {
  std::uint16_t longest = 0;
  std::uint16_t run = 0;
  for (int slot = 0; slot < kFrameSlots; ++slot) {
    run = gMemory.mcb.slotMap[slot] == kSlotFree ? run + 1 : 0;
    if (run > longest) longest = run;
  }
  return longest;
}

int emsFindSharedSlots(std::uint16_t count, std::uint32_t firstPage) {
  for (int first = 0; first + count <= kFrameSlots; ++first) {
    int slot = first;
    while (slot < first + count && gMemory.slotLocks[slot] != 0 &&
           gMemory.mcb.slotMap[slot] == static_cast<std::int32_t>(firstPage + (slot - first)))
      ++slot;
    if (slot == first + count) return first;
  }
  return -1;
}

// Remapping a slot costs the emulation a system call, so among the free runs long enough the one that
// still shows the block's pages is taken, else the one mapped longest ago; ties go to the lowest slot.
int emsFindFreeSlots(std::uint16_t count, std::uint32_t firstPage) {
  int best = -1;
  std::uint32_t bestAge = 0;
  for (int first = 0; first + count <= kFrameSlots; ++first) {
    int slot = first;
    bool shows = true;
    std::uint32_t newest = 0;
    for (; slot < first + count && gMemory.mcb.slotMap[slot] == kSlotFree; ++slot) {
      shows = shows && gMemory.driverShows[slot] == static_cast<std::int32_t>(firstPage + (slot - first));
      newest = std::max(newest, gMemory.slotMappedAt[slot]);
    }
    if (slot != first + count) continue;
    if (shows) return first;
    if (best < 0 || newest < bestAge) {
      best = first;
      bestAge = newest;
    }
  }
  return best;
}

std::uint8_t emsMoveConToExp(std::uint32_t conAddress, std::uint32_t expAddress, std::uint32_t length) {
  return moveRecord(length, true, conAddress, false, expAddress);
}

std::uint8_t emsMoveExpToCon(std::uint32_t expAddress, std::uint32_t conAddress, std::uint32_t length) {
  return moveRecord(length, false, expAddress, true, conAddress);
}

std::uint8_t emsMoveExpToExp(std::uint32_t from, std::uint32_t to, std::uint32_t length) {
  return moveRecord(length, false, from, false, to);
}
