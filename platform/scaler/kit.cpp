#include "platform/scaler/kit.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <unordered_map>

#include "platform/scaler/face.h"
#include "platform/scaler/font_cache.h"
#include "platform/scaler/font_library.h"
#include "platform/scaler/glyph_cache.h"

namespace scaler {
namespace {

enum class Stage { Off, Initialised, Entered };

// The slant the kit makes up for an italic face that is not installed: 10 degrees (sine, cosine).
constexpr Fixed2 kItalicShear{0x2C74, 0xFC1C};
constexpr std::uint16_t kMadeUpBold = 200;
constexpr double kSteepestShear = 11.43;  // tan 85 degrees

void logToStderr(std::string_view line) {
  std::fprintf(stderr, "scaler: %.*s\n", static_cast<int>(line.size()), line.data());
}

struct Selection {
  GlyphKey key;  // character left 0
  Face* face = nullptr;
  std::size_t faceIndex = 0;  // the entry whose face this is
  RenderParams params;
  GlyphCache::FrontHint front;
};

struct Kit {
  FtLibrary library;  // first, so that it is destroyed after the faces
  Stage stage = Stage::Off;
  bool configured = false;
  CgConfig config;
  std::uint32_t workSize = 0;
  std::uint32_t cacheSize = 0;

  std::vector<LibraryEntry> entries;
  std::vector<FaceFiles> files;
  std::string cacheText;                   // the font cache, when it holds; `cached` points into it
  std::vector<CachedFace> cached;          // empty without a cache
  std::vector<std::optional<Face>> faces;     // opened on first use
  std::vector<bool> failed;                   // opening was tried and failed
  std::vector<bool> fallbackLogged;
  std::unordered_map<std::uint32_t, std::size_t> byId;

  std::optional<Selection> selection;
  GlyphCache cache;
  std::vector<std::uint8_t> scratch;  // a record too large for the cache
};

Kit& kit() {
  static Kit instance;
  return instance;
}

LogSink logSink = logToStderr;

void log(const std::string& line) { logSink(line); }

bool readFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  text.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(text.data(), size));
}

std::string joinPath(const std::string& folder, const char* name) {
  if (folder.empty()) return {};
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The face of entry i, opened on first use; nullptr when it is not installed or cannot be opened.
Face* faceOf(std::size_t i) {
  Kit& k = kit();
  if (k.faces[i]) return &*k.faces[i];
  if (k.failed[i]) return nullptr;
  const LibraryEntry& entry = k.entries[i];
  if (k.files[i].fontFile.empty()) {
    log("font " + std::to_string(entry.fontId) + ": " + entry.family + " " + entry.style +
        " is not installed");
    k.failed[i] = true;
    return nullptr;
  }
  Face face;
  if (auto metrics = k.cached.empty() ? std::nullopt : faceMetricsOf(k.cached[i])) {
    face.widths = metrics->widths;
    face.pairs = std::move(metrics->pairs);
    face.cachedPairs = true;
    k.faces[i] = std::move(face);
    return &*k.faces[i];
  }
  std::string warning;
  const std::string error = openFace(k.library.get(), k.files[i], face, warning);
  if (!warning.empty()) log("font " + std::to_string(entry.fontId) + ": " + warning);
  if (!error.empty()) {
    log("font " + std::to_string(entry.fontId) + ": " + error);
    k.failed[i] = true;
    return nullptr;
  }
  k.faces[i] = std::move(face);
  return &*k.faces[i];
}

// Dots per inch of a resolution in dots per metre, rounded; the inverse of dpi x 39375 / 1000.
std::uint32_t dpiOf(std::uint32_t dotsPerMetre) {
  return static_cast<std::uint32_t>((std::uint64_t{dotsPerMetre} * 1000 + 39375 / 2) / 39375);
}

FT_Fixed toFixed(double v) { return static_cast<FT_Fixed>(std::lround(v * 65536.0)); }

// The outline transform in device pixels: shear, then rotation, both taken in physical space so that
// unequal x and y resolutions do not distort them.
int transformOf(const FontContext& fc, bool madeUpItalic, RenderParams& params) {
  if (fc.shear.y <= 0) return kCgBadTransform;
  double slant = double(fc.shear.x) / fc.shear.y;
  if (madeUpItalic) slant += double(kItalicShear.x) / kItalicShear.y;
  if (std::fabs(slant) > kSteepestShear) return kCgBadTransform;
  const double length = std::hypot(double(fc.rotate.x), double(fc.rotate.y));
  if (length == 0) return kCgBadTransform;
  const double cosine = fc.rotate.x / length;
  const double sine = fc.rotate.y / length;
  const double aspect = double(params.xdpi) / params.ydpi;
  const double xx = cosine;
  const double xy = aspect * (cosine * slant - sine);
  const double yx = sine / aspect;
  const double yy = sine * slant + cosine;
  for (double v : {xx, xy, yx, yy}) {
    if (std::fabs(v) >= 32767.0) return kCgBadTransform;
  }
  params.matrix = {toFixed(xx), toFixed(xy), toFixed(yx), toFixed(yy)};
  params.transformed = params.matrix.xx != 0x10000 || params.matrix.xy != 0 || params.matrix.yx != 0 ||
                       params.matrix.yy != 0x10000;
  return kCgOk;
}

}  // namespace

