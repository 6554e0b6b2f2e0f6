// Files the user keeps (documents, print files, pictures, presets, drivers), written whole.
//
// A user file is written to a unique temporary file beside its target (host mode 0600 while it is being
// written) and renamed over the target only when it is complete, so that whoever looks at the target
// finds the old file or the new one, never a part. What these routines keep true:
//  1. A new file gets host mode 0666 less the umask; a replaced file keeps the mode it had.
//  2. A target is refused (kAccessDenied) when it is a symbolic link, a folder, a file with any execute
//     bit, or an existing file of the program folder (unless the caller is one of the few that keep their
//     files there: settings, presets, drivers made by the soft-font utility). Nothing is then written.
//  3. A printer device or FIFO named as the target (only when the caller allows it) is written directly,
//     as a printer port is: there is nothing to replace.
// writeHostFileWhole writes host paths whole, for the build-time compilers, ikjob and the machine host.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/errors.h"

namespace dos {

// Flags of the target checks.
inline constexpr unsigned kUserFileInProgramFolder = 1;  // may replace a file of the program folder
inline constexpr unsigned kUserFileDevice = 2;           // an existing device or FIFO is written directly

// kNoError when `target` may be written as a user file, else the reason (see 2 above).
DosError checkUserFile(std::string_view target, unsigned flags = 0);

// One user file being written: write through `handle`.
struct UserFile {
  int handle = -1;
  std::string target;     // the canonical DOS path of the target
  std::string temporary;  // the unique file beside it; "" when a device is written directly
};

// Checks `target` and opens a new unique file beside it (or the device itself).
DosError createUserFile(std::string_view target, UserFile& file, unsigned flags = 0);
// Closes the file and puts it in the target's place with the target's mode (1 above).
DosError finishUserFile(UserFile& file, unsigned flags = 0);
// Closes the file and removes the temporary file; the target stays as it was.
void abandonUserFile(UserFile& file);
// Puts the complete file `temporary` (on the target's drive) in place of `target`: the checks of 2, the
// mode of 1, one rename. The temporary file stays when this fails.
DosError installUserFile(std::string_view temporary, std::string_view target, unsigned flags = 0);

// A complete file made under a unique name (createUniqueFile) and handed over under that name, as the
// files given to the fax software are: it takes the mode of a new user file.
DosError publishUniqueFile(std::string_view dosPath);

// True when the two DOS paths name one existing file (the same host file, by any name or link).
bool sameFile(std::string_view a, std::string_view b);

// The host mode of a user file that replaces `hostPath` (its mode when it exists, else 0666 less the
// umask).
unsigned userFileMode(const std::string& hostPath);

// Writes `bytes` to the host path `path` whole: a unique file beside it, mode as in 1, one rename. A path
// that is no plain file of its own (a symbolic link, a device, a FIFO: /dev/stdout) is written through
// in place, never replaced. False with a message in `error` on failure.
bool writeHostFileWhole(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);
// The same for the bytes of a text.
inline bool writeHostFileWhole(const std::string& path, std::string_view text, std::string& error) {
  return writeHostFileWhole(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

}  // namespace dos
