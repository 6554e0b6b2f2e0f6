/*
 * Rebuilds an editing session from a small record on disk. The record's path is completed, the
 * record is read and checked, and the working file it names is checked and opened; a failure up to
 * there returns early. Then page, grid, driver, font and title are set from the document and the
 * record, and the record is deleted. The image import, the modified state and the hand-off
 * messages follow, working from fields already in memory.
 */
#include "editor/resume/resume.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/file/document_file.h"
#include "document/file/working_copy.h"
#include "document/fonts/font_layer.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/printer/printer_driver.h"
#include "editor/commands/document/document_commands.h"
#include "editor/commands/import_command/import_command.h"
#include "editor/commands/print/handoff.h"
#include "editor/commands/print/handoff_records.h"
#include "editor/objects/page_objects_view.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/menus.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "editor/toolbox/toolbox.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/paths/program_paths.h"
#include "foundation/tables/block_access.h"
#include "platform/dos/files.h"
#include "platform/host/launcher.h"
#include "print/job/job_file.h"

namespace {

char gCompletePath[job::kPathSize];

// The whole record file, at most a little more than a record holds: empty when it cannot be read.
bool readResumeRecord(const char* path, std::vector<std::uint8_t>& bytes) {
  int file = -1;
  if (dos::openFile(path, dos::OpenMode::Read, file) != dos::kNoError) return false;
  // One byte more than a record holds, so an oversized file gives a count above kResumeSize
  // instead of passing for a full record.
  bytes.assign(job::kResumeSize + 1, 0);
  std::size_t count = 0;
  const bool ok = dos::readFile(file, bytes, count) == dos::kNoError;
  dos::closeFile(file);
  // Cuts the buffer to the bytes really read, so a short file shows by its size and not as
  // trailing zeros.
  bytes.resize(ok ? count : 0);
  return ok;
}

// Empty when there is no header or no name; the caller then loads the IK.INI driver.
std::string headerDriverName() {
  const tables::BlockAccess header(getDocHeader());
  if (!header) return {};
  const auto* name = reinterpret_cast<const char*>(header.bytes().data() + kHdrDriverName);
  // The length is bounded by the field, so a name without a closing zero cannot run into the
  // header bytes after it.
  return {name, strnlen(name, kHdrDriverNameSize - 1)};
}

}  // namespace

// The result points to one static buffer, which the next call overwrites.
const char* completeResumePath(const char* path) {
  std::string complete = path;
  if (complete.size() < 2 || complete[1] != ':') complete = std::string(programFolder()) + complete;
  // One byte is kept for the closing zero: 79 characters fit, 80 give "" rather than a cut path
  // that could name another file.
  if (complete.size() >= sizeof gCompletePath) complete.clear();
  std::snprintf(gCompletePath, sizeof gCompletePath, "%s", complete.c_str());
  return gCompletePath;
}

int resumeAfterHandoff(const char* path) {
  // Copied out of the shared buffer, because the path is needed again for the delete further down.
  const std::string recordPath = completeResumePath(path);
  std::vector<std::uint8_t> bytes;
  if (recordPath.empty() || !readResumeRecord(recordPath.c_str(), bytes)) return 1;
  handoff::ResumeFields record;
  // A missing record returns 1 silently; one that is refused also shows a message.
  if (handoff::readResumeFields(bytes, handoffTempFolder(), record) != handoff::ResumeCheck::Ok) {
    showErrorMessage(lytres::kDocumentUnreadable);
    return 1;
  }
  DocumentState& state = documentState();
  int status = 0;
  if (const int check = checkDocFile(record.workingPath.c_str()); check != kDocFileValid) {
    showErrorMessage(lytres::kDocumentUnreadable);
    return check;
  }
  if (const int open = openKARDODocument(record.workingPath.c_str(), WorkingKind::InPlace); open != 0) {
    showErrorMessage(lytres::kWorkingCopyFailed);
    return open;
  }
  std::snprintf(state.titlePath, sizeof state.titlePath, "%s", record.titlePath.c_str());
  // The document's folder is again the one the file dialogs offer, as when it was opened.
  if (state.titlePath[0] != 0) rememberFileFolder(kFolderDocuments, state.titlePath);
  editorState().selectedObject = kNoHandle;
  resetScrollOrigin();
  // A failed read does not stop the steps below; its code is returned at the end.
  status = readKARDOPage(state.currentPage - 1, 1);
  state.workingKind = WorkingKind::Copy;
  computePageExtent();
  editorState().workspace.gridFlags = static_cast<std::uint16_t>(documentWord(kHdrGridFlags, 0));
  updateSnapCheck();
  setGridStep(static_cast<std::int16_t>(documentWord(kHdrGridSize, 0)));
  const std::string driver = headerDriverName();
  // An empty name skips loadDriver; a named driver that fails to load also falls back to
  // loadIniDriver.
  if (driver.empty() || loadDriver(driver) == kNoHandle) loadIniDriver();
  int font = 0, size = 0;
  std::uint16_t style = 0;
  getDefaultFont(font, size, style);
  fontSelect(font, size, style, nullptr);
  clearPageView();
  restorePointerTool();
  showMenuPrompt();
  const char* slash = std::strrchr(state.titlePath, '\\');
  // "C:\DOCS\A.IKD" shows as "A.IKD", a title without a backslash is shown whole.
  showDocumentName(state.titlePath[0] == 0 ? kUntitledName : slash != nullptr ? slash + 1 : state.titlePath);
  // Deleted only after the document was opened, so each earlier return leaves the record on disk.
  dos::deleteFile(recordPath);
  // The image the text-art editor saved goes in the place of the picture it was made from.
  const bool imported = record.mode == 2 && (record.result & 0x8000) != 0 && !record.imagePath.empty();
  if (imported) loadOV(record.imagePath.c_str(), record.objectIndex);
  redrawPageContents();
  redrawRulersIfShown();
  // A placed image changes the page, so the document counts as modified even when the record says
  // 0.
  if (record.modified != 0 || imported) {
    markModified();
  } else {
    clearModified();
  }
  // The program handed the machine to may have been ended before it could finish (a crash, a kill):
  // nothing was printed, or no image saved, and the user is told so.
  const auto end = static_cast<launcher::HandoffEnd>(launcher::launcherCall(launcher::LauncherFunction::GetHandoffEnd));
  if (end != launcher::HandoffEnd::Exited && record.mode == 1) showErrorMessage(lytres::kPrintingFailed);
  if (end != launcher::HandoffEnd::Exited && record.mode == 2 && !imported) showErrorMessage(lytres::kTextArtFailed);
  return status;
}
