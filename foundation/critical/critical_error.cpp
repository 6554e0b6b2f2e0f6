#include "foundation/critical/critical_error.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/dialogs/dialog_engine.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/services/program_services.h"
#include "foundation/video/video_binding.h"
#include "platform/dos/files.h"

namespace {

bool programDiskFlag = false;

const char* messageFor(std::uint8_t code) {
  if (programDiskFlag) return "Unable to locate program disk!";
  if (code == dos::kCriticalWriteProtect) return "Disk is write-protected, unable to write!";
  return "Disk I/O error!";
}

// The box of the handler: the message-box layout titled "Message:", RETRY and QUIT; 13, 27, or -1 when
// it cannot be shown.
int askRetryOrQuit(const char* text) {
  DialogItem box{.type = kItemBox, .column2 = 60, .row2 = 5, .fill = 1, .text = "Message:"};
  DialogItem message{.type = kItemStaticText, .column = 2, .row = 2, .textMode = 1, .text = text};
  DialogItem line{.type = kItemLine, .column = 0, .row = 3, .column2 = 60, .row2 = 3};
  DialogItem retry{.type = kItemPushButton, .column = 40, .row = 4, .reserved = 1, .result = 13, .text = "< RETRY >"};
  DialogItem quit{.type = kItemPushButton, .column = 50, .row = 4, .reserved = 1, .result = 27, .text = "< QUIT >"};
  DialogItem* list[] = {&box, &message, &line, &retry, &quit, nullptr};
  if (openDialog(10, 5, 60, 5, list) != 0) return -1;
  const int result = runDialog(list, 4);
  closeDialog();
  return result;
}

}  // namespace

dos::CriticalAnswer criticalErrorHandler(const dos::CriticalError& error) {
  if (error.code == dos::kCriticalNotReady || error.code == dos::kCriticalGeneralFailure) {
    operationStatus = kStatusDriveNotReady;
    return dos::CriticalAnswer::Fail;
  }
  beep();
  const int answer = askRetryOrQuit(messageFor(error.code));
  if (answer == 13) return dos::CriticalAnswer::Retry;
  if (answer < 0) return dos::CriticalAnswer::Fail;
  const ProgramServices& program = programServices();
  program.askSaveChanges();
  program.unhookCtrlBreak();
  videoEnd();
  videoTerminate();
  program.exitProgram(dos::kCriticalAbortExitCode);
  return dos::CriticalAnswer::Abort;
}

void installCriticalErrorHandler() { dos::setCriticalErrorHandler(&criticalErrorHandler); }

void requireProgramDisk() {
  programDiskFlag = true;
  const ProgramServices& program = programServices();
  std::string path = program.programFolder();
  if (path.empty() || path.back() != '\\') path += '\\';
  path += kProgramFileName;
  char prompt[64];
  std::snprintf(prompt, sizeof prompt, "Please Insert Program Disk in Drive %c:", program.programFolder()[0]);
  for (;;) {
    program.selectStartDrive();
    std::uint8_t attributes = 0;
    if (dos::getAttributes(path, attributes) == dos::kNoError) return;
    beep();
    showErrorBox(prompt);
  }
}

void releaseProgramDisk() { programDiskFlag = false; }

bool programDiskRequired() { return programDiskFlag; }
