// IK.QVP, the text-art editor: start-up, the main event loop, the menus with the File, Edit, Text and Help
// commands, the save with its hand-back to the layout editor, and every exit.
//
// Exits: 0 after the Exit command; 4 for every fatal stop (no video driver, a missing program file, no
// memory). The program never ends with 128: its result for the layout editor travels in the resume
// record that a save patches.
//
// What holds:
//  1. The image is discarded (New, Open, Close, Exit) only when it is unchanged, saved, or the user said
//     not to save it; a save that fails says so (message 2203) and keeps the image.
//  2. The resume record is patched only after a save of a named image or the save at Exit, never after
//     Save As, and only when the launcher's restart text names a sound record after its "@".
#pragma once

#include <string>

#include "textart/program/command_line.h"

int qvpMain(int argc, char** argv);
[[noreturn]] void lfExitProgram(int code);

// The commands that the menus and keys run; each gives 0, or -1 to end the program.
int lfNewCommand();
int lfOpenCommand();
int appendImageCommand();
int lfSaveCommand();
int lfSaveAsCommand();
int lfCloseCommand();
int lfExitCommand();
int lfCutCommand();
int lfCopyCommand();
int lfPasteCommand();
// The stacking order of the selected object: front (the last used slot), back (slot 0), one up, one down.
int bringToFront();
int sendToBack();
int shuffleUp();
int shuffleDown();
int lfUsingHelpCommand();
int lfHelpIndexCommand();
int lfGettingStartedCommand();

// 0 saved; -1 not saved (mode 0 Save, 1 Save As, 2 the save at Exit).
int saveImage(int mode);
// The text after the "@" of the launcher's restart text, up to a blank; empty when there is none.
std::string getResumeRecordPath();
void lfShowErrorMessage(int id, const char* argument = nullptr);
void showImageName();
// The first object of a new image: a polygon over the handed object, or the default straight line.
void createInitialObject(const QvpSettings& settings);
// The text dump of the five menus, one line per item ("File: New | Creates new Letterforge Image").
std::string menuDump();
