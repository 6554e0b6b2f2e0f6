// The print command: dialog 501, the job file, the output file or fax number, the hand-off to the
// print manager.
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/record_bytes.h"
#include "document/printer/printer_driver.h"
#include "editor/commands/document/document_commands.h"
#include "editor/commands/print/handoff.h"
#include "editor/commands/print/handoff_internal.h"
#include "editor/commands/print/handoff_records.h"
#include "editor/resources/lyt_resources.h"
#include "editor/state/editor_state.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/view/page_view.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/fileselect/file_selector.h"
#include "foundation/paths/program_paths.h"
#include "foundation/services/program_services.h"
#include "foundation/settings/user_settings.h"
#include "foundation/settings/user_settings_record.h"
#include "platform/dos/files.h"
#include "print/job/job_file.h"

namespace {

// Dialog 501's items.
constexpr int kTitleItem = 1;
// Item numbers count from 1, as Dialog::item expects.
constexpr int kCopiesItem = 4;
constexpr int kSelectedPagesItem = 5;
constexpr int kPageListItem = 6;
constexpr int kManualFeedItem = 7;
// The port buttons follow one another from here: port p is item kFirstPortItem + p.
constexpr int kFirstPortItem = 9;
constexpr int kOkItem = 22;
// Dialog 502's.
constexpr int kFaxNumberItem = 3;
constexpr int kFaxDocumentItem = 6;

// Static, because submitPrintJob returns a pointer to it; the next job overwrites it.
char gJobPath[job::kPathSize];

// Owns a dialog's resource block and its open window. The destructor closes both on every return
// path, and close() may be called earlier to clear the screen for a message or another dialog.
// Pointers into the items are dead after that.
struct Dialog {
  Handle list = kNoHandle;
  DialogItemList items = nullptr;
  bool open = false;
  explicit Dialog(const ResourceUse& resource) { items = getDialogResource(resource.id, &list); }
  ~Dialog() { close(); }
  void close() {
    // The window goes first, while the items it was opened with still exist. Resetting the members
    // makes a second close() do nothing.
    if (open) closeDialog();
    open = false;
    if (list != kNoHandle) globalUnlockFree(list);
    list = kNoHandle;
    items = nullptr;
  }
  DialogItem& item(int n) { return *items[n - 1]; }
};

// Keeps the settings block locked for the length of a scope, so it is used in short inner blocks.
// bytes is null when there is no block or it cannot be locked, and must be tested.
struct Settings {
  std::uint8_t* bytes = nullptr;
  Handle handle = getUserIni();
  Settings() { bytes = handle != kNoHandle ? static_cast<std::uint8_t*>(globalLock(handle)) : nullptr; }
  ~Settings() {
    if (bytes != nullptr) globalUnlock(handle);
  }
};

void restoreFolder() {
  // The hook may be unset, in which case the current folder stays as it is.
  if (const auto restore = programServices().restoreStartFolder) restore();
}

int outputClass(int port, const std::string& iniDriver) {
  switch (port) {
    // Output to a file depends on the driver as well as the port: the PostScript driver gives 2,
    // another driver 4.
    case job::kPortFile: return strcasecmp(iniDriver.c_str(), "POSTSCRP.PRD") == 0 ? 2 : 4;
    case job::kPortDcx:
    case job::kPortFax: return 1;
    case job::kPortStoryText: return 3;
    default: return 0;
  }
}

// The print dialog run until it ends with a copy count of 1 to 255 or with Esc: 13 or 27.
int runPrintDialog(Dialog& dialog, int port, bool manualFeed, long& copies) {
  char title[96];
  const char* description = describeDriverMode(documentWord(kHdrPrinterMode, 0), documentWord(kHdrResolutionChoice, 0));
  std::snprintf(title, sizeof title, "%s%s", dialog.item(kTitleItem).text, description != nullptr ? description : "");
  dialog.item(kTitleItem).text = title;
  for (int p = 0; p < job::kPortCount; ++p) dialog.item(kFirstPortItem + p).selected = p == port;
  setCheckBox(&dialog.item(kManualFeedItem), manualFeed ? 1 : 0);
  // A dialog that cannot be opened counts as Esc, so the caller has one way of giving up.
  if (openDialog(adjustDialogRow(6), 10, 58, 16, dialog.items) != 0) return 27;
  dialog.open = true;
  for (;;) {
    if (runDialog(dialog.items, kOkItem) == 27) return 27;
    // A count of 0, 300 or no number at all beeps and runs the same dialog again, with the user's
    // other entries kept.
    if (handoff::fieldNumber(dialog.item(kCopiesItem).buffer, copies) && copies >= 1 && copies <= 255) return 13;
    beep();
  }
}

// Ports 4, 5 and 7: the output file chosen in the selector; false when abandoned.
bool chooseOutputFile(int port, char* path) {
  const char* extension = port == job::kPortFile ? "PRN" : port == job::kPortDcx ? "DCX" : "TXT";
  const std::string name = std::string("UNTITLED.") + extension;
  // Every output file is offered in the document folder: after a hand-off the current folder is the
  // program folder, where no print file belongs.
  const std::string folder = getFileFolder(kFolderDocuments);
  if (selectFileToSave(folder.c_str(), name.c_str(), "Print to File", path, kSaveAnyFile) != 13) return false;
  // An existing file needs the user's consent; the warning shows the name after the last
  // backslash, and Esc there abandons the print.
  if (fileExists(path)) {
    const char* slash = std::strrchr(path, '\\');
    if (slash != nullptr && showWarningMessage(lytres::kFileExists, slash + 1) == 27) return false;
  }
  return true;
}

// Port 6: the fax number (at most 17 characters) and the check box; false when abandoned.
bool askFaxNumber(std::string& number, bool& sendDocument) {
  Dialog dialog(lytres::kFaxDialog);
  if (dialog.items == nullptr || openDialog(adjustDialogRow(5), 10, 40, 9, dialog.items) != 0) return false;
  dialog.open = true;
  if (runDialog(dialog.items, kFaxNumberItem) == 27) return false;
  std::string field(dialog.item(kFaxNumberItem).buffer);
  // Eighteen characters are the opening "[" and up to 17 of the number. Once trailing blanks are
  // gone, a length of 1 means that only the bracket was left, and the number is empty.
  field = field.substr(0, 18);
  while (!field.empty() && field.back() == ' ') field.pop_back();
  number = field.size() > 1 ? field.substr(1, 17) : "";
  sendDocument = dialog.item(kFaxDocumentItem).checked != 0;
  return true;
}

bool bareFileName(const std::string& name) {
  // A folder or drive in the name would lead out of the program folder it is appended to.
  return !name.empty() && name.find_first_of("\\/:") == std::string::npos && name != "." && name != "..";
}

}  // namespace

