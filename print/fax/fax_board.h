// Fax board submission: a file goes to the fax software as a task control file written into the fax
// software's folder and submitted there. Two kinds of job use it: a copy of the document file itself
// (file transfer) and the fax image that the raster back end writes as a DCX file into that folder.
//
// The task file is a task control record of 386 bytes and one file transfer record of 128 bytes,
// zero-filled but for: task +1 transfer type (0 for a DCX file, else 2), +8 one file, +10 the file
// record's offset 386, +12 the fax number (46 characters kept), +239 its first 31 characters, +271 the
// External Data Block's text, +303 its folder and file name (when it names a file); file record +15 the
// path of the file to send. Every text is copied bounded by its field, with a terminating zero.
// The task file stays in the folder for the fax software; nothing here deletes it or waits for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/fax/fax_spool.h"

inline constexpr std::size_t kFaxTaskRecordSize = 386;
inline constexpr std::size_t kFaxFileRecordSize = 128;
inline constexpr std::size_t kFaxTaskFileSize = kFaxTaskRecordSize + kFaxFileRecordSize;
inline constexpr std::uint32_t kFaxDcxSignature = 0x3ADE68B1;

// Results of the fax board operations besides 0 and the negative errors of the fax software.
inline constexpr int kFaxNoSoftware = 2;
inline constexpr int kFaxNoMemory = 4;
inline constexpr int kFaxNoTaskFile = 6;
inline constexpr int kFaxUnreadableFile = 8;  // the file to send cannot be read

// The task file's bytes for sending `path` (whose first four bytes are `start`) to `number`.
std::vector<std::uint8_t> buildFaxTask(std::span<const std::uint8_t, fax::kExternalDataSize> externalData,
                                       const char* path, const char* number, std::uint32_t start);

// The fax software's folder, ending in a backslash, into `buffer` (at least 80 bytes): 0, or 2 when
// there is no fax software.
int getFaxFolder(char* buffer);
// Writes and submits the task file for `path`: 0, 2, 6, 8 or the fax software's negative error.
int submitFaxFile(const char* path, const char* number);
// Message 702 for 2, message 701 for any other code.
void showFaxError(int code);
