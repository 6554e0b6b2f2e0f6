// C streams over DOS paths, for callers that read or write a file from start to end.
#pragma once

#include <cstdio>
#include <string_view>

#include "platform/dos/errors.h"

namespace dos {

// Opens a stream on `dosPath` with fopen's modes ("r", "w", "a", each with "+" and "b" as wanted; "b"
// changes nothing). Paths, new names and critical errors are handled as by the file services. Returns
// nullptr on failure, with the DOS error in `*error` when it is given. Close it with std::fclose.
std::FILE* openStream(std::string_view dosPath, std::string_view mode, DosError* error = nullptr);

}  // namespace dos
