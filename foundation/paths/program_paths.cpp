/*
 * Builds DOS-style paths from the program's folder and the data folder of the user settings, and
 * reads files from the program folder. setProgramFolderFrom should run before the others, which
 * otherwise work from the default folder. Results go into a caller's buffer of kPathSize bytes,
 * and a path that does not fit comes back empty rather than cut.
 */
#include "foundation/paths/program_paths.h"

#include <cstring>
#include <string>
#include <string_view>

#include "foundation/memory/memory_manager.h"
#include "foundation/settings/user_settings.h"
#include "foundation/settings/user_settings_record.h"
#include "foundation/tables/block_access.h"
#include "platform/dos/files.h"

namespace {

std::string programFolderText = "P:\\";

// Copies `text` into an 80-byte path buffer; "" when it does not fit.
void putPath(char* out, std::string_view text) {
  // The terminator needs a byte too, so 79 characters is the longest path kept.
  if (text.size() >= kPathSize) text = {};
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
}

// The data folder of the user settings (+108), "" when no settings are loaded.
std::string dataFolder() {
  const Handle ini = getUserIni();
  if (ini == kNoHandle) return {};
  tables::BlockAccess block(ini);
  if (!block || block.bytes().size() < kUserSettingsSize) return {};
  return settingsText(block.bytes(), kIniDataFolder, kIniTemplateFolder - kIniDataFolder);
}

}  // namespace

void setProgramFolderFrom(const char* const* argv) {
  programFolderText = "P:\\";
  if (argv && argv[0]) {
    const std::string_view path = argv[0];
    const std::size_t slash = path.rfind('\\');
    if (slash != std::string_view::npos && slash >= 1 && slash + 1 < kPathSize) {
      // The final backslash is kept, since the joins below rely on it: "C:\APP\RUN.EXE" gives
      // "C:\APP\".
      programFolderText = std::string(path.substr(0, slash + 1));
    }
  }
}

// The pointer holds only until the folder is next set.
const char* programFolder() { return programFolderText.c_str(); }

void resolveDirPath(char* out, const char* path) {
  const std::string_view p = path ? path : "";
  if (p.empty()) return putPath(out, programFolderText);
  if (p.front() == '\\') {
    // One of the two backslashes has to go: "C:\APP\" and "\DATA" give "C:\APP\DATA".
    std::string joined = programFolderText.substr(0, programFolderText.size() - 1);
    joined += p;
    return putPath(out, joined);
  }
  putPath(out, p);
}

void resolveDataPath(char* out, const char* name) {
  const std::string_view n = name ? name : "";
  if (n.size() >= 2 && n[1] == ':') return putPath(out, n);
  char folder[kPathSize];
  const std::string data = dataFolder();
  // Without a data folder this yields the program folder.
  resolveDirPath(folder, data.c_str());
  std::string joined = folder;
  // A folder that did not fit must not turn into a bare file name.
  if (joined.empty()) return putPath(out, {});
  joined += n;
  putPath(out, joined);
}

void makeProgramFilePath(char* out, const char* name) {
  std::memset(out, 0, kPathSize);
  putPath(out, programFolderText + (name ? name : ""));
}

std::vector<std::uint8_t> readProgramFile(const char* name, std::size_t limit) {
  char path[kPathSize];
  makeProgramFilePath(path, name);
  std::vector<std::uint8_t> bytes;
  int handle = -1;
  if (path[0] == 0 || dos::openFile(path, dos::OpenMode::Read, handle) != dos::kNoError) return bytes;
  std::uint8_t chunk[4096];
  for (;;) {
    std::size_t count = 0;
    if (dos::readFile(handle, chunk, count) != dos::kNoError) {
      // A failed read discards what was already read, so the caller gets no partial file; an empty
      // result can also mean a failed open or an empty file.
      bytes.clear();
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + count);
    if (count == 0 || bytes.size() >= limit) break;
  }
  dos::closeFile(handle);
  // Whole chunks can overshoot: a limit of 5000 may read 8192 bytes and is trimmed here.
  if (bytes.size() > limit) bytes.resize(limit);
  return bytes;
}