// Runs the dialog, updates the working copy, stores the settings, reads the pages, asks for the
// output and checks the paths, in that order. Only then are files made and the launcher told, so a
// refusal before that point has no job to undo. The updated working copy and stored settings
// remain even when the print is abandoned later.
const char* submitPrintJob() {
  DocumentState& state = documentState();
  Dialog dialog(lytres::kPrintDialog);
  if (dialog.items == nullptr) return nullptr;
  int port = 0;
  bool manualFeed = false;
  {
    Settings ini;
    if (ini.bytes == nullptr) return nullptr;
    port = doc::u16At(ini.bytes, kIniPrintPort);
    // The stored port selects one of the dialog's buttons, so a value out of range falls back to
    // port 0.
    if (port >= job::kPortCount) port = 0;
    manualFeed = doc::u16At(ini.bytes, kIniPrintOption) != 0;
  }
  long copies = 1;
  if (runPrintDialog(dialog, port, manualFeed, copies) == 27) {
    dialog.close();
    restoreFolder();
    return nullptr;
  }

  // Read before the working copy is written, so that the resume record tells the state the user
  // had, whatever the writes do to the flag.
  const bool modified = isModified();
  if (bringWorkingCopyUpToDate() != 0) {
    dialog.close();
    showErrorMessage(lytres::kHandoffWriteFailed);
    return nullptr;
  }

  // When no button is selected, port keeps the value from the settings.
  for (int p = 0; p < job::kPortCount; ++p)
    if (dialog.item(kFirstPortItem + p).selected) {
      port = p;
      break;
    }
  manualFeed = dialog.item(kManualFeedItem).checked != 0;
  {
    // The lock ends with this block, before the settings are read again below. They go to disk
    // only at saveUserIni, after the page list has been accepted.
    Settings ini;
    if (ini.bytes != nullptr) {
      doc::putU16(ini.bytes, kIniPrintPort, static_cast<std::uint16_t>(port));
      doc::putU16(ini.bytes, kIniPrintOption, manualFeed ? 1 : 0);
    }
  }

  // Pages: the list when it holds anything or its button is chosen, else every page.
  handoff::PageListTarget target;
  target.firstPageNumber = state.firstPageNumber;
  target.pageCount = state.pageCount;
  const char* listText = dialog.item(kPageListItem).buffer;
  // The text begins with "[", so index 1 is the first character typed: "[2-4 ]" chooses the list
  // even without its button, "[    ]" does not.
  const bool selectedPages = dialog.item(kSelectedPagesItem).checked != 0 || (listText[0] != 0 && listText[1] != ' ' && listText[1] != ']');
  int count = 0;
  if (selectedPages) {
    count = handoff::parsePageList(listText, target);
  } else {
    // These are indexes in the document, not displayed numbers, so firstPageNumber plays no part.
    for (int p = 1; p <= state.pageCount && p <= handoff::kMaxPrintPages; ++p) target.pages[static_cast<std::size_t>(p - 1)] = static_cast<std::uint16_t>(p);
    count = std::min<int>(state.pageCount, handoff::kMaxPrintPages);
  }
  // listText points into the dialog's items, so the list has to be parsed before this.
  dialog.close();
  // Zero also comes from an empty list field whose button was chosen.
  if (count == 0) {
    showErrorMessage(lytres::kBadPageList);
    return nullptr;
  }

  job::JobSpec jobRequest;
  job::RecordSpec record;
  jobRequest.dataFolder = userIniText(kIniDataFolder, 80);
  jobRequest.driverFolder = userIniText(kIniDriverFolder, 64);
  const std::string printProgram = userIniText(kIniPrintProgram, 13);
  jobRequest.printProgram = printProgram;
  record.outputClass = outputClass(port, userIniText(kIniDriverFile, 13));
  saveUserIni();
  // The job names the working copy, which holds the unsaved changes, and not the titled file.
  record.document = state.workingPath;
  record.port = port;
  job::useSerialDefaults(record);
  record.copies = static_cast<int>(copies);
  record.manualFeed = manualFeed;
  for (int i = 0; i < count; ++i) record.pages.push_back(target.pages[static_cast<std::size_t>(i)]);
  bool faxImage = false;

  if (port == job::kPortFile || port == job::kPortDcx || port == job::kPortStoryText) {
    char path[kSelectorPathSize] = {};
    const bool chosen = chooseOutputFile(port, path);
    // Restored whether or not a file was chosen, hence before the test.
    restoreFolder();
    if (!chosen) return nullptr;
    record.output = path;
  } else if (port == job::kPortFax) {
    bool sendDocument = false;
    if (!askFaxNumber(record.output, sendDocument)) return nullptr;
    faxImage = !sendDocument;
  }

  // The print program must be a file of the program folder, and every path must fit its slot.
  const std::string programPath = std::string(programFolder()) + printProgram;
  // An empty setting would make programPath the folder itself; bareFileName refuses it before the
  // disk is asked.
  if (!bareFileName(printProgram) || !fileExists(programPath.c_str()) || !fitsSlot(programPath.c_str())) {
    showErrorMessage(lytres::kPrintProgramMissing);
    return nullptr;
  }
  if (!fitsSlot(state.workingPath) || !fitsSlot(state.titlePath) || record.output.size() >= job::kPathSize) {
    showErrorMessage(lytres::kHandoffWriteFailed);
    return nullptr;
  }

  jobRequest.records.push_back(record);
  job::Bytes image = job::buildJobImage(jobRequest);
  // The first byte of the record's driver name carries the fax choice: 1 when the document check
  // box was off. It is set on the finished image, so it must follow buildJobImage.
  image[job::recordOffset(1) + job::kDriverName] = faxImage ? 1 : 0;
  const std::string jobPath = makeTempPath("T$$");
  if (jobPath.empty() || !writeWholeFile(jobPath, image)) {
    // makeTempPath has already made the file, and writeWholeFile leaves it there when it cannot
    // open it anew.
    if (!jobPath.empty()) dos::deleteFile(jobPath);
    showErrorMessage(lytres::kHandoffWriteFailed);
    return nullptr;
  }
  std::snprintf(gJobPath, sizeof gJobPath, "%s", jobPath.c_str());
  passToLauncher(launcher::LauncherFunction::SetCommandTail, gJobPath);
  // Mode 1 marks a print; the text-art hand-off passes 2. The command tail is already set here, so
  // a failure must clear the launcher's texts as well as delete the job file.
  if (writeResumeRecord(modified ? 1 : 0, 1, 0, nullptr) != 0) {
    dos::deleteFile(jobPath);
    clearLauncherTexts();
    showErrorMessage(lytres::kHandoffWriteFailed);
    return nullptr;
  }
  // The program is named last, when both files it depends on exist.
  passToLauncher(launcher::LauncherFunction::SetProgram, programPath.c_str());
  return gJobPath;
}

int printCommand() {
  if (submitPrintJob() == nullptr) return 0;
  // Reached only with a job ready. No return follows exitForHandoff, so it must not come back.
  actualSizeCommand();
  exitForHandoff();
}
