// The program folder and the paths built from it: where a program finds its own files (fonts, printer
// drivers, prologs, IF.LST) and where the user's data folder of the settings resolves to. Every program
// that reads a file of the program folder or of the data folder asks here, so one rule holds for all.
//
// Paths are DOS paths of at most 79 characters; a result that would be longer is "". The program folder
// always ends in "\".
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int kPathSize = 80;

// Takes the program folder from a DOS-form program path in argv[0] (its folder); a host path, or none,
// means the program folder drive, "P:\".
void setProgramFolderFrom(const char* const* argv);
const char* programFolder();  // ends in "\"
// `path` as a folder: "" is the program folder, "\X" is X on the program folder's drive, else unchanged.
void resolveDirPath(char* out, const char* path);
// `name` in the data folder of the user settings (a name with a drive stays as it is).
void resolveDataPath(char* out, const char* name);
// `name` in the program folder; `out` is cleared to its 80 bytes first.
void makeProgramFilePath(char* out, const char* name);
// The bytes of the program-folder file `name`, reading stopped after `limit` bytes; empty when it is
// missing or cannot be read to its end.
std::vector<std::uint8_t> readProgramFile(const char* name, std::size_t limit);
