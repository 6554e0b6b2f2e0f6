#include "platform/dos/paths.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <deque>
#include <filesystem>

#include "platform/dos/entries.h"
#include "platform/dos/service.h"

namespace dos {

namespace {

constexpr std::size_t kMaxPathLength = 79;  // canonical form, so that it fits the 80-byte path fields
constexpr int kDriveC = 2;
constexpr int kDriveP = 15;
constexpr int kDriveT = 19;

struct Drive {
  std::string root;  // fully resolved host folder; "" = unmapped
  bool readOnly = false;
  std::vector<std::string> current;  // canonical names from the root down
};

struct Drives {
  bool ready = false;
  std::array<Drive, kDriveCount> drive;
  int current = kDriveC;
  bool privateTemporaryPending = false;  // T:'s private folder is made at the first use of T:
};

Drives& drives() {
  static Drives state;
  if (!state.ready) {
    state.ready = true;  // before initDrives, which maps through the public functions
    initDrives();
  }
  return state;
}

bool validDrive(int drive) { return drive >= 0 && drive < kDriveCount; }

// T:'s private folder, made on the first use of T: (most runs never use it, and making and removing a
// folder costs more than the rest of a short run's set-up); T: stays unmapped when it cannot be made.
void makePrivateTemporaryFolder() {
  drives().privateTemporaryPending = false;
  static std::string privateFolder;
  if (privateFolder.empty()) {
    char pattern[] = "/tmp/ik-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    privateFolder = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(privateFolder, ignored);
    });
  }
  mapDrive(kDriveT, privateFolder);
}

// A drive as it is used: T: gets its private folder first when it is still to be made. (A host path
// cannot lie inside a folder not yet made, so the searches by host path read drives() as it is.)
Drive& driveOf(int drive) {
  if (drive == kDriveT && drives().privateTemporaryPending) makePrivateTemporaryFolder();
  return drives().drive[drive];
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char upperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool allDosCharacters(std::string_view text) {
  for (char c : text)
    if (!dosCharacter(c)) return false;
  return true;
}

std::string letterOf(int drive) { return std::string(1, static_cast<char>('A' + drive)); }

std::string realPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return {};
  return buffer;
}

bool isFolder(const std::string& hostPath) {
  struct stat st {};
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool under(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

bool insideMappedDrive(const std::string& realHostPath) {
  for (const Drive& d : drives().drive)
    if (!d.root.empty() && under(realHostPath, d.root)) return true;
  return false;
}

std::string joinDos(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += '\\';
    text += name;
  }
  return text;
}

std::string canonical(int drive, const std::vector<std::string>& names) {
  return letterOf(drive) + ":\\" + joinDos(names);
}

// The canonical names after the "X:\" of a canonical path.
std::vector<std::string> namesOf(std::string_view canonicalPath) {
  std::vector<std::string> names;
  std::string_view rest = canonicalPath.substr(3);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\\');
    names.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return names;
}

std::string defaultFolder(int drive) {
  if (drive == kDriveC) {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
  }
  if (drive == kDriveP) return programFolder();
  if (drive == kDriveT) {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  }
  return {};
}

std::string variableOf(int drive) { return "IK_DRIVE_" + letterOf(drive); }

}  // namespace

std::string programFolder() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  std::string path(buffer, static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool dosCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  for (char allowed : std::string_view("!#$%&'()-@^_`{}~"))
    if (c == allowed) return true;
  return false;
}

bool linkStaysInside(const std::string& hostPath) {
  struct stat st {};
  if (lstat(hostPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
  const std::string target = realPath(hostPath);
  return !target.empty() && insideMappedDrive(target);
}

bool dosNameFits(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || !allDosCharacters(base)) return false;
  if (dot == std::string_view::npos) return true;
  return !extension.empty() && extension.size() <= 3 && allDosCharacters(extension);
}

std::string dosNameOf(std::string_view name) {
  if (!dosNameFits(name)) return {};
  std::string result;
  for (char c : name) result += upperChar(c);
  return result;
}

bool isDosDeviceName(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/:");
  std::string_view base = cut == std::string_view::npos ? path : path.substr(cut + 1);
  base = base.substr(0, base.find('.'));
  std::string upper;
  for (char c : base) upper += upperChar(c);
  if (upper == "CON" || upper == "NUL" || upper == "AUX" || upper == "PRN" || upper == "CLOCK$") return true;
  return upper.size() == 4 && (upper.starts_with("LPT") || upper.starts_with("COM")) && upper[3] >= '1' &&
         upper[3] <= '4';
}

void mapRunTemporaryDrive() {
  if (std::getenv(variableOf(kDriveT).c_str()) != nullptr) return;
  for (const char* name : {"TMP", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] == '/' && mapDrive(kDriveT, value)) return;
  }
  mapDrive(kDriveT, "");
  drives().privateTemporaryPending = true;
}

