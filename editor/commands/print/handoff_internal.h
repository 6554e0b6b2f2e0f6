// What the print command and the text-art hand-off share inside this folder.
#pragma once

#include <span>
#include <string>

#include "platform/host/launcher.h"

void passToLauncher(launcher::LauncherFunction function, const char* text);
// Clears the command tail, the program and the restart text, so that nothing is handed off.
void clearLauncherTexts();
// The whole file made anew; false (and no file left) when it cannot be written whole.
bool writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);
// The current page (when changed), the stories and the header written into the working copy: 0 or 1.
int bringWorkingCopyUpToDate();
// True when the text fits an 80-byte slot with its terminating zero.
bool fitsSlot(const char* text);
// Deletes the resume record writeResumeRecord last made.
void deleteResumeRecord();
