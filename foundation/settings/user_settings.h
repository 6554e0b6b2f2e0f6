// The user settings file IK.INI, read whole into one block at start-up and written back over the file.
// Callers lock the block (getUserIni), read or change fields (user_settings_record.h), unlock it, and
// call saveUserIni to keep their changes.
//
// Where the file lies: USERINI followed directly by "IK.INI" when USERINI is set (so its value ends in
// "\"; a host folder given there ends in "/" and is translated to its drive), else the program folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/memory/memory_manager.h"

inline constexpr std::size_t kUserIniPathSize = 80;

// Result codes of loadUserIni and saveUserIni.
inline constexpr int kIniOk = 0;
inline constexpr int kIniCannotOpen = 1;     // also: a read or write that did not go through whole
inline constexpr int kIniNoMemory = 3;       // loadUserIni; saveUserIni: nothing loaded
inline constexpr int kIniLockFailed = 4;

// Builds the path into an 80-byte buffer and returns the buffer. A path that does not fit, or a host
// folder outside the mapped drives, gives "" (which cannot be opened).
char* getUserIniPath(char* buffer);

// Reads the whole file into a new block, once: a second call reads nothing and returns 0. The block
// holds at least the record's 460 bytes; a shorter file is padded with zeros.
int loadUserIni();
// The loaded block, or 0.
Handle getUserIni();
// The text of a field of the loaded block (settingsText): "" when nothing is loaded or the field lies
// past the block.
std::string userIniText(std::uint16_t offset, std::uint16_t size);
// Writes the block over the existing file (it is never created), as long as the file was when loaded
// (at least 460 bytes).
int saveUserIni();
// Frees the block; the next loadUserIni reads the file again.
void freeUserIni();