void initDrives() {
  Drives& state = drives();
  state.current = kDriveC;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    const char* value = std::getenv(variableOf(drive).c_str());
    const char* readOnly = std::getenv((variableOf(drive) + "_RO").c_str());
    mapDrive(drive, value != nullptr ? value : defaultFolder(drive),
             readOnly != nullptr && std::string_view(readOnly) == "1");
  }
  if (driveMapped(kDriveC)) return;
  for (int drive = 0; drive < kDriveCount; ++drive)
    if (setCurrentDrive(drive)) return;
}

bool mapDrive(int drive, std::string_view hostFolder, bool readOnly) {
  if (!validDrive(drive)) return false;
  if (drive == kDriveT) drives().privateTemporaryPending = false;
  Drive& d = drives().drive[drive];
  d = Drive{};
  if (hostFolder.empty()) return false;
  const std::string root = realPath(std::string(hostFolder));
  if (root.empty() || !isFolder(root)) return false;
  d.root = root;
  d.readOnly = readOnly;
  return true;
}

bool driveMapped(int drive) { return validDrive(drive) && !driveOf(drive).root.empty(); }

bool driveReadOnly(int drive) { return driveMapped(drive) && drives().drive[drive].readOnly; }

std::string driveRoot(int drive) { return validDrive(drive) ? driveOf(drive).root : std::string(); }

std::vector<std::string> driveEnvironment() {
  std::vector<std::string> entries;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    const Drive& d = driveOf(drive);
    // A default drive that was unmapped stays unmapped in the child.
    if (d.root.empty() && !defaultFolder(drive).empty()) entries.push_back(variableOf(drive) + "=");
    if (d.root.empty()) continue;
    entries.push_back(variableOf(drive) + "=" + d.root);
    if (d.readOnly) entries.push_back(variableOf(drive) + "_RO=1");
  }
  return entries;
}

int currentDrive() { return drives().current; }

bool setCurrentDrive(int drive) {
  if (!driveMapped(drive)) return false;
  drives().current = drive;
  return true;
}

std::string currentFolder(int drive) {
  if (!driveMapped(drive)) return {};
  return joinDos(drives().drive[drive].current);
}

std::string currentFolderPath() {
  const int drive = currentDrive();
  const std::string folder = currentFolder(drive);
  return std::string(1, static_cast<char>('A' + drive)) + ":\\" + folder + (folder.empty() ? "" : "\\");
}

DosError setCurrentFolder(std::string_view dosPath) {
  const ResolvedPath resolved = resolvePath(dosPath);
  if (resolved.error != kNoError) return resolved.error;
  if (!resolved.exists || !isFolder(resolved.hostPath)) return kPathNotFound;
  drives().drive[resolved.drive].current = namesOf(resolved.dosPath);
  return kNoError;
}

