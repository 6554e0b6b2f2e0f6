// The entries of a host folder as DOS sees them (internal to the DOS layer).
//
// Only host names that fit DOS rules are visible, upper-cased. When several host names differ only in
// case, the first in byte order stands for all (the upper-case spelling, when there is one). Look-up and
// listing make the same choice, so a listed name always opens the entry it shows.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dos {

struct HostEntry {
  std::string dosName;   // upper case, 8.3
  std::string hostName;  // the host's spelling
};

// The visible entries of `hostFolder`, sorted by DOS name; empty when it cannot be read.
std::vector<HostEntry> dosEntries(const std::string& hostFolder);

// The host spelling of the entry named `dosName` (a canonical DOS name) in `hostFolder`.
std::optional<std::string> findEntry(const std::string& hostFolder, const std::string& dosName);

// The DOS attribute byte of a host entry: a folder is 10h alone (DOS keeps no read-only mark on folders,
// and a host folder one may not write in still lists and opens as one); a file is 20h, with 01h when the
// host denies its owner writing.
std::uint8_t dosAttributesOf(const struct stat& st);

// `folder` + "/" + `name`, without doubling the slash of the host root.
std::string joinHost(const std::string& folder, const std::string& name);

}  // namespace dos
