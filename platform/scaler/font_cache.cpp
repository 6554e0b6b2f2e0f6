#include "platform/scaler/font_cache.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <charconv>
#include <memory>
#include <sstream>

#include "platform/scaler/face.h"

namespace scaler {
namespace {

// FNV-1a, 64 bits: tells an edited index from the one the cache was made from.
std::uint64_t checksumOf(std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// "size:seconds.nanoseconds" of the modification time, or "missing".
std::string stampOf(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return "missing";
  return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

struct ConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct StrListDeleter {
  void operator()(FcStrList* l) const { FcStrListDone(l); }
};

void stampList(std::ostringstream& out, const char* kind, FcStrList* list) {
  std::unique_ptr<FcStrList, StrListDeleter> owned(list);
  while (FcChar8* path = owned ? FcStrListNext(owned.get()) : nullptr) {
    const std::string p(reinterpret_cast<const char*>(path));
    out << kind << " " << stampOf(p) << " " << p << "\n";
  }
}

void fileLine(std::ostringstream& out, const char* kind, const std::string& path) {
  if (path.empty()) out << kind << " -\n";
  else out << kind << " " << stampOf(path) << " " << path << "\n";
}

// Splits off the first space-separated word of `line`.
std::string_view word(std::string_view& line) {
  const auto space = line.find(' ');
  const std::string_view w = line.substr(0, space);
  line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
  return w;
}

template <typename T>
bool number(std::string_view& line, T& out, int base = 10) {
  const std::string_view w = word(line);
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out, base);
  return ec == std::errc() && end == w.data() + w.size() && !w.empty();
}

// Takes a decimal number off the front of `text`, and the `separator` after it; false unless the
// number ends at the separator or at the end. The widths and pairs of a face are read with it, a few
// thousand numbers when a job first selects the face.
template <typename T>
bool take(std::string_view& text, T& out, char separator) {
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, out);
  if (ec != std::errc() || (stop != end && *stop != separator)) return false;
  text.remove_prefix(static_cast<std::size_t>(stop - text.data()) + (stop != end ? 1 : 0));
  return true;
}

// A "kind stamp path" line whose stamp still holds, or a "kind -" line; the path ("" for "-").
bool stampedPath(std::string_view line, std::string& path) {
  const std::string_view stamp = word(line);
  if (stamp == "-" && line.empty()) {
    path.clear();
    return true;
  }
  path = line;
  return !path.empty() && stampOf(path) == stamp;
}

}  // namespace

std::string buildFontCache(std::string_view indexText, std::span<const LibraryEntry> entries) {
  std::vector<FaceFiles> files;
  if (!resolveFaces(entries, files)) return {};
  std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
  if (!config) return {};
  FT_Library raw = nullptr;
  if (FT_Init_FreeType(&raw) != 0) return {};
  const FtLibrary library(raw);

  std::ostringstream out;
  out << "# The font library index resolved and measured (written by fontcache at build time).\n";
  out << "index " << std::hex << checksumOf(indexText) << std::dec << "\n";
  stampList(out, "config", FcConfigGetConfigFiles(config.get()));
  stampList(out, "folder", FcConfigGetFontDirs(config.get()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out << "face " << entries[i].fontId << "\n";
    fileLine(out, "file", files[i].fontFile);
    fileLine(out, "metrics", files[i].metricsFile);
    Face face;
    std::string warning;
    // A face that cannot be opened cleanly is left to the kit, which reports why when it is used.
    if (files[i].fontFile.empty() || !openFace(library.get(), files[i], face, warning).empty() || !warning.empty()) {
      out << "unmeasured\n";
      continue;
    }
    out << "widths";
    for (std::uint16_t w : face.widths) out << " " << w;
    out << "\npairs";
    for (int first = 0; first < 256; ++first) {
      for (int second = 0; second < 256; ++second) {
        const std::int16_t v = pairValue(face, static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second));
        if (v != 0) out << " " << first << "," << second << "," << v;
      }
    }
    out << "\n";
  }
  out << "end\n";
  return out.str();
}

std::optional<std::vector<CachedFace>> readFontCache(std::string_view text, std::string_view indexText,
                                                     std::size_t entryCount) {
  std::vector<CachedFace> faces;
  bool ended = false;
  bool indexSeen = false;
  while (!text.empty() && !ended) {
    const auto newline = text.find('\n');
    if (newline == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::string_view kind = word(line);
    std::string path;
    if (kind == "index") {
      std::uint64_t sum = 0;
      if (!number(line, sum, 16) || sum != checksumOf(indexText)) return std::nullopt;
      indexSeen = true;
    } else if (kind == "config" || kind == "folder") {
      if (!stampedPath(line, path)) return std::nullopt;
    } else if (kind == "face") {
      faces.emplace_back();
    } else if ((kind == "file" || kind == "metrics") && !faces.empty()) {
      // A face's files must be there; a folder or configuration file may be missing.
      if (line.starts_with("missing ") || !stampedPath(line, path)) return std::nullopt;
      (kind == "file" ? faces.back().files.fontFile : faces.back().files.metricsFile) = path;
    } else if (kind == "unmeasured" && !faces.empty()) {
      faces.back().measured = false;
    } else if (kind == "widths" && !faces.empty()) {
      faces.back().measured = true;
      faces.back().widths = line;
    } else if (kind == "pairs" && !faces.empty()) {
      faces.back().pairs = line;
    } else if (kind == "end") {
      ended = true;
    } else {
      return std::nullopt;
    }
  }
  if (!ended || !indexSeen || faces.size() != entryCount) return std::nullopt;
  return faces;
}

std::optional<FaceMetrics> faceMetricsOf(const CachedFace& face) {
  if (!face.measured) return std::nullopt;
  FaceMetrics m;
  std::string_view line = face.widths;
  for (std::uint16_t& w : m.widths)
    if (!take(line, w, ' ')) return std::nullopt;
  if (!line.empty()) return std::nullopt;
  line = face.pairs;
  while (!line.empty()) {
    unsigned f = 0, s = 0;
    int v = 0;
    if (!take(line, f, ',') || !take(line, s, ',') || !take(line, v, ' ') || f > 255 || s > 255 || v < -32768 ||
        v > 32767)
      return std::nullopt;
    const std::uint32_t key = f << 24 | s << 16 | static_cast<std::uint16_t>(v);
    if (!m.pairs.empty() && key >> 16 <= m.pairs.back() >> 16) return std::nullopt;
    m.pairs.push_back(key);
  }
  return m;
}

}  // namespace scaler
