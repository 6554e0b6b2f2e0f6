#include "platform/scaler/font_library.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>
#include <unordered_map>

namespace scaler {
namespace {

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    const auto bar = line.find('|');
    fields.push_back(trim(line.substr(0, bar)));
    if (bar == std::string_view::npos) return fields;
    line.remove_prefix(bar + 1);
  }
}

bool parseId(std::string_view text, std::uint32_t& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out != 0;
}

bool parseStyle(std::string_view text, LibraryEntry& entry) {
  if (text == "-") return true;
  if (text == "italic") return entry.italic = true;
  if (text == "bold") return entry.bold = true;
  if (text == "bold italic") return entry.italic = entry.bold = true;
  return false;
}

std::string lineError(int lineNumber, std::string_view what) {
  return "line " + std::to_string(lineNumber) + ": " + std::string(what);
}

struct ConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

std::vector<std::string> filesOf(FcConfig* config, const LibraryEntry& entry) {
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(entry.family.c_str()));
  FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8*>(entry.style.c_str()));
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FILE, nullptr));
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(config, pattern.get(), objects.get()));
  std::vector<std::string> files;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
      files.emplace_back(reinterpret_cast<const char*>(file));
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

LibraryText parseFontLibrary(std::string_view text) {
  LibraryText result;
  std::unordered_map<std::uint32_t, std::size_t> byId;
  int lineNumber = 0;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    const std::string_view line = trim(text.substr(0, newline));
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;

    const auto fields = splitFields(line);
    if (fields.size() != 6) return {{}, lineError(lineNumber, "expected 6 fields separated by '|'")};
    LibraryEntry entry;
    if (!parseId(fields[0], entry.fontId)) return {{}, lineError(lineNumber, "bad font id")};
    if (!parseId(fields[1], entry.regularId)) return {{}, lineError(lineNumber, "bad regular id")};
    if (!parseStyle(fields[2], entry)) return {{}, lineError(lineNumber, "bad carried style")};
    const bool regular = entry.regularId == entry.fontId;
    if (regular != (fields[2] == "-")) {
      return {{}, lineError(lineNumber, "a regular face carries no style, a style face one")};
    }
    if (fields[3].empty() || fields[4].empty()) return {{}, lineError(lineNumber, "empty family or style")};
    entry.family = fields[3];
    entry.style = fields[4];
    if (fields[5] != "-") entry.metricsName = fields[5];
    if (!byId.emplace(entry.fontId, result.entries.size()).second) {
      return {{}, lineError(lineNumber, "font id listed twice")};
    }
    result.entries.push_back(std::move(entry));
  }
  for (const LibraryEntry& entry : result.entries) {
    const auto regular = byId.find(entry.regularId);
    if (regular == byId.end() || result.entries[regular->second].regularId != entry.regularId) {
      return {{}, "font id " + std::to_string(entry.fontId) + ": regular id names no regular face"};
    }
  }
  return result;
}

bool resolveFaces(std::span<const LibraryEntry> entries, std::vector<FaceFiles>& out) {
  std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
  if (!config) return false;
  out.clear();
  for (const LibraryEntry& entry : entries) {
    FaceFiles face;
    const auto files = filesOf(config.get(), entry);
    for (const std::string& file : files) {
      if (entry.metricsName.empty()) break;
      const auto metrics = std::filesystem::path(file).parent_path() / entry.metricsName;
      std::error_code ec;
      if (std::filesystem::is_regular_file(metrics, ec)) {
        face = {file, metrics.string()};
        break;
      }
    }
    if (face.fontFile.empty() && !files.empty()) face.fontFile = files.front();
    out.push_back(std::move(face));
  }
  return true;
}

}  // namespace scaler
