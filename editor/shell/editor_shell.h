// The layout editor's program shell: start-up, exits, the main loop, the menus and their root handlers.
//
// lytMain runs the start-up in its fixed order (each step only after the ones before it succeeded; a
// missing start-up file ends the program with "File '%s' not located!" and exit 4), then the main loop,
// which ends only through exitProgram (Exit, fatal reports) or exitForHandoff (code 128).
//
// What the shell keeps true:
//  1. Every exit but the hand-off deletes the working file, leaves graphics mode and releases memory;
//     the hand-off keeps the working file for the restart.
//  2. No edit is lost without the user's word: the save question counts a save that failed (the
//     document still modified afterwards) as a cancel, in Exit, New, Open and Close alike.
//  3. A resume ("@" on the command line) reads only the path that followed the "@": a document name
//     given beside it never becomes the resume record's path.
//  4. Every menu item runs a handler; a command whose module is not built yet beeps and changes nothing.
#pragma once

#include <cstdint>

#include "foundation/input/events.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/menus/menu_engine.h"

inline constexpr int kExitOk = 0;
inline constexpr int kExitNoStartDocument = 1;
inline constexpr int kExitFatal = 4;
inline constexpr int kExitHandoff = 128;

inline constexpr const char* kUntitledName = "UNTITLED.IKD";

// The start-up state kept for the run.
struct ShellState {
  std::uint32_t startFreeKB = 0;
  bool mousePresent = false;
  bool resumeFlag = false;
  bool newestRequested = false;      // "+" on the command line
  char startDocument[80] = {};       // the named start document, "" for none
  char resumePath[80] = {};          // the resume record's path after "@"
  char newestDocumentName[13] = {};
  char folders[4][80] = {};          // FolderKind 1..4: documents, texts, pictures, templates
  char textMask[13] = {};
  char pictureMask[13] = {};
  MenuBar menuBar;
  bool toolPending = false;
};
ShellState& shellState();

// Entry and exits.
[[noreturn]] int lytMain(int argc, const char* const* argv);
[[noreturn]] void exitProgram(int code);
[[noreturn]] void exitForHandoff();
[[noreturn]] void fatalFileNotFound(const char* name);
void mmFatal(int code);
[[noreturn]] void fatalOutOfMemory();
void reportInsufficientMemory();
// The save question (dialog 100): 13 saved, 78 not saved, 27 cancelled. A save that leaves the
// document modified (it failed) answers 27.
int askSaveChanges();
// askSaveChanges when the page or the document is modified, else 78.
int askSaveIfModified();

// The command line (argument 0 is the program): "@PATH" a resume record, "+" the newest document, "/" and
// "-" memory switches (skipped here), anything else the start document, upper-cased.
void parseCommandLine(int argc, const char* const* argv);

// The main loop: one pass takes at most one event (the idle work when there is none).
[[noreturn]] void mainLoop();
void runOnePass();
// A key for the page view and the menus' shortcut keys (also the command keys while a frame is edited).
void commandKey(const EventRecord& event);

// Menus (menus.cpp).
void buildMenus();
void setMenuItemMark(int menu, int item, int flag);
void updateViewScaleChecks();
int exitCommand();

// Page stepping (menus.cpp). stepPage is false when the page could not be written: the editor then
// stays on it with its objects as they are, and showCurrentPage must not reload it.
bool stepPage(int step);
void showCurrentPage();
int previousPageCommand();
int nextPageCommand();
int newPageCommand();

