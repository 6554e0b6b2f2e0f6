// The print command and the text-art hand-off: both bring the working copy up to date, leave a
// resume record in the temporary folder and tell the launcher what to run; the caller exits with 128.
//
// What the hand-offs keep true:
//  1. The working copy holds every page and story and an up-to-date header before anything is handed
//     off; when it cannot be brought up to date nothing is handed off (message 671).
//  2. An abandoned hand-off leaves no job file, no resume record and no launcher texts behind.
//  3. Every path put into an 80-byte slot fits it with its terminating zero; a longer one refuses the
//     hand-off rather than naming another file.
#pragma once

#include <string>

// The File menu's Print: the job file's path when the hand-off is ready, else null.
const char* submitPrintJob();
// The File menu handler: runs submitPrintJob and, on a hand-off, exits with 128.
int printCommand();
// The text-art tool's hand-off: 13 when the launcher has been told everything, 27 when abandoned.
int launchTextArtEditor();

// A new file of the temporary folder (TMP, else the program folder) with a unique name and `extension`,
// made exclusively and closed; "" when it cannot be made or its path does not fit 80 bytes.
std::string makeTempPath(const char* extension);
// The temporary folder's DOS path, ending in a backslash unless it is a bare drive.
std::string handoffTempFolder();
// Writes the resume record and passes "@" and its path as the restart text: 0, or 1 when it could not
// be written (nothing is then left).
int writeResumeRecord(int changed, int mode, int objectIndex, const char* imagePath);
