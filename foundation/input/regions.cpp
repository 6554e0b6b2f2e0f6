// Hit-region lists in memory blocks: a count word, then 10-byte regions.
#include "foundation/input/regions.h"

#include "foundation/input/events.h"
#include "foundation/video/video_binding.h"

namespace {

constexpr std::uint32_t kListHead = 2;
constexpr std::uint32_t kRegionBytes = sizeof(HitRegion);
static_assert(kRegionBytes == 10);

Handle regionImageBuffer = kNoHandle;

std::uint16_t& countOf(void* list) { return *static_cast<std::uint16_t*>(list); }

// A region list locked for the length of one operation.
class LockedList {
 public:
  explicit LockedList(Handle list) : handle_(list), bytes_(static_cast<std::uint8_t*>(globalLock(list))) {}
  ~LockedList() {
    if (bytes_) globalUnlock(handle_);
  }
  LockedList(const LockedList&) = delete;
  LockedList& operator=(const LockedList&) = delete;

  bool locked() const { return bytes_ != nullptr; }
  std::uint16_t& count() { return countOf(bytes_); }
  std::uint32_t capacity() const { return (globalSize(handle_) - kListHead) / kRegionBytes; }
  HitRegion* region(int n) { return regionAddress(bytes_, n); }

 private:
  Handle handle_;
  std::uint8_t* bytes_;
};

void setEnabled(Handle list, int n, bool enabled) {
  LockedList locked(list);
  if (!locked.locked()) return;
  HitRegion* region = locked.region(n);
  if (!region) return;
  region->flags = enabled ? region->flags | 1 : region->flags & ~1u;
}

}  // namespace

bool copyRegion(Handle list, int n, HitRegion& region) {
  LockedList locked(list);
  if (!locked.locked()) return false;
  const HitRegion* found = locked.region(n);
  if (!found) return false;
  region = *found;
  return true;
}

Handle createRegionList(int count) {
  const Handle list = globalAlloc(0, kListHead + static_cast<std::uint32_t>(count) * kRegionBytes);
  if (list == kNoHandle) return kNoHandle;
  LockedList locked(list);
  if (locked.locked()) locked.count() = 0;
  return list;
}

int freeRegionList(Handle list) {
  globalUnlockFree(list);
  return 0;
}

int addRegion(Handle list, int y1, int x1, int y2, int x2) {
  LockedList locked(list);
  if (!locked.locked() || locked.count() >= locked.capacity()) return -1;
  const int n = ++locked.count();
  *locked.region(n) = {1, static_cast<std::int16_t>(y1), static_cast<std::int16_t>(y2),
                       static_cast<std::int16_t>(x1), static_cast<std::int16_t>(x2)};
  return n;
}

void enableRegion(Handle list, int n) { setEnabled(list, n, true); }
void disableRegion(Handle list, int n) { setEnabled(list, n, false); }

int hitRegion(Handle list, std::uint32_t point) {
  const int y = static_cast<std::int16_t>(point & 0xFFFF);
  const int x = static_cast<std::int16_t>(point >> 16);
  LockedList locked(list);
  if (!locked.locked()) return 0;
  for (int n = 1; n <= locked.count(); ++n) {
    if (pointInRect(y, x, locked.region(n))) return n;
  }
  return 0;
}

int pressedRegion(Handle list, const MouseState& mouse, bool& held) {
  if (mouse.code != 2) {
    held = false;
    return -1;
  }
  if (held) return -1;
  held = true;
  return hitRegion(list, packPoint(mouse.y, mouse.x));
}

HitRegion* regionAddress(void* lockedList, int n) {
  if (!lockedList || n < 1 || n > countOf(lockedList)) return nullptr;
  auto* bytes = static_cast<std::uint8_t*>(lockedList);
  return reinterpret_cast<HitRegion*>(bytes + kListHead + (n - 1) * kRegionBytes);
}

void clickRegion(Handle list, int n) {
  HitRegion region;
  if (!copyRegion(list, n, region)) return;
  queueEvent(kEventButtonDown, 1, region.y1 + 1, region.x1 + 1, 0);
}

void invertRegion(Handle list, int n) {
  HitRegion region;
  if (!copyRegion(list, n, region)) return;
  hideMouse();
  for (int y = region.y1; y <= region.y2; ++y) videoXorLine(region.x1, y, region.x2, y);
  showMouse();
}

// A region whose image would not fit the buffer is inverted row by row instead, so the buffer is never
// overrun and the region still toggles.
void invertRegionImage(Handle list, int n) {
  if (regionImageBuffer == kNoHandle) return;
  HitRegion region;
  if (!copyRegion(list, n, region)) return;
  if (videoImageSize(region.x1, region.y1, region.x2, region.y2) > globalSize(regionImageBuffer)) {
    invertRegion(list, n);
    return;
  }
  void* image = globalLock(regionImageBuffer);
  if (!image) return;
  hideMouse();
  videoGetImage(region.x1, region.y1, region.x2, region.y2, image);
  videoPutImage(region.x1, region.y1, image, kModeInverse | kWriteModeNormal);
  showMouse();
  globalUnlock(regionImageBuffer);
}

void setRegionImageBuffer(Handle buffer) { regionImageBuffer = buffer; }
