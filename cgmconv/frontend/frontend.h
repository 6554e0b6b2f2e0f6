// mfshell, the text-mode front end of the CGM-to-TIFF converter: start-up, the title screen, the main
// menu loop of conversion passes (source file, settings, output, running mfconv) and the exit.
//
// Command line: an argument that begins with "-b" (either case) chooses the monochrome attributes.
// Exit codes: 0 at the end; 1 when the message file cannot be read or there is no program folder.
#pragma once

#include <string>

int frontEndMain(int argc, char** argv);
void startFrontEnd(int argc, char** argv);

// The program folder as a DOS path ending in "\" (or a drive and colon): argv[0] up to its last "\" or
// its colon when it is a DOS path, else the DOS form of the executable's folder; "" when there is none.
std::string programFolderOf(const char* argv0);

// True when an argument chooses the monochrome attributes.
bool monochromeArgument(int argc, char** argv);

// The whole screen cleared in 17h with the solid-block frame around it.
void drawBackground();
void showTitleScreen();
