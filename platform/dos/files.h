// File services with DOS results: handles, reading and writing, folders, attributes, free space.
//
// Every service takes DOS paths (see paths.h) and returns a DOS error code (kNoError on success).
// Handles are small integers as DOS gives them: 0, 1 and 2 are the process's standard input, output and
// error, 3 and 4 are the auxiliary and printer devices DOS keeps open (not available here:
// kInvalidHandle), and files get the lowest free handle from 5 up to kMaxHandles - 1. Names the system
// creates are upper case. Failures of the critical kind go through the critical-error hook (critical.h).
// The services are meant for one thread, as DOS is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/errors.h"

namespace dos {

inline constexpr int kMaxHandles = 20;

// Attribute bits.
inline constexpr std::uint8_t kAttrReadOnly = 0x01;
inline constexpr std::uint8_t kAttrHidden = 0x02;
inline constexpr std::uint8_t kAttrSystem = 0x04;
inline constexpr std::uint8_t kAttrVolume = 0x08;
inline constexpr std::uint8_t kAttrDirectory = 0x10;
inline constexpr std::uint8_t kAttrArchive = 0x20;

enum class OpenMode : std::uint8_t { Read = 0, Write = 1, ReadWrite = 2 };
enum class SeekOrigin : std::uint8_t { Start = 0, Current = 1, End = 2 };

// Opens an existing file. A folder cannot be opened (kAccessDenied).
DosError openFile(std::string_view dosPath, OpenMode mode, int& handle);
// Creates a file, or truncates an existing one, open for reading and writing. kAttrReadOnly in
// `attributes` makes the file read-only once it is closed; the handle may still write.
DosError createFile(std::string_view dosPath, std::uint8_t attributes, int& handle);
// As createFile, but kFileExists when the name exists (in any case).
DosError createNewFile(std::string_view dosPath, std::uint8_t attributes, int& handle);
// Creates a new file with a unique name of 8 hexadecimal digits (and ".`extension`" when one is given,
// e.g. "T$$") in `folder` ("" = the current folder, "C:" = C:'s current folder), exclusively and with
// host mode 0600. `path` receives `folder` (with a "\" added when it ends in a name) and the new name.
DosError createUniqueFile(std::string_view folder, std::string_view extension, int& handle, std::string& path);

// Reads up to buffer.size() bytes; `count` 0 at the end of the file.
DosError readFile(int handle, std::span<std::uint8_t> buffer, std::size_t& count);
// Writes data; a full disk gives a `count` below data.size() and no error, as on DOS. Writing 0 bytes
// sets the file's length to the current position. Two switches make writes fail, as on a full disk, so
// that tests reach the write failures (root ignores read-only folders): IK_FAIL_WRITES_AFTER=N lets the
// first N writes to files of the process pass and makes every later one take nothing (the standard
// handles are not counted); IK_FAIL_WRITES, set to a DOS path or the start of one (C:\DOCS\ or
// C:\DOCS\REPORT.IKD), makes every write to a file opened under it store nothing.
DosError writeFile(int handle, std::span<const std::uint8_t> data, std::size_t& count);
DosError seekFile(int handle, std::int32_t offset, SeekOrigin origin, std::uint32_t& position);
DosError closeFile(int handle);

// Deletes a file; folders and read-only files give kAccessDenied.
DosError deleteFile(std::string_view dosPath);
// Renames or moves a file or folder on one drive. kNotSameDevice when the two paths are on different
// drives or different host file systems; kAccessDenied when the new name exists.
DosError renameFile(std::string_view from, std::string_view to);
// Renames the file `from` over the file `to` on one drive in one step: whoever looks at `to` finds the old
// file or the new one, never neither. `to` need not exist. kNotSameDevice as renameFile; kAccessDenied
// when `to` is a folder or read-only.
DosError replaceFile(std::string_view from, std::string_view to);
DosError makeFolder(std::string_view dosPath);
// kRemoveCurrentFolder for the root and for a drive's current folder; kAccessDenied when not empty.
DosError removeFolder(std::string_view dosPath);

// kAttrDirectory for folders (alone), kAttrArchive for files, with kAttrReadOnly when the host denies writing.
DosError getAttributes(std::string_view dosPath, std::uint8_t& attributes);
// Sets or clears read-only (the host's write permission); hidden, system and archive are accepted and
// not kept; kAttrVolume or kAttrDirectory give kAccessDenied.
DosError setAttributes(std::string_view dosPath, std::uint8_t attributes);

// DOS date and time words: time = hour << 11 | minute << 5 | second / 2, date = (year - 1980) << 9 |
// month << 5 | day, in local time.
struct DosDateTime {
  std::uint16_t time = 0;
  std::uint16_t date = 0;
};
DosError getFileTime(int handle, DosDateTime& stamp);
DosError setFileTime(int handle, DosDateTime stamp);

// Free space as DOS reports it: clusters of 512-byte sectors, counts at most 65535, so the product
// stays within 2 GB.
struct DiskSpace {
  std::uint16_t sectorsPerCluster = 0;
  std::uint16_t availableClusters = 0;
  std::uint16_t bytesPerSector = 0;
  std::uint16_t totalClusters = 0;
  std::uint32_t freeBytes() const {
    return std::uint32_t{availableClusters} * sectorsPerCluster * bytesPerSector;
  }
};
DosError getFreeSpace(int drive, DiskSpace& space);  // drive 0 = A:

}  // namespace dos
