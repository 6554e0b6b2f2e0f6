#include "document/fonts/scalable_fonts.h"

#include <algorithm>
#include <cstdlib>

#include "document/fonts/if_list_record.h"
#include "foundation/paths/program_paths.h"
#include "foundation/services/program_services.h"
#include "document/printer/printer_driver.h"
#include "foundation/debug/debug.h"
#include "platform/dos/paths.h"

namespace {

constexpr scaler::Fixed2 kUpright{0, 0x10000};
constexpr scaler::Fixed2 kItalicShear{0x2C74, 0xFC1C};  // sine and cosine of a 10-degree slant
constexpr std::uint16_t kBoldWeight = 200;
constexpr std::uint16_t kSymbolSet = 0x5444;
constexpr std::uint16_t kPrintFormat = 0xC000;

struct Pools {
  std::uint32_t rasterSize = 8192;
  std::uint32_t workSize = 20720;
  std::uint32_t cacheSize = 14096;
  void* raster = nullptr;
  void* work = nullptr;
  void* cache = nullptr;
};

struct Wrapper {
  Pools pools;
  int xnum = 1, xden = 1, ynum = 1, yden = 1;
  scaler::Fixed2 rotate{0x10000, 0};
  bool debug = false;
  FontResolution resolution;  // the dpi the context's xres and yres were made for
  FontContext context{};
  int selectedSize = 0;       // the point size widths are measured at, as the last ifSet gave it
  IfTextArtSettings textArt;
  scaler::Fixed2 textArtShear = kUpright;  // what ifSetRotation stores in the text-art build
};

Wrapper w;

// A scaler call of ifSet failed: `call` and its result on the debug output, then the fatal exit.
void fail(const char* call, int rc) {
  debugBeep();
  debugPrintf("ifSet: %s returned %d", call, rc);
  ifFatalExit();
}

// raw x size x 1440 / 250 / 2540, each division truncating (toward zero for pair values); in the text-art
// build at the set size, size x width percentage / 100.
int twipsOf(std::int64_t raw, int size) {
  const int percent = w.textArt.on ? w.textArt.widthPercent : 100;
  return static_cast<int>(raw * size * 1440 * percent / 100 / 250 / 2540);
}

}  // namespace

void ifSetSpot(int xnum, int xden, int ynum, int yden) {
  w.xnum = xnum;
  w.xden = xden != 0 ? xden : 1;
  w.ynum = ynum;
  w.yden = yden != 0 ? yden : 1;
}

void ifSetRotation(std::int32_t rotateX, std::int32_t rotateY) {
  if (w.textArt.on) {
    w.textArtShear = {rotateX, rotateY};
    return;
  }
  w.rotate = {rotateX, rotateY};
}

void ifSetTextArt(const IfTextArtSettings& settings) { w.textArt = settings; }
const IfTextArtSettings& ifTextArt() { return w.textArt; }

void ifSetMemSizes(std::uint32_t raster, std::uint32_t work, std::uint32_t cache) {
  w.pools.rasterSize = raster;
  w.pools.workSize = work;
  w.pools.cacheSize = cache;
}

void ifSetMemBuffers(void* raster, void* work, void* cache) {
  w.pools.raster = raster;
  w.pools.work = work;
  w.pools.cache = cache;
}

std::uint32_t ifGetCacheSize() { return w.pools.cacheSize; }

void fontInitMemory() {
  if (std::uint8_t* hma = isHmaObtained() ? hmaAddress() : nullptr) {
    const Handle work = globalAlloc(kMemCon | kMemLocked, 20720);
    if (!work) programServices().fatalOutOfMemory();
    ifSetMemSizes(8192, 20720, 57072);
    ifSetMemBuffers(hma, globalLock(work), hma + 8192);
    return;
  }
  const Handle block = globalAlloc(kMemCon | kMemLocked, 43008);
  if (!block) programServices().fatalOutOfMemory();
  auto* base = static_cast<std::uint8_t*>(globalLock(block));
  ifSetMemSizes(8192, 20720, 14096);
  ifSetMemBuffers(base, base + 8192, base + 28912);
}

std::uint32_t ifDotsPerMeter(int dpi) { return static_cast<std::uint32_t>(dpi) * 39375 / 1000; }

std::uint32_t ifFixedRatio(int a, int b) {
  if (b == 0) return 0;
  return static_cast<std::uint32_t>((std::int64_t{a} << 16) / b);
}

