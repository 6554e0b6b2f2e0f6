#include "editor/shell/messages.h"

#include <cstdio>
#include <string>

#include "document/file/working_copy.h"
#include "document/model/document.h"
#include "editor/shell/editor_shell.h"
#include "editor/resources/lyt_resources.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/resources/resource_file.h"
#include "platform/dos/service.h"

namespace {

// The resource text with its one conversion (%s, %d, optionally with flags and a width) replaced by
// `argument`; "%%" is a percent sign; any further conversion is shown as it stands, so a replaced
// resource file can never make the text read what is not there. `expected` ('s' or 'd'), when not 0,
// is the only conversion filled: a text whose conversion is of another kind shows it as it stands.
std::string fillFormat(const char* format, const char* argument, char expected) {
  std::string out;
  bool filled = false;
  for (const char* p = format; *p != 0; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      ++p;
      continue;
    }
    const char* q = p + 1;
    while (*q == '-' || (*q >= '0' && *q <= '9')) ++q;
    if (!filled && (expected != 0 ? *q == expected : *q == 's' || *q == 'd')) {
      out += argument != nullptr ? argument : "";
      filled = true;
      p = q;
      continue;
    }
    out += *p;
  }
  return out;
}

std::string resourceText(int id, const char* argument, char expected = 0) {
  Handle handle = kNoHandle;
  const char* text = getResourceString(static_cast<std::uint16_t>(id), &handle);
  std::string filled = fillFormat(text != nullptr ? text : "", argument, expected);
  if (handle != kNoHandle) globalUnlockFree(handle);
  return filled;
}

}  // namespace

void showStatusMessage(const ResourceUse& message) { showStatusLine(resourceText(message.id, nullptr).c_str()); }

int showErrorMessageId(int id, const char* argument) {
  const std::string text = resourceText(id, argument);
  beep();
  return showErrorBox(text.c_str());
}

namespace {

char expectedConversion(const ResourceUse& message) {
  return message.format != nullptr && message.format[0] != 0 ? message.format[0] : 0;
}

}  // namespace

int showErrorMessage(const ResourceUse& message, const char* argument) {
  const std::string text = resourceText(message.id, argument, expectedConversion(message));
  beep();
  return showErrorBox(text.c_str());
}

int showWarningMessage(const ResourceUse& message, const char* argument) {
  const std::string text = resourceText(message.id, argument, expectedConversion(message));
  beep();
  return showWarningBox(text.c_str());
}

void showErrorText(const char* text) {
  beep();
  showErrorBox(text);
}

void showSavingMessage() { showStatusMessage(lytres::kSaving); }

void reportSaveError(int code) {
  switch (code) {
    case 1:
      if (getCommitError() == kCommitAccessDenied) {
        showErrorMessage(lytres::kFileAccessDenied);
        return;
      }
      break;
    case 4: showErrorMessage(lytres::kSaveLockFailed); return;
    case 6:
      showErrorMessage(lytres::kNewWorkingCopyFailed);
      exitProgram(kExitFatal);
    case 7: showErrorMessage(lytres::kDiskFull); return;
    default: break;
  }
  // 653: the title path and the code.
  char argument[kPathSize + 16];
  std::snprintf(argument, sizeof argument, "%s (%d)", documentState().titlePath, code);
  showErrorMessage(lytres::kSaveWriteFailed, argument);
}

void reportNewDocumentError() { showErrorMessage(documentState().workingPath[0] != 0 ? lytres::kNewDocumentFailed : lytres::kNoWorkingFile); }

void reportNoSelection() { showErrorMessage(lytres::kNoObjectSelected); }

void reportNoTextFrame() { showErrorMessage(lytres::kNoTextFrame); }
