// Drives and DOS paths: the namespace every file access of the system goes through.
//
// Drive letters A..Z map to host folders. A program reads the mapping from its environment
// (IK_DRIVE_A .. IK_DRIVE_Z, one host folder each; IK_DRIVE_X_RO=1 marks drive X read-only). Defaults for
// an absent variable: C: the current folder of the process, P: the program folder (the folder of the
// running executable), T: the temporary folder ($TMPDIR, else /tmp). A variable that is empty or names
// no folder leaves its drive unmapped, and so is every other drive: file services on an unmapped drive
// reach the critical-error hook as "drive not ready". The state is per process and meant for one thread.
//
// What resolution keeps true:
//  1. A resolved host path lies inside the root of a mapped drive: ".." stops at the drive's root, and a
//     symbolic link that leads outside every mapped drive, or to nothing, is refused (kAccessDenied).
//  2. Look-ups are case-insensitive against the host folder's entries, and only entries whose names fit
//     DOS rules (8.3, DOS characters) can be reached. A name that does not exist yet takes its DOS
//     (upper-case) spelling on the host.
//  3. A name must fit DOS as it stands: 1..8 characters, optionally a dot and 1..3 more, each an ASCII
//     letter, a digit or one of !#$%&'()-@^_`{}~. A longer name is refused (kPathNotFound), never cut
//     into another file's name ("LONGFILENAME.TEXT" is not "LONGFILE.TEX"), and so is a name with a
//     character DOS refuses, a second dot or nothing before its dot, and a path whose canonical form
//     exceeds 79 characters.
//  4. The canonical DOS form is upper case with backslashes: "C:\FOLDER\NAME.EXT". Forward slashes are
//     accepted on input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"

namespace dos {

inline constexpr int kDriveCount = 26;  // 0 = A: .. 25 = Z:

// Reads the drive mapping from the environment and the defaults above, and makes C: the current drive
// with every drive's current folder at its root. Called once at start-up; calling it again starts over.
void initDrives();

// Maps `drive` (0 = A:) to `hostFolder`, or unmaps it when `hostFolder` is empty. Returns false when the
// folder does not exist or is not a folder (the drive is then unmapped). Its current folder is the root.
bool mapDrive(int drive, std::string_view hostFolder, bool readOnly = false);

// For a program started directly rather than by the machine host (IK_DRIVE_T not set): maps T: to the
// host folder TMP names, else TMPDIR's, else to a private folder (mode 0700) made for the run and removed
// with what it holds when the program exits. Never a shared folder such as /tmp by default.
void mapRunTemporaryDrive();

bool driveMapped(int drive);
bool driveReadOnly(int drive);
// The host folder of a mapped drive, fully resolved (no links); "" when unmapped.
std::string driveRoot(int drive);

// The mapping as environment entries ("IK_DRIVE_C=/home/user", "IK_DRIVE_C_RO=1"), for the machine host
// to pass to the programs it starts.
std::vector<std::string> driveEnvironment();

// The current drive (0 = A:) and the current folder of a drive, as DOS gives it: "FOLDER\SUB" without
// drive or leading backslash, "" at the root.
int currentDrive();
// Fails (returns false) for a drive that is not mapped; the current drive then stays.
bool setCurrentDrive(int drive);
std::string currentFolder(int drive);
// The current drive's current folder as a full DOS path ending in a backslash ("C:\", "C:\WORK\"); at
// start-up, the folder the user started the program in.
std::string currentFolderPath();
// `dosPath` names a folder; relative forms start from the drive's current folder. Returns kNoError,
// kPathNotFound, kInvalidDrive.
DosError setCurrentFolder(std::string_view dosPath);

// One DOS path resolved against the drives.
struct ResolvedPath {
  DosError error = kNoError;  // kNoError, kInvalidDrive (letter or drive not mapped), kPathNotFound,
                              // kAccessDenied (a link leads outside the mapped drives)
  int drive = -1;             // the drive the path names, also set when the drive is not mapped
  std::string dosPath;        // canonical "C:\FOLDER\NAME.EXT"; "C:\" for a root
  std::string hostPath;       // the host path; existing entries take the host's spelling, a last name
                              // that does not exist takes its DOS spelling
  bool exists = false;        // the last name is an existing entry (the root always exists)
  bool link = false;          // the last name is a symbolic link (one that stays inside the drives)
};

// Resolves a DOS path: "C:\A\B.TXT", "C:B.TXT" (from C:'s current folder), "\A\B" (current drive),
// "B.TXT" (current drive and folder), "..", ".", with "\" or "/". Every folder on the way must exist
// (else kPathNotFound); the last name need not.
ResolvedPath resolvePath(std::string_view dosPath);

// The host path of a DOS path; "" when it does not resolve (see resolvePath).
std::string hostPathOf(std::string_view dosPath);

// The DOS path of a host path (absolute, or relative to the process's current folder), on the mapped
// drive whose root holds it (the deepest root when roots nest; links resolved first). "" when it lies
// outside every mapped drive or a name on the way cannot be written in DOS. A value that is already a
// DOS path with a drive ("T:\", as the machine host sets TMP) comes back in its canonical form.
std::string dosPathOf(std::string_view hostPath);
// The running program's folder as a DOS path ending in a backslash; "" when it cannot be found or lies
// outside every mapped drive.
std::string launchFolder();

// Name rules.
// True when `name` is a DOS file name as it stands: 1..8 DOS characters, optionally "." and 1..3 more,
// any case (the host's spelling is judged the same way).
bool dosNameFits(std::string_view name);
// The DOS form of one name typed by a caller: upper case; "" when it does not fit (dosNameFits).
std::string dosNameOf(std::string_view name);
// True when the last name of `path` is one DOS keeps for a device (CON, NUL, AUX, PRN, CLOCK$, LPT1-4,
// COM1-4), with or without an extension and in any case: DOS opens the device for it, in any folder.
bool isDosDeviceName(std::string_view path);

// A file or folder path typed on a program's command line, in the DOS namespace. A value with a drive
// letter ("C:\X.TXT"), or with backslashes and no slash, is a DOS path. Anything else is a host path
// (absolute, or relative to the process's current folder): inside a mapped drive other than T: (each
// run's own temporary folder) it becomes that drive's path; elsewhere its folder (a folder argument
// itself) is mapped, for this run, to the next free drive letter from D:, so that the program sees a DOS
// path like any other. Paths read from inside files never
// come here and stay confined to the mapped drives.
struct ArgumentPath {
  std::string dosPath;  // canonical DOS path; "" when refused
  std::string problem;  // why it is refused, naming the argument; "" when accepted
};
// A file argument: its last name must fit DOS 8.3 as typed, else it is refused with a message that
// names it. The file need not exist; its folder must.
ArgumentPath fileArgument(std::string_view argument);
// A folder argument: the folder must exist.
ArgumentPath folderArgument(std::string_view argument);
// Makes the process's current folder the current DOS drive and folder (through folderArgument("."));
// false, with `problem` set, when that cannot be done.
bool enterProcessFolder(std::string& problem);

}  // namespace dos