const FontContext& ifFontContext() { return w.context; }
bool ifDebugEnabled() { return w.debug; }

void ifFatalExit() {
  programServices().showErrorMessage(kMessageScalerFailed.id, nullptr);
  programServices().exitProgram(4);
  std::exit(4);  // an exit service that returns must not let the caller go on without a scaler
}

int ifTypefaceOf(int id) {
  if (id >= kFirstScalableId) return id;
  if (id > 15) return kDefaultTypeface;
  return isAltDefaultTypeface() || id == kPrinterFixedFont ? kAltTypeface : kSansTypeface;
}

int ifSet(int id, int size, std::uint16_t flags, int setSize, FontResolution resolution, int full) {
  FontContext& fc = w.context;
  if (id == 0 && size == 0 && flags == 0) {
    const bool print = full != 0;
    w.debug = std::getenv("CGDEBUG") != nullptr;
    w.resolution = resolution;
    fc = FontContext{};
    fc.shear = kUpright;
    fc.rotate = w.rotate;
    fc.xres = ifDotsPerMeter(resolution.x);
    fc.yres = ifDotsPerMeter(resolution.y);
    fc.xspot = ifFixedRatio(w.xnum, w.xden);
    fc.yspot = ifFixedRatio(w.ynum, w.yden);
    fc.ssnum = kSymbolSet;
    fc.format = print ? kPrintFormat : 0;

    char data[kPathSize];
    resolveDataPath(data, "");
    scaler::CgConfig config;
    config.mode = print ? 500 : 100;
    config.option = 1;
    config.rasterBuffer = w.pools.raster;
    config.rasterSize = w.pools.rasterSize;
    config.count = 4;
    config.programFolder = dos::hostPathOf(programFolder());
    config.libraryFolder = dos::hostPathOf(data);
    if (int rc = scaler::CGIFinit()) fail("CGIFinit", rc);
    if (int rc = scaler::CGIFconfig(config)) fail("CGIFconfig", rc);
    if (int rc = scaler::CGIFfund(1, w.pools.work, w.pools.workSize)) fail("CGIFfund", rc);
    if (int rc = scaler::CGIFfund(0, w.pools.cache, w.pools.cacheSize)) fail("CGIFfund", rc);
    if (int rc = scaler::CGIFenter()) fail("CGIFenter", rc);
    ifLoadFontList();
    return 0;
  }

  fc.font_id = kIfFontIdBase + static_cast<std::uint32_t>(ifTypefaceOf(id));
  int point = size * 8;
  int set = w.textArt.on ? std::max(1, setSize * w.textArt.widthPercent / 100) : setSize;
  if (id >= kFirstScalableId && (flags & (kStyleSubscript | kStyleSuperscript))) {
    point = size * 16 / 3;
    set = set * 2 / 3;
  }
  if (full == 0) {
    point = point * 2 / 3;
    set = set * 2 / 3;
  }
  fc.point_size = static_cast<std::uint16_t>(point);
  fc.set_size = static_cast<std::uint16_t>(set);
  if (resolution.x != w.resolution.x) fc.xres = ifDotsPerMeter(resolution.x);
  if (resolution.y != w.resolution.y) fc.yres = ifDotsPerMeter(resolution.y);
  w.resolution = resolution;
  const scaler::Fixed2 upright = w.textArt.on ? w.textArtShear : kUpright;
  fc.shear = (flags & kStyleItalicFace) ? kItalicShear : upright;
  fc.rotate = w.textArt.on ? w.textArt.rotate : w.rotate;
  if (w.textArt.on) fc.format = w.textArt.format;
  fc.xbold = fc.ybold = (flags & kStyleBoldFace) ? kBoldWeight : 0;
  if (int rc = scaler::CGIFfont(fc)) {
    if (w.debug) _ifDumpFC(1);
    fail("CGIFfont", rc);
  }
  w.selectedSize = size;
  return 0;
}

int getIFWidth(int id, int size, std::uint16_t flags, std::uint16_t* table) {
  std::uint16_t raw[256] = {};
  if (int rc = scaler::CGIFwidth(0, raw)) {
    debugBeep();
    debugPrintf("getIFWidth: CGIFwidth returned %d", rc);
  }
  const bool reduced = id >= kFirstScalableId && (flags & (kStyleSubscript | kStyleSuperscript));
  for (int c = 0; c < 256; ++c) {
    const int width = twipsOf(raw[c], size);
    table[c] = static_cast<std::uint16_t>(reduced ? width * 2 / 3 : width);
  }
  return 0;
}

