// The fax board as a spool folder. The print manager talks to fax software through three calls: the
// installation check, the External Data Block (which names the fax software's folder) and the
// submission of a task control file. Here the fax software is a folder on the host, named by the
// environment variable IK_FAXDIR: a program of the user's (or a test) takes the task files and the
// files they name from there. No variable, or one that names no folder inside the mapped drives: there
// is no fax software.
//
// What the spool keeps true:
//  1. The External Data Block's folder is the spool folder's DOS path, ending in a backslash.
//  2. A task is accepted only when its file is a regular file inside the spool folder; nothing is ever
//     deleted or moved here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace fax {

inline constexpr const char* kSpoolVariable = "IK_FAXDIR";

// External Data Block.
inline constexpr std::size_t kExternalDataSize = 128;
inline constexpr std::size_t kEdbFolder = 2;    // zero-terminated text
inline constexpr std::size_t kEdbFolderSize = 81;
inline constexpr std::size_t kEdbFileName = 83;  // zero-terminated, may be empty
inline constexpr std::size_t kEdbFileNameSize = 13;
inline constexpr std::size_t kEdbText = 96;      // zero-terminated, up to 32 bytes
inline constexpr std::size_t kEdbTextSize = 32;

// Submission results: 0 accepted, negative errors.
inline constexpr int kTaskNotFound = -2;
inline constexpr int kTaskOutsideSpool = -5;

// The spool folder as a DOS path ending in "\", or "" when there is no fax software.
std::string spoolFolder();
// 1 when there is no fax software; else the block is filled (zeros where nothing is known) and 0.
int casGetExternalData(std::span<std::uint8_t, kExternalDataSize> block);
// Submits the task control file (a DOS path): 0, or a negative error.
int casSubmitTask(const char* taskPath);

}  // namespace fax
