#include "platform/dos/find.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "platform/dos/entries.h"
#include "platform/dos/service.h"

namespace dos {

namespace {

constexpr std::uint8_t kShownOnRequest = kAttrHidden | kAttrSystem | kAttrDirectory;

// One side of a name in its padded form, "*" spread to "?"; nullopt for a character DOS refuses.
std::optional<std::string> paddedSide(std::string_view side, std::size_t width) {
  std::string result;
  for (char c : side) {
    if (result.size() == width) break;
    if (c == '*') {
      result.append(width - result.size(), '?');
      break;
    }
    if (c != '?' && !dosCharacter(c)) return std::nullopt;
    result += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  result.append(width - result.size(), ' ');
  return result;
}

// The 11-place form of a name or pattern: "README.TXT" -> "README  TXT", "*.*" -> "???????????".
std::optional<std::string> elevenPlaces(std::string_view name) {
  if (name == "." || name == "..") return std::string(name) + std::string(11 - name.size(), ' ');
  const std::size_t dot = name.find('.');
  std::optional<std::string> base = paddedSide(name.substr(0, dot), 8);
  if (!base || dot == 0) return std::nullopt;
  std::optional<std::string> extension =
      paddedSide(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1), 3);
  if (!extension) return std::nullopt;
  return *base + *extension;
}

bool matches(const std::string& pattern, const std::string& name) {
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

FoundEntry foundEntryOf(const std::string& name, const struct stat& st) {
  FoundEntry entry;
  entry.name = name;
  entry.attribute = dosAttributesOf(st);
  entry.stamp = dosDateTimeOf(st.st_mtime);
  if (!S_ISDIR(st.st_mode)) entry.size = static_cast<std::uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
  return entry;
}

Attempt findAttempt(std::string_view pattern, std::uint8_t attributes, FindData& found) {
  std::size_t split = pattern.find_last_of("\\/");
  if (split == std::string_view::npos) split = pattern.size() >= 2 && pattern[1] == ':' ? 1 : std::string_view::npos;
  const std::string_view folder = split == std::string_view::npos ? std::string_view() : pattern.substr(0, split + 1);
  const std::string_view last = split == std::string_view::npos ? pattern : pattern.substr(split + 1);

  ResolvedPath resolved;
  if (Attempt a = resolveForService(folder, false, resolved); a.critical || a.error != kNoError) return a;
  struct stat st {};
  if (!resolved.exists || stat(resolved.hostPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return failed(kPathNotFound);
  const std::optional<std::string> wanted = elevenPlaces(last);
  if (!wanted) return failed(kPathNotFound);
  if (int err = takeInjectedError()) return hostFailure(err, resolved.drive, HostCall::Read, false);

  std::vector<FoundEntry> matched;
  auto consider = [&](const std::string& name, const std::string& hostPath) {
    struct stat entry {};
    if (!matches(*wanted, *elevenPlaces(name)) || !linkStaysInside(hostPath) || stat(hostPath.c_str(), &entry) != 0)
      return;
    FoundEntry item = foundEntryOf(name, entry);
    if ((item.attribute & kShownOnRequest & ~attributes) != 0) return;
    matched.push_back(std::move(item));
  };
  if (resolved.dosPath.size() > 3) {
    consider(".", resolved.hostPath);
    consider("..", joinHost(resolved.hostPath, ".."));
  }
  for (const HostEntry& e : dosEntries(resolved.hostPath)) consider(e.dosName, joinHost(resolved.hostPath, e.hostName));

  if (matched.empty()) return failed(kNoMoreFiles);
  std::reverse(matched.begin(), matched.end());
  found.entry = std::move(matched.back());
  matched.pop_back();
  found.pending = std::move(matched);
  return succeeded();
}

}  // namespace

DosError findFirst(std::string_view pattern, std::uint8_t attributes, FindData& found) {
  found = FindData{};
  return guarded([&] { return findAttempt(pattern, attributes, found); });
}

DosError findNext(FindData& found) {
  if (found.pending.empty()) return kNoMoreFiles;
  found.entry = std::move(found.pending.back());
  found.pending.pop_back();
  return kNoError;
}

}  // namespace dos
