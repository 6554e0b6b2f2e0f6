// The editor's message routines: resource texts of IK.RES on the status line and in the message boxes.
#pragma once

void showStatusMessage(int id);
// A beep and resource string `id` in the error box (`argument` fills a format's %s or %d).
void showErrorMessage(int id, const char* argument = nullptr);
int showWarningMessage(int id, const char* argument = nullptr);  // 13 or 27
void showSavingMessage();
// Resource format `id` with one number, with a beep, in the error box.
void showErrorNumber(int id, int value);
void reportSaveError(int code);
void reportNewDocumentError();
void reportNoSelection();
void reportNoTextFrame();
// A built-in text in the error box, with a beep.
void showErrorText(const char* text);
