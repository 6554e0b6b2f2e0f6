#include "platform/dos/entries.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace dos {

namespace {

std::string upperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

std::uint8_t dosAttributesOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return kAttrDirectory;
  return (st.st_mode & S_IWUSR) != 0 ? kAttrArchive : kAttrArchive | kAttrReadOnly;
}

std::string joinHost(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::vector<HostEntry> dosEntries(const std::string& hostFolder) {
  std::map<std::string, std::string> byDosName;
  DIR* dir = opendir(hostFolder.c_str());
  if (dir == nullptr) return {};
  while (const dirent* entry = readdir(dir)) {
    const std::string hostName = entry->d_name;
    if (!dosNameFits(hostName)) continue;
    const std::string dosName = upperAscii(hostName);
    auto [it, inserted] = byDosName.try_emplace(dosName, hostName);
    if (!inserted && hostName < it->second) it->second = hostName;
  }
  closedir(dir);
  std::vector<HostEntry> entries;
  entries.reserve(byDosName.size());
  for (auto& [dosName, hostName] : byDosName) entries.push_back({dosName, hostName});
  return entries;
}

std::optional<std::string> findEntry(const std::string& hostFolder, const std::string& dosName) {
  struct stat st {};
  if (lstat(joinHost(hostFolder, dosName).c_str(), &st) == 0) return dosName;
  const std::vector<HostEntry> entries = dosEntries(hostFolder);
  auto it = std::lower_bound(entries.begin(), entries.end(), dosName,
                             [](const HostEntry& e, const std::string& name) { return e.dosName < name; });
  if (it == entries.end() || it->dosName != dosName) return std::nullopt;
  return it->hostName;
}

}  // namespace dos
