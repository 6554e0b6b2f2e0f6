// The critical-error handler and the program-disk check.
//
// criticalErrorHandler answers the DOS layer's critical-error hook (platform/dos/critical.h):
//  - drive not ready (2) and general failure (12): operationStatus := FFh and Fail at once, no box;
//  - otherwise a beep and the box "Message:" with "Disk I/O error!", "Disk is write-protected, unable to
//    write!" (code 0) or, while the program disk is required, "Unable to locate program disk!", and the
//    buttons "< RETRY >" (13, focused) and "< QUIT >" (27);
//  - RETRY: Retry. QUIT: the program's save question, the Ctrl-Break vector put back, the screen left,
//    and the program's exit with the abort code. A box that cannot be shown answers Fail, so that a
//    shortage of memory never ends the program as if the user had chosen QUIT.
//
// requireProgramDisk returns once the program file is found in the program folder, asking for the
// program disk ("Please Insert Program Disk in Drive %c:") after each look that fails.
#pragma once

#include "platform/dos/critical.h"

inline constexpr const char* kProgramFileName = "IK.LYT";

dos::CriticalAnswer criticalErrorHandler(const dos::CriticalError& error);
void installCriticalErrorHandler();

void requireProgramDisk();
void releaseProgramDisk();
bool programDiskRequired();