void setLogSink(LogSink sink) { logSink = sink ? sink : logToStderr; }

int CGIFinit() {
  Kit& k = kit();
  // Faces go before the library that owns them.
  k.selection.reset();
  k.faces.clear();
  k = Kit();
  k.stage = Stage::Initialised;
  return kCgOk;
}

int CGIFconfig(const CgConfig& config) {
  Kit& k = kit();
  if (k.stage != Stage::Initialised) return kCgCallOrder;
  if (config.rasterSize == 0) return kCgBadConfig;
  k.config = config;
  k.configured = true;
  return kCgOk;
}

int CGIFfund(std::uint16_t pool, void* /*buffer*/, std::uint32_t size) {
  Kit& k = kit();
  if (k.stage != Stage::Initialised) return kCgCallOrder;
  if (pool == 0) {
    k.cacheSize = size;
    return kCgOk;
  }
  if (pool == 1) {
    k.workSize = size;
    return kCgOk;
  }
  return kCgBadPool;
}

int CGIFenter() {
  Kit& k = kit();
  if (k.stage != Stage::Initialised || !k.configured) return kCgCallOrder;
  std::string path;
  std::string text;
  for (const std::string& folder : {k.config.libraryFolder, k.config.programFolder}) {
    path = joinPath(folder, kFontLibraryName);
    if (!path.empty() && readFile(path, text)) break;
    path.clear();
  }
  if (path.empty()) {
    log(std::string(kFontLibraryName) + " is in neither the library nor the program folder");
    return kCgNoLibrary;
  }
  LibraryText library = parseFontLibrary(text);
  if (!library.error.empty()) {
    log(path + ": " + library.error);
    return kCgBadLibrary;
  }
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft) != 0) return kCgEngineFailed;
  k.library.reset(ft);
  // The font cache beside the index spares fontconfig and opening faces that are only measured.
  const std::string cachePath = path.substr(0, path.size() - std::string_view(kFontLibraryName).size()) + kFontCacheName;
  std::optional<std::vector<CachedFace>> cached;
  if (readFile(cachePath, k.cacheText)) cached = readFontCache(k.cacheText, text, library.entries.size());
  if (cached) {
    k.cached = std::move(*cached);
    k.files.clear();
    for (const CachedFace& face : k.cached) k.files.push_back(face.files);
  } else if (!resolveFaces(library.entries, k.files)) {
    return kCgEngineFailed;
  }

  k.entries = std::move(library.entries);
  k.faces.resize(k.entries.size());
  k.failed.assign(k.entries.size(), false);
  k.fallbackLogged.assign(k.entries.size(), false);
  for (std::size_t i = 0; i < k.entries.size(); ++i) k.byId.emplace(k.entries[i].fontId, i);
  k.cache.reset(k.cacheSize);
  k.stage = Stage::Entered;
  return kCgOk;
}

