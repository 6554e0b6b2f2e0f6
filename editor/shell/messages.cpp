/*
 * Turns message resources into text and shows them on the status line or in a box. The resource
 * messages go through resourceText, which loads the string, fills in an argument and returns a
 * copy; the error and warning routines then beep and return the box's result. The report functions
 * choose a message from the save code, the document paths or the selection.
 */
#include "editor/shell/messages.h"

#include <cstdio>
#include <string>

#include "document/file/working_copy.h"
#include "document/model/document.h"
#include "editor/interaction/selection.h"
#include "editor/shell/editor_shell.h"
#include "editor/resources/lyt_resources.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/resources/format_text.h"
#include "foundation/resources/resource_file.h"
#include "platform/dos/service.h"

namespace {

// The resource text with its conversion filled by `argument`: `expected` is "s" or "d", "" none, "*" one
// of either (the ids of the shared code, whose tables are their own).
std::string resourceText(int id, const char* argument, const char* expected) {
  Handle handle = kNoHandle;
  const char* text = getResourceString(static_cast<std::uint16_t>(id), &handle);
  // The string is copied before the handle is freed below, because `text` belongs to that
  // resource. A missing string or argument becomes empty text.
  std::string filled = fillFormat(text != nullptr ? text : "", expected, {argument != nullptr ? argument : ""});
  if (handle != kNoHandle) globalUnlockFree(handle);
  return filled;
}

const char* expectedConversion(const ResourceUse& message) { return message.format != nullptr ? message.format : "*"; }

}  // namespace

void showStatusMessage(const ResourceUse& message) {
  showStatusLine(resourceText(message.id, nullptr, expectedConversion(message)).c_str());
}

int showErrorMessageId(int id, const char* argument) {
  const std::string text = resourceText(id, argument, "*");
  beep();
  return showErrorBox(text.c_str());
}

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
      // Code 1 has its own message only when access was denied; other causes go on to the general
      // message at the end.
      if (getCommitError() == kCommitAccessDenied) {
        showErrorMessage(lytres::kFileAccessDenied);
        return;
      }
      break;
    case 4: showErrorMessage(lytres::kSaveLockFailed); return;
    case 6:
      showErrorMessage(lytres::kNewWorkingCopyFailed);
      // No break follows, so this relies on exitProgram not returning.
      exitProgram(kExitFatal);
    case 7: showErrorMessage(lytres::kDiskFull); return;
    default: break;
  }
  // 653: the title path and the code.
  char argument[kPathSize + 16];
  // Codes without a message of their own end here.
  std::snprintf(argument, sizeof argument, "%s (%d)", documentState().titlePath, code);
  showErrorMessage(lytres::kSaveWriteFailed, argument);
}

void reportNewDocumentError() { showErrorMessage(documentState().workingPath[0] != 0 ? lytres::kNewDocumentFailed : lytres::kNoWorkingFile); }

void reportNoSelection() {
  // Callers come here with selectedObject 0, which may also mean that several objects are
  // selected.
  showErrorMessage(hasMultiSelection() ? lytres::kSeveralSelected : lytres::kNoObjectSelected);
}

void reportNoTextFrame() { showErrorMessage(lytres::kNoTextFrame); }