ResolvedPath resolvePath(std::string_view dosPath) {
  Drives& state = drives();
  ResolvedPath result;
  result.drive = state.current;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    const char letter = upperChar(dosPath[0]);
    if (letter < 'A' || letter > 'Z') {
      result.drive = -1;
      result.error = kInvalidDrive;
      return result;
    }
    result.drive = letter - 'A';
    dosPath.remove_prefix(2);
  }
  const Drive& d = driveOf(result.drive);
  if (d.root.empty()) {
    result.error = kInvalidDrive;
    return result;
  }

  std::vector<std::string> names;
  if (dosPath.empty() || !isSeparator(dosPath.front())) names = d.current;
  while (!dosPath.empty()) {
    std::size_t end = 0;
    while (end < dosPath.size() && !isSeparator(dosPath[end])) ++end;
    const std::string_view part = dosPath.substr(0, end);
    dosPath.remove_prefix(end < dosPath.size() ? end + 1 : end);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    std::string name = dosNameOf(part);
    if (name.empty()) {
      result.error = kPathNotFound;
      return result;
    }
    names.push_back(std::move(name));
  }
  result.dosPath = canonical(result.drive, names);
  if (result.dosPath.size() > kMaxPathLength) {
    result.error = kPathNotFound;
    return result;
  }

  std::string host = d.root;
  result.exists = true;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    const std::optional<std::string> found = findEntry(host, names[i]);
    if (!found) {
      if (!last) {
        result.error = kPathNotFound;
        return result;
      }
      host = joinHost(host, names[i]);
      result.exists = false;
      break;
    }
    host = joinHost(host, *found);
    struct stat st {};
    result.link = lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    if (result.link && !linkStaysInside(host)) {
      result.error = kAccessDenied;
      return result;
    }
    if (!last && !isFolder(host)) {
      result.error = kPathNotFound;
      return result;
    }
  }
  result.hostPath = std::move(host);
  return result;
}

std::string hostPathOf(std::string_view dosPath) {
  ResolvedPath resolved = resolvePath(dosPath);
  return resolved.error == kNoError ? std::move(resolved.hostPath) : std::string();
}

namespace {

// dosPathOf, with or without the temporary drive among the drives that may hold the path.
std::string dosPathOnDrives(std::string_view hostPath, bool temporaryDrive) {
  if (hostPath.empty()) return {};
  if (hostPath.size() >= 2 && hostPath[1] == ':') {
    const ResolvedPath resolved = resolvePath(hostPath);
    return resolved.error == kNoError ? resolved.dosPath : std::string();
  }
  std::string path(hostPath);
  if (path.front() != '/') {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) return {};
    path = joinHost(buffer, path);
  }
  // Resolve the part that exists; the names after it (a file yet to be made) are taken as they stand.
  std::deque<std::string> missing;
  std::string real = realPath(path);
  while (real.empty()) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || path.size() <= 1) return {};
    std::string name = path.substr(slash + 1);
    if (name == "..") return {};
    if (name != ".") missing.push_front(std::move(name));
    path = slash == 0 ? "/" : path.substr(0, slash);
    real = realPath(path);
  }
  for (const std::string& name : missing) real = joinHost(real, name);

  int best = -1;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    const std::string& root = drives().drive[drive].root;
    if (root.empty() || !under(real, root) || (drive == kDriveT && !temporaryDrive)) continue;
    if (best < 0 || root.size() > drives().drive[best].root.size()) best = drive;
  }
  if (best < 0) return {};

  const std::string& root = drives().drive[best].root;
  std::string_view rest = std::string_view(real).substr(root == "/" ? 1 : root.size());
  std::vector<std::string> names;
  while (!rest.empty()) {
    if (rest.front() == '/') {
      rest.remove_prefix(1);
      continue;
    }
    const std::string_view name = rest.substr(0, rest.find('/'));
    rest.remove_prefix(name.size());
    if (!dosNameFits(name)) return {};
    names.push_back(dosNameOf(name));
  }
  std::string dos = canonical(best, names);
  return dos.size() > kMaxPathLength ? std::string() : dos;
}

}  // namespace

std::string dosPathOf(std::string_view hostPath) { return dosPathOnDrives(hostPath, true); }