int ifWidth(int c, int size) {
  std::uint16_t raw = 0;
  if (int rc = scaler::CGIFwidth(static_cast<std::uint16_t>(c & 0xFF), {&raw, 1})) {
    debugBeep();
    debugPrintf("ifWidth: CGIFwidth returned %d", rc);
    return 0;
  }
  return twipsOf(raw, size);
}

int ifWidest(int size) {
  std::uint16_t raw[256] = {};
  if (int rc = scaler::CGIFwidth(0, raw)) {
    debugBeep();
    debugPrintf("ifWidest: CGIFwidth returned %d", rc);
    return 0;
  }
  int widest = 0;
  for (std::uint16_t r : raw) widest = std::max(widest, twipsOf(r, size));
  return widest;
}

int ifKernPair(int first, int second, int size) {
  if (first < 0 || second < 0 || first >= 128 || second >= 128) return 0;
  std::int16_t value = 0;
  if (scaler::CGIFkern(static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(second), &value) != 0) return 0;
  return twipsOf(value, size);
}

void ifDrawChar(int c, int x, int y, std::uint16_t colour) { ifDrawChar(c, x, y, colour, nullptr, nullptr); }

void ifDrawChar(int c, int x, int y, std::uint16_t colour, IfImageCallback imageCallback,
                IfReleaseCallback releaseCallback) {
  const std::uint8_t* glyph = nullptr;
  if (int rc = scaler::CGIFchar(static_cast<std::uint16_t>(c & 0xFF), &glyph, 0)) {
    debugPrintf("ifDrawChar: EXCEPTION - CGIFchar(%d) failed, rc = %d", c, rc);
    _ifDumpFC(1);
    return;
  }
  const int h = static_cast<std::int16_t>(scaler::glyphWord(glyph, scaler::kGlyphOriginX));
  const int v = static_cast<std::int16_t>(scaler::glyphWord(glyph, scaler::kGlyphOriginY));
  const std::uint8_t* image = glyph + scaler::kGlyphImage;
  if (scaler::glyphWord(image, 0) == 0 || scaler::glyphWord(image, 2) == 0) return;
  const int px = (16 * x + h) >> 4;
  const int py = (16 * y - v + 8) >> 4;
  programServices().putMonoImage(px, py, image, 0x8001, colour);
  const void* second = imageCallback ? imageCallback(image) : nullptr;
  if (second) programServices().putMonoImage(px, py, second, 0, colour);
  if (releaseCallback) releaseCallback(second);
}

void _ifDumpFC(int on) {
  if (!on) return;
  const FontContext& fc = w.context;
  debugPrintf("_ifDumpFC: font context is as follows:");
  debugPrintf(" ");
  debugPrintf("       font_id    = %ld", static_cast<long>(fc.font_id));
  debugPrintf("       point_size = %d", fc.point_size);
  debugPrintf("       set_size   = %d", fc.set_size);
  debugPrintf("       shear.x    = 0x%lx", static_cast<unsigned long>(static_cast<std::uint32_t>(fc.shear.x)));
  debugPrintf("       shear.y    = 0x%lx", static_cast<unsigned long>(static_cast<std::uint32_t>(fc.shear.y)));
  debugPrintf("       rotate.x   = 0x%lx", static_cast<unsigned long>(static_cast<std::uint32_t>(fc.rotate.x)));
  debugPrintf("       rotate.y   = 0x%lx", static_cast<unsigned long>(static_cast<std::uint32_t>(fc.rotate.y)));
  debugPrintf("       xres       = %lu", static_cast<unsigned long>(fc.xres));
  debugPrintf("       yres       = %lu", static_cast<unsigned long>(fc.yres));
  debugPrintf("       xspot      = 0x%lx", static_cast<unsigned long>(fc.xspot));
  debugPrintf("       yspot      = 0x%lx", static_cast<unsigned long>(fc.yspot));
  debugPrintf("       xbold      = %d", fc.xbold);
  debugPrintf("       ybold      = %d", fc.ybold);
  debugPrintf("       ssnum      = 0x%x", fc.ssnum);
  debugPrintf("       format     = 0x%x", fc.format);
}