int CGIFfont(const FontContext& fc) {
  Kit& k = kit();
  if (k.stage != Stage::Entered) return kCgCallOrder;
  k.selection.reset();

  const auto found = k.byId.find(fc.font_id);
  if (found == k.byId.end()) return kCgUnknownFont;
  if (fc.point_size == 0 || fc.set_size == 0) return kCgBadSize;
  const std::uint32_t xdpi = dpiOf(fc.xres);
  const std::uint32_t ydpi = dpiOf(fc.yres);
  if (xdpi < 1 || xdpi > 10000 || ydpi < 1 || ydpi > 10000) return kCgBadResolution;
  // FreeType sizes a face to at most 65535 pixels per em.
  if (std::uint64_t{fc.set_size} * xdpi / 576 > 0xFFFF || std::uint64_t{fc.point_size} * ydpi / 576 > 0xFFFF) {
    return kCgBadSize;
  }

  const std::size_t index = found->second;
  const LibraryEntry& entry = k.entries[index];
  std::size_t faceIndex = index;
  Face* face = faceOf(index);
  bool madeUpItalic = false;
  bool madeUpBold = false;
  if (!face && entry.regularId != entry.fontId) {
    faceIndex = k.byId.at(entry.regularId);
    face = faceOf(faceIndex);
    madeUpItalic = entry.italic;
    madeUpBold = entry.bold;
    if (face && !k.fallbackLogged[index]) {
      log("font " + std::to_string(entry.fontId) + ": using the regular face " +
          std::to_string(entry.regularId) + " with made-up " +
          (entry.italic && entry.bold ? "bold italic" : entry.italic ? "italic" : "bold"));
      k.fallbackLogged[index] = true;
    }
  }
  if (!face) return kCgUnknownFont;

  Selection s;
  s.face = face;
  s.faceIndex = faceIndex;
  s.params.xdpi = xdpi;
  s.params.ydpi = ydpi;
  s.params.charWidth = FT_F26Dot6{fc.set_size} * 8;
  s.params.charHeight = FT_F26Dot6{fc.point_size} * 8;
  if (const int rc = transformOf(fc, madeUpItalic, s.params); rc != kCgOk) return rc;
  const std::uint16_t xbold = madeUpBold && fc.xbold == 0 ? kMadeUpBold : fc.xbold;
  const std::uint16_t ybold = madeUpBold && fc.ybold == 0 ? kMadeUpBold : fc.ybold;
  // bold / 5000 of the em, in 26.6 pixels: bold x (size / 8) x (dpi / 72) x 64 / 5000.
  s.params.boldX = FT_Pos(std::uint64_t{xbold} * fc.set_size * xdpi / 45000);
  s.params.boldY = FT_Pos(std::uint64_t{ybold} * fc.point_size * ydpi / 45000);
  s.key = {fc.font_id, fc.point_size, fc.set_size, fc.shear.x, fc.shear.y, fc.rotate.x, fc.rotate.y,
           fc.xres, fc.yres, fc.xbold, fc.ybold, 0};
  k.selection = s;
  return kCgOk;
}

int CGIFwidth(std::uint16_t first, std::span<std::uint16_t> widths) {
  Kit& k = kit();
  if (k.stage != Stage::Entered) return kCgCallOrder;
  if (!k.selection) return kCgNoFont;
  if (widths.empty() || first + widths.size() > 256) return kCgBadArgument;
  for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = k.selection->face->widths[first + i];
  return kCgOk;
}

int CGIFkern(std::uint16_t first, std::uint16_t second, std::int16_t* value) {
  Kit& k = kit();
  if (k.stage != Stage::Entered) return kCgCallOrder;
  if (!k.selection) return kCgNoFont;
  if (first > 255 || second > 255 || value == nullptr) return kCgBadArgument;
  *value = pairValue(*k.selection->face, static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second));
  return kCgOk;
}

int CGIFchar(std::uint16_t c, const std::uint8_t** glyph, std::uint16_t reserved) {
  Kit& k = kit();
  if (k.stage != Stage::Entered) return kCgCallOrder;
  if (!k.selection) return kCgNoFont;
  if (c > 255 || glyph == nullptr || reserved != 0) return kCgBadArgument;
  GlyphKey key = k.selection->key;
  key.character = c;
  if (const auto* cached = k.cache.find(key, k.selection->front)) {
    *glyph = cached->data();
    return kCgOk;
  }
  Face& face = *k.selection->face;
  if (!face.face) {
    const std::string& file = k.files[k.selection->faceIndex].fontFile;
    if (const std::string error = openOutlines(k.library.get(), file, face); !error.empty()) {
      face.face.reset();
      log("font " + std::to_string(k.entries[k.selection->faceIndex].fontId) + ": " + error);
      return kCgRenderFailed;
    }
  }
  std::vector<std::uint8_t> record;
  const int rc = renderGlyph(face, k.selection->params, static_cast<std::uint8_t>(c),
                             k.config.rasterSize, record);
  if (rc != kCgOk) return rc;
  if (const auto* stored = k.cache.insert(key, record)) {
    *glyph = stored->data();
    return kCgOk;
  }
  k.scratch = std::move(record);
  *glyph = k.scratch.data();
  return kCgOk;
}

ResolvedFace resolvedFace(std::uint32_t fontId) {
  const Kit& k = kit();
  const auto found = k.byId.find(fontId);
  if (found == k.byId.end()) return {};
  return {k.files[found->second].fontFile, k.files[found->second].metricsFile};
}

CacheStats glyphCacheStats() {
  const GlyphCache& cache = kit().cache;
  return {cache.entries(), cache.bytes(), cache.hits(), cache.misses()};
}

}  // namespace scaler
