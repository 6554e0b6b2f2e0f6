#include "platform/memory/ems.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/memory/devices.h"
#include "platform/memory/dos_memory.h"
#include "platform/memory/machine_memory.h"

namespace memory {

namespace {

constexpr std::uint16_t kOurHandle = 1;
constexpr int kSlots = 4;

struct ExpandedMemory {
  bool open = false;
  int fd = -1;
  std::uint8_t* pages = nullptr;  // every logical page, for moves
  std::uint8_t* frame = nullptr;  // 64 KB, four slots
  std::uint16_t totalPages = 0;
  std::uint16_t allocatedPages = 0;
  bool handleInUse = false;
  std::int32_t slotPage[kSlots] = {-1, -1, -1, -1};  // what each slot shows now
};

ExpandedMemory device;
std::uint8_t header[18];

std::uint16_t u16At(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Opens the driver on first use, from the machine's settings.
ExpandedMemory* driver() {
  if (device.open) return device.fd >= 0 ? &device : nullptr;
  device.open = true;
  const MachineMemory& settings = machineMemory();
  std::memset(header, 0, sizeof header);
  if (settings.emsKB < 16) return nullptr;
  device.totalPages = static_cast<std::uint16_t>(settings.emsKB / 16);
  const std::size_t bytes = std::size_t{device.totalPages} * kLogicalPageSize;
  int fd = memfd_create("ik-ems", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  void* pages = MAP_FAILED;
  void* frame = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
    pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    frame = mmap(nullptr, 65536, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  }
  if (pages == MAP_FAILED || frame == MAP_FAILED) {
    if (pages != MAP_FAILED) munmap(pages, bytes);
    if (frame != MAP_FAILED) munmap(frame, 65536);
    close(fd);
    return nullptr;
  }
  device.fd = fd;
  device.pages = static_cast<std::uint8_t*>(pages);
  device.frame = static_cast<std::uint8_t*>(frame);
  std::memcpy(header + 0x0A, "EMMXXXX0", 8);
  return &device;
}

// Maps `count` slots from `slot` on to consecutive logical pages from `page` on (page -1: no memory) in
// one remap.
bool mapRun(ExpandedMemory& ems, int slot, int count, std::int32_t page) {
  void* at = ems.frame + slot * kLogicalPageSize;
  const std::size_t length = std::size_t(count) * kLogicalPageSize;
  void* result;
  if (page < 0)
    result = mmap(at, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  else if (machineMemory().emsBadFrame)  // the slots do not decode: each is memory of its own
    result = mmap(at, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  else
    result = mmap(at, length, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, ems.fd,
                  static_cast<off_t>(page) * kLogicalPageSize);
  if (result == MAP_FAILED) return false;
  for (int i = 0; i < count; ++i) ems.slotPage[slot + i] = page < 0 ? -1 : page + i;
  return true;
}

// Brings every slot to the page it is to show, one remap per run of changed slots whose pages follow on.
bool mapSlots(ExpandedMemory& ems, const std::int32_t (&wanted)[kSlots]) {
  for (int slot = 0; slot < kSlots;) {
    if (wanted[slot] == ems.slotPage[slot]) {
      ++slot;
      continue;
    }
    const std::int32_t page = wanted[slot];
    int count = 1;
    while (slot + count < kSlots && wanted[slot + count] != ems.slotPage[slot + count] &&
           wanted[slot + count] == (page < 0 ? -1 : page + count))
      ++count;
    if (!mapRun(ems, slot, count, page)) return false;
    slot += count;
  }
  return true;
}

// One side of a move: a native address, or a status.
std::uint8_t resolve(const std::uint8_t* side, std::uint32_t length, std::uint8_t*& address) {
  const std::uint8_t type = side[0];
  const std::uint16_t handle = u16At(side + 1);
  const std::uint16_t offset = u16At(side + 3);
  const std::uint16_t segmentOrPage = u16At(side + 5);
  if (type == 0) {
    const std::uint32_t linear = std::uint32_t{segmentOrPage} * 16 + offset;
    if (linear + length > 0x100000) return kEmsRegionOverOneMB;
    address = linearPointer(linear, length);
    return address ? 0 : kEmsRegionTooLong;
  }
  if (type != 1) return kEmsBadMemoryType;
  ExpandedMemory* ems = driver();
  if (ems == nullptr || !ems->handleInUse || handle != kOurHandle) return kEmsInvalidHandle;
  if (offset >= kLogicalPageSize) return kEmsOffsetRange;
  if (segmentOrPage >= ems->allocatedPages) return kEmsLogicalPageRange;
  const std::uint64_t start = std::uint64_t{segmentOrPage} * kLogicalPageSize + offset;
  if (start + length > std::uint64_t{ems->allocatedPages} * kLogicalPageSize) return kEmsRegionTooLong;
  address = ems->pages + start;
  return 0;
}

}  // namespace

void closeExpandedMemory() {
  if (device.fd >= 0) {
    munmap(device.pages, std::size_t{device.totalPages} * kLogicalPageSize);
    munmap(device.frame, 65536);
    close(device.fd);
  }
  device = ExpandedMemory{};
}

const std::uint8_t* emsDeviceHeader() {
  driver();
  return header;
}

std::uint8_t emsGetPageFrame(std::uint16_t& segment) {
  if (driver() == nullptr) return kEmsInvalidHandle;
  segment = kPageFrameSegment;
  return 0;
}

std::uint8_t emsGetPageCounts(std::uint16_t& unallocated, std::uint16_t& total) {
  ExpandedMemory* ems = driver();
  if (ems == nullptr) return kEmsInvalidHandle;
  total = ems->totalPages;
  unallocated = static_cast<std::uint16_t>(ems->totalPages - ems->allocatedPages);
  return 0;
}

std::uint8_t emsAllocatePages(std::uint16_t count, std::uint16_t& handle) {
  ExpandedMemory* ems = driver();
  if (ems == nullptr) return kEmsInvalidHandle;
  if (ems->handleInUse) return kEmsNoHandles;
  if (count == 0) return kEmsZeroPages;
  if (count > ems->totalPages) return kEmsNotEnoughPages;
  ems->handleInUse = true;
  ems->allocatedPages = count;
  handle = kOurHandle;
  return 0;
}

std::uint8_t emsMapPage(std::uint8_t slot, std::uint16_t logicalPage, std::uint16_t handle) {
  const EmsPagePair pair{logicalPage, slot};
  return emsMapPages({&pair, 1}, handle);
}

std::uint8_t emsMapPages(std::span<const EmsPagePair> pairs, std::uint16_t handle) {
  ExpandedMemory* ems = driver();
  if (ems == nullptr || !ems->handleInUse || handle != kOurHandle) return kEmsInvalidHandle;
  std::int32_t wanted[kSlots];
  std::copy(std::begin(ems->slotPage), std::end(ems->slotPage), wanted);
  for (const EmsPagePair& pair : pairs) {
    if (pair.slot >= kSlots) return kEmsPhysicalPageRange;
    if (pair.logicalPage == kUnmapPage) {
      // Without fault checking an unmapped slot keeps showing its last page, as on most boards.
      if (machineMemory().faultUnmappedSlots) wanted[pair.slot] = -1;
      continue;
    }
    if (pair.logicalPage >= ems->allocatedPages) return kEmsLogicalPageRange;
    wanted[pair.slot] = pair.logicalPage;
  }
  return mapSlots(*ems, wanted) ? 0 : kEmsPhysicalPageRange;
}

std::uint8_t emsDeallocatePages(std::uint16_t handle) {
  ExpandedMemory* ems = driver();
  if (ems == nullptr || !ems->handleInUse || handle != kOurHandle) return kEmsInvalidHandle;
  const std::int32_t none[kSlots] = {-1, -1, -1, -1};
  mapSlots(*ems, none);
  ems->handleInUse = false;
  ems->allocatedPages = 0;
  return 0;
}

std::uint8_t emsGetVersion(std::uint8_t& version) {
  if (driver() == nullptr) return kEmsInvalidHandle;
  version = machineMemory().emsVersion;
  return 0;
}

std::uint8_t emsMoveRegion(const std::uint8_t* record) {
  const std::uint32_t length = record[0] | record[1] << 8 | record[2] << 16 | std::uint32_t{record[3]} << 24;
  if (length > 0x100000) return kEmsRegionOverOneMB;
  std::uint8_t* source = nullptr;
  std::uint8_t* destination = nullptr;
  if (std::uint8_t status = resolve(record + 4, length, source)) return status;
  if (std::uint8_t status = resolve(record + 11, length, destination)) return status;
  std::memmove(destination, source, length);
  return 0;
}

bool emsUnmappedSlotsFault() { return machineMemory().faultUnmappedSlots; }

std::uint8_t* pageFrame() {
  ExpandedMemory* ems = driver();
  return ems ? ems->frame : nullptr;
}

}  // namespace memory
