// An open DOS file handle that is closed when it goes out of scope.
#pragma once

#include "platform/dos/files.h"

namespace docfile {

struct DosFile {
  int handle = -1;
  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile() { close(); }
  explicit operator bool() const { return handle >= 0; }
  void close() {
    if (handle >= 0) dos::closeFile(handle);
    handle = -1;
  }
};

inline bool openDos(DosFile& file, const char* path, dos::OpenMode mode) {
  file.close();
  int handle = -1;
  if (dos::openFile(path, mode, handle) != dos::kNoError) return false;
  file.handle = handle;
  return true;
}

// Creates the file, or truncates it, open for reading and writing.
inline bool createDos(DosFile& file, const char* path) {
  file.close();
  int handle = -1;
  if (dos::createFile(path, 0, handle) != dos::kNoError) return false;
  file.handle = handle;
  return true;
}

}  // namespace docfile
