// The editor's message routines: resource texts of IK.RES on the status line and in the message boxes.
#pragma once

#include "foundation/resources/resource_use.h"

void showStatusMessage(const ResourceUse& message);
// A beep and the resource string in the error box (`argument` fills a format's %s or %d): 13, or 27
// when the box was left with Esc.
int showErrorMessage(const ResourceUse& message, const char* argument = nullptr);
// The same for a resource id of the shared code (its own tables list it).
int showErrorMessageId(int id, const char* argument);
int showWarningMessage(const ResourceUse& message, const char* argument = nullptr);  // 13 or 27
void showSavingMessage();
void reportSaveError(int code);
void reportNewDocumentError();
void reportNoSelection();
void reportNoTextFrame();
// A built-in text in the error box, with a beep.
void showErrorText(const char* text);
