#include "tools/iflst/iflst_compiler.h"

#include <cstring>
#include <set>

#include "document/fonts/if_list_record.h"
#include "tools/textsource/source_text.h"

using textsource::SourceError;

namespace {

constexpr const char* kStyleKeys[] = {"italic", "bold", "bolditalic"};

std::uint32_t fontIdOf(const textsource::Token& token, int line, const char* what) {
  return kIfFontIdBase + static_cast<std::uint32_t>(textsource::numberOf(token, line, 1, 65535, what));
}

}  // namespace

std::vector<std::uint8_t> compileTypefaceList(std::string_view text) {
  std::vector<std::uint8_t> file;
  std::set<std::uint32_t> regulars;
  for (const textsource::Line& line : textsource::tokenize(text)) {
    const auto& t = line.tokens;
    if (t[0].value != "typeface" || t[0].quoted || !t[0].key.empty()) {
      throw SourceError(line.number, "a line starts with typeface");
    }
    if (t.size() < 3 || !t[1].quoted || !t[1].key.empty()) {
      throw SourceError(line.number, "typeface takes a quoted name and a typeface number");
    }
    const std::string& name = t[1].value;
    if (name.empty() || name.size() >= kIfNameSize || name.find('\0') != std::string::npos) {
      throw SourceError(line.number, "a typeface name holds 1 to 31 characters");
    }
    if (!t[2].key.empty()) throw SourceError(line.number, "the regular typeface number comes third");
    std::uint8_t entry[kIfEntrySize] = {};
    std::memcpy(entry, name.data(), name.size());
    const std::uint32_t regular = fontIdOf(t[2], line.number, "typeface");
    if (!regulars.insert(regular).second) {
      throw SourceError(line.number, "typeface " + std::to_string(regular - kIfFontIdBase) + " is listed twice");
    }
    putIfEntryFontId(entry, IfFace::Regular, regular);
    std::set<std::string> seen;
    for (std::size_t i = 3; i < t.size(); ++i) {
      int face = 0;
      while (face < 3 && t[i].key != kStyleKeys[face]) ++face;
      if (face == 3) throw SourceError(line.number, "style faces are italic=, bold= and bolditalic=");
      if (!seen.insert(t[i].key).second) throw SourceError(line.number, t[i].key + " is given twice");
      putIfEntryFontId(entry, static_cast<IfFace>(face + 1), fontIdOf(t[i], line.number, kStyleKeys[face]));
    }
    file.insert(file.end(), entry, entry + kIfEntrySize);
  }
  if (file.empty()) throw SourceError(0, "the list holds no typeface");
  return file;
}

std::string dumpTypefaceList(std::span<const std::uint8_t> file) {
  std::string out = "# IF.LST: " + std::to_string(file.size() / kIfEntrySize) + " typefaces\n";
  for (std::size_t at = 0; at + kIfEntrySize <= file.size(); at += kIfEntrySize) {
    const std::uint8_t* entry = file.data() + at;
    const std::size_t length = strnlen(reinterpret_cast<const char*>(entry), kIfNameSize - 1);
    out += "typeface " + textsource::quote({reinterpret_cast<const char*>(entry), length});
    for (int face = 0; face < 4; ++face) {
      const std::uint32_t id = ifEntryFontId(entry, static_cast<IfFace>(face));
      if (id == 0 && face > 0) continue;
      if (id <= kIfFontIdBase || id > kIfFontIdBase + 65535) {
        throw SourceError(0, "entry " + std::to_string(at / kIfEntrySize + 1) + ": font id " + std::to_string(id) +
                                 " is not 90000 + a typeface number");
      }
      out += face == 0 ? " " : std::string(" ") + kStyleKeys[face - 1] + "=";
      out += std::to_string(id - kIfFontIdBase);
    }
    out += "\n";
  }
  if (file.size() % kIfEntrySize != 0) {
    out += "# " + std::to_string(file.size() % kIfEntrySize) + " bytes after the last entry are ignored\n";
  }
  return out;
}
