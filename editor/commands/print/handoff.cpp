/*
 * Makes the temporary files of a hand-off and gives the launcher its texts. A caller first has the
 * working copy brought up to date, then has files made under unique names, and passes paths on
 * only once the files are written. The path of the last resume record is kept here, so that it can
 * be deleted after the call that made it has returned.
 */
#include "editor/commands/print/handoff.h"

#include <cstdlib>
#include <cstring>

#include "document/file/story_file.h"
#include "document/file/working_copy.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "editor/commands/print/handoff_internal.h"
#include "editor/resources/lyt_resources.h"
#include "editor/state/editor_state.h"
#include "editor/shell/messages.h"
#include "foundation/paths/program_paths.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/host/launcher.h"
#include "print/job/job_file.h"

std::string handoffTempFolder() {
  std::string folder;
  if (const char* tmp = std::getenv("TMP"); tmp != nullptr && *tmp != 0) folder = dos::dosPathOf(tmp);
  if (folder.empty()) folder = programFolder();
  // A bare drive such as "C:" stays as it is; "C:\TEMP" becomes "C:\TEMP\", so callers can append
  // a name directly.
  if (folder.size() > 2 && folder.back() != '\\') folder += '\\';
  return folder;
}

std::string makeTempPath(const char* extension) {
  int file = -1;
  std::string path;
  if (dos::createUniqueFile(handoffTempFolder(), extension, file, path) != dos::kNoError) return {};
  // Only the name is wanted. The empty file stays on disk to hold it until writeWholeFile makes
  // the file anew.
  dos::closeFile(file);
  if (path.size() >= job::kPathSize) {
    dos::deleteFile(path);
    return {};
  }
  return path;
}

void passToLauncher(launcher::LauncherFunction function, const char* text) {
  launcher::launcherCall(function, reinterpret_cast<std::uintptr_t>(text));
}

void clearLauncherTexts() {
  passToLauncher(launcher::LauncherFunction::SetCommandTail, "");
  passToLauncher(launcher::LauncherFunction::SetProgram, "");
  passToLauncher(launcher::LauncherFunction::SetRestartText, "");
}

bool writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  int file = -1;
  if (dos::createFile(path, 0, file) != dos::kNoError) return false;
  std::size_t written = 0;
  // On a full disk DOS can report success with fewer bytes written, so the count is compared too.
  const bool ok = dos::writeFile(file, bytes, written) == dos::kNoError && written == bytes.size();
  const bool closed = dos::closeFile(file) == dos::kNoError;
  if (!(ok && closed)) dos::deleteFile(path);
  return ok && closed;
}

int bringWorkingCopyUpToDate() {
  DocumentState& state = documentState();
  if (state.workingKind != WorkingKind::NewFile && state.workingKind != WorkingKind::Copy) return 1;
  if (isPageModified() && writeCurrentPage() != 0) return 1;
  // The first failure stops the rest, so the header is not rewritten after a page or story that
  // failed.
  if (writeStories() != 0 || rewriteDocHeader() != 0) return 1;
  return 0;
}

bool fitsSlot(const char* text) { return std::strlen(text) < job::kPathSize; }

std::string gResumePath;

int writeResumeRecord(int changed, int mode, int objectIndex, const char* imagePath) {
  const DocumentState& state = documentState();
  // Cleared before anything can fail, so that a failed call cannot leave an earlier record's path
  // here.
  gResumePath.clear();
  const std::string path = makeTempPath("R$$");
  // The restart text is "@" and the path in 80 bytes.
  if (path.empty() || path.size() + 1 >= job::kPathSize) {
    // A path of 79 characters passes makeTempPath but not here, where "@" takes one more; its file
    // already exists and has to go.
    if (!path.empty()) dos::deleteFile(path);
    return 1;
  }
  job::Bytes record = job::buildResumeImage(state.titlePath, state.workingPath, mode);
  job::putWord(record, job::kResumeToolbox, editorState().workspace.toolboxShown != 0);
  job::putWord(record, job::kResumeRulers, editorState().workspace.rulersShown != 0);
  job::putWord(record, job::kResumeModified, static_cast<std::uint16_t>(changed));
  job::putWord(record, job::kResumeObjectIndex, static_cast<std::uint16_t>(objectIndex));
  if (imagePath != nullptr) job::putTextAt(record, job::kResumeImagePath, job::kPathSize, imagePath);
  if (!writeWholeFile(path, record)) return 1;
  // Zeroed first: at most 78 characters follow the "@", so the last byte stays the terminator.
  char restart[job::kPathSize] = {};
  restart[0] = '@';
  std::memcpy(restart + 1, path.data(), path.size());
  passToLauncher(launcher::LauncherFunction::SetRestartText, restart);
  gResumePath = path;
  return 0;
}

void deleteResumeRecord() {
  if (!gResumePath.empty()) dos::deleteFile(gResumePath);
  gResumePath.clear();
}