namespace {

std::string quoted(std::string_view argument) { return "\"" + std::string(argument) + "\""; }

std::string notDosName(std::string_view argument) {
  return quoted(argument) +
         ": the name does not fit DOS (up to 8 characters, a dot and up to 3 more; letters, digits and "
         "!#$%&'()-@^_`{}~), so it is refused";
}

bool dosPathForm(std::string_view argument) {
  if (argument.size() >= 2 && argument[1] == ':') return true;
  return argument.find('\\') != std::string_view::npos && argument.find('/') == std::string_view::npos;
}

// The last name of a path in either form ("" for a root or a trailing separator).
std::string_view lastName(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

ArgumentPath dosArgument(std::string_view argument, bool folder) {
  ArgumentPath result;
  // Check the names one by one, so that the message says which one does not fit.
  std::string_view rest = argument.size() >= 2 && argument[1] == ':' ? argument.substr(2) : argument;
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of("/\\");
    const std::string_view name = rest.substr(0, end);
    if (!name.empty() && name != "." && name != ".." && !dosNameFits(name)) {
      result.problem = notDosName(name == lastName(argument) ? argument : name);
      return result;
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  const ResolvedPath resolved = resolvePath(argument);
  if (resolved.error == kInvalidDrive) {
    result.problem = quoted(argument) + ": the drive is not mapped";
  } else if (resolved.error == kAccessDenied) {
    result.problem = quoted(argument) + ": a link on the way leads outside the mapped drives";
  } else if (resolved.error != kNoError || (folder && !(resolved.exists && isFolder(resolved.hostPath)))) {
    result.problem = quoted(argument) + (folder ? ": no such folder" : ": its folder does not exist");
  } else {
    result.dosPath = resolved.dosPath;
  }
  return result;
}

// Maps `hostFolder` to the first free drive from D:; the drive, or -1 when every letter is taken.
int mapFreeDrive(const std::string& hostFolder) {
  for (int drive = 3; drive < kDriveCount; ++drive) {
    if (driveMapped(drive)) continue;
    return mapDrive(drive, hostFolder) ? drive : -1;
  }
  return -1;
}

ArgumentPath hostArgument(std::string_view argument, bool folder) {
  ArgumentPath result;
  std::string path(argument);
  if (path.front() != '/') {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) {
      result.problem = quoted(argument) + ": the current folder cannot be read";
      return result;
    }
    path = joinHost(buffer, path);
  }
  std::string hostFolder = path;
  if (!folder) {
    while (hostFolder.size() > 1 && hostFolder.back() == '/') hostFolder.pop_back();
    const std::string_view name = lastName(hostFolder);
    if (name.empty() || name == "." || name == ".." || isFolder(hostFolder)) {
      result.problem = quoted(argument) + ": a folder, not a file";
      return result;
    }
    if (!dosNameFits(name)) {
      result.problem = notDosName(argument);
      return result;
    }
    const std::size_t slash = hostFolder.rfind('/');
    hostFolder = slash == 0 ? "/" : hostFolder.substr(0, slash);
  }
  const std::string realFolder = realPath(hostFolder);
  if (realFolder.empty() || !isFolder(realFolder)) {
    result.problem = quoted(argument) + (folder ? ": no such folder" : ": its folder does not exist");
    return result;
  }
  const std::string name = folder ? std::string() : std::string(lastName(path));
  const std::string target = folder ? realFolder : joinHost(realFolder, name);
  // A file that is a link is judged by the drives like any other path: resolvePath refuses one leading out.
  // T: is never the drive of a command-line path: it is each run's own temporary folder, so a path on it
  // written into a job would name another folder in the print manager's run.
  result.dosPath = dosPathOnDrives(target, false);
  if (result.dosPath.empty()) {
    if (mapFreeDrive(realFolder) < 0) {
      result.problem = quoted(argument) + ": no free drive letter is left for its folder";
      return result;
    }
    result.dosPath = dosPathOnDrives(target, false);
  }
  if (result.dosPath.empty()) result.problem = quoted(argument) + ": cannot be reached as a DOS path";
  return result;
}

}  // namespace

ArgumentPath fileArgument(std::string_view argument) {
  if (argument.empty()) return {{}, "an empty file name"};
  return dosPathForm(argument) ? dosArgument(argument, false) : hostArgument(argument, false);
}

ArgumentPath folderArgument(std::string_view argument) {
  if (argument.empty()) return {{}, "an empty folder name"};
  return dosPathForm(argument) ? dosArgument(argument, true) : hostArgument(argument, true);
}

bool enterProcessFolder(std::string& problem) {
  const ArgumentPath folder = folderArgument(".");
  problem = folder.problem;
  if (folder.dosPath.empty()) return false;
  if (!setCurrentDrive(folder.dosPath[0] - 'A') || setCurrentFolder(folder.dosPath) != kNoError) {
    problem = "the current folder cannot be entered as " + folder.dosPath;
    return false;
  }
  return true;
}

std::string launchFolder() {
  std::string folder = dosPathOf(programFolder());
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace dos
