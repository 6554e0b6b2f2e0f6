// The names the file selector builds: typed names made into file names, extensions and the folder line.
#include <algorithm>
#include <cstddef>

#include "foundation/fileselect/file_selector.h"
#include "platform/dos/paths.h"

namespace {
constexpr std::size_t kNameCharacters = 12;
constexpr std::size_t kBaseCharacters = 8;
constexpr std::size_t kFolderLine = 26;
}  // namespace

std::string makeFileName(std::string_view field, bool document, int kind) {
  std::string name;
  for (char c : field.substr(0, kNameCharacters)) {
    if (c == ' ' || c == 0) break;
    name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  if (kind != kSaveDocument) return name;
  const std::size_t lastDot = name.rfind('.');
  if (lastDot == std::string::npos || lastDot == 0) {
    name = name.substr(0, kBaseCharacters) + ".";
  } else if (lastDot > kBaseCharacters) {
    name = name.substr(0, kBaseCharacters) + ".";
  }
  return name.substr(0, name.find('.') + 1) + (document ? "IKD" : "IKT");
}

bool typedNameFits(std::string_view field, int kind) {
  std::string_view name = field.substr(0, std::min(field.find(' '), field.find('\0')));
  if (name.empty() || name.front() == '.') return true;
  if (kind != kSaveDocument) return dos::dosNameFits(name);
  // A document's extension is the selector's own: the base before the last dot must fit on its own.
  const std::string_view base = name.substr(0, name.rfind('.'));
  return base.find('.') == std::string_view::npos && dos::dosNameFits(base);
}

void setPathExtension(std::string& path, std::string_view extension) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return;
  const std::size_t tail = extension == "PCX" ? dot + 1 + extension.size() : path.size();
  if (path.size() < dot + 1 + extension.size()) path.resize(dot + 1 + extension.size());
  path.replace(dot + 1, extension.size(), extension);
  path.resize(std::max(tail, dot + 1 + extension.size()));
}

std::string folderLine(std::string_view folder) {
  if (folder.size() < kFolderLine) {
    std::string line(folder);
    line.resize(kFolderLine, ' ');
    return line;
  }
  const std::size_t slash = folder.rfind('\\');
  const std::string_view last = slash == std::string_view::npos ? folder : folder.substr(slash + 1);
  std::string line = std::string(folder.substr(0, 3)) + "..\\" + std::string(last);
  line.resize(std::max(line.size(), kFolderLine), ' ');
  return line.substr(0, kFolderLine);
}
