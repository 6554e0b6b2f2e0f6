// Directory listing: find first / find next over a DOS pattern.
//
// The pattern's last name may hold "*" and "?", matched as DOS matches them: each side of the dot is
// padded to 8 and 3 places, "*" fills the rest of its side with "?", and "?" matches any character or
// none ("*.*" also matches names without an extension; "*" matches only those). The listing shows the
// folder's entries whose names fit DOS rules, upper-cased, sorted by name, with "." and ".." first in a
// folder that is not a root. Plain files are always shown; hidden, system and folder entries only when
// `attributes` asks for them (here only folders occur: the host has no hidden or system files).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"
#include "platform/dos/files.h"

namespace dos {

struct FoundEntry {
  std::uint8_t attribute = 0;
  DosDateTime stamp;
  std::uint32_t size = 0;  // 0 for folders
  std::string name;        // "NAME.EXT"
};

// The current entry and the search state, kept by the caller between calls as DOS keeps them in its
// transfer area.
struct FindData {
  FoundEntry entry;                 // the match just found
  std::vector<FoundEntry> pending;  // the matches still to come, last first
};

// kNoMoreFiles when nothing matches; kPathNotFound when the folder does not exist or the pattern holds a
// character DOS refuses.
DosError findFirst(std::string_view pattern, std::uint8_t attributes, FindData& found);
// kNoMoreFiles after the last match.
DosError findNext(FindData& found);

}  // namespace dos
