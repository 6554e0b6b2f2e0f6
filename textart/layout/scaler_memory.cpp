#include "textart/layout/scaler_memory.h"

#include <cstdlib>

#include "document/fonts/scalable_fonts.h"
#include "foundation/debug/debug.h"
#include "foundation/memory/memory_manager.h"
#include "textart/math/view_geometry.h"

namespace {

constexpr std::uint32_t kRasterDefault = 8192;
constexpr std::uint32_t kWorkDefault = 20720;
constexpr std::uint32_t kHmaCacheDefault = 57072;
constexpr std::uint32_t kMaxTotal = 102400;
constexpr std::uint32_t kHmaRoom = 0xFEF0;

void readVariable(const char* name, std::uint32_t& out) {
  const char* text = std::getenv(name);
  if (!text) return;
  out = static_cast<std::uint32_t>(std::strtol(text, nullptr, 10));
  debugPrintf("getMemSizes: %s = %ld", name, static_cast<long>(static_cast<std::int32_t>(out)));
}

void* allocateLocked(std::uint32_t size) {
  const Handle handle = globalAlloc(kMemCon, size);
  return handle ? globalLock(handle) : nullptr;
}

}  // namespace

std::uint32_t defaultCacheSize(int xres, int yres) {
  return static_cast<std::uint32_t>((2 * xres + 7) / 8) * static_cast<std::uint32_t>(2 * yres) + 1024;
}

int getMemSizes(std::uint32_t& raster, std::uint32_t& work, std::uint32_t& cache) {
  const std::uint32_t defaults[3] = {raster, work, cache};
  raster = work = cache = 0;
  readVariable("CG_RASTER", raster);
  readVariable("CG_BUFFER", work);
  readVariable("CG_CACHE", cache);
  if (raster == 0) raster = defaults[0];
  if (work == 0) work = defaults[1];
  if (cache == 0) cache = defaults[2];
  if (std::uint64_t{raster} + work + cache > kMaxTotal) {
    raster = defaults[0];
    work = defaults[1];
    cache = defaults[2];
  }
  if (!isHmaObtained()) return kAllConventional;
  if (raster + cache <= kHmaRoom) return kRasterAndCacheInHma;
  if (cache <= kHmaRoom) return kCacheInHma;
  if (raster <= kHmaRoom) return kRasterInHma;
  return kAllConventional;
}

void lfFontInitMemory() {
  std::uint32_t raster = kRasterDefault;
  std::uint32_t work = kWorkDefault;
  std::uint32_t cache = isHmaObtained() ? kHmaCacheDefault : defaultCacheSize(viewState().resolutionX,
                                                                               viewState().resolutionY);
  const int code = getMemSizes(raster, work, cache);
  ifSetMemSizes(raster, work, cache);
  // hmaAddress is FFFF:0010, the first byte of the high memory area.
  std::uint8_t* hma = code != kAllConventional ? hmaAddress() : nullptr;
  void* rasterArea = nullptr;
  void* cacheArea = nullptr;
  if (hma && code == kRasterAndCacheInHma) {
    rasterArea = hma;
    cacheArea = hma + raster;
  } else if (hma && code == kCacheInHma) {
    cacheArea = hma;
  } else if (hma && code == kRasterInHma) {
    rasterArea = hma;
  }
  if (!rasterArea) rasterArea = allocateLocked(raster);
  void* workArea = allocateLocked(work);
  if (!cacheArea) cacheArea = allocateLocked(cache);
  ifSetMemBuffers(rasterArea, workArea, cacheArea);
}
