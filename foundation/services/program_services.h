// What each program supplies to the shared code of the toolkit and the document engine, and the
// program-wide status word.
//
// The shared code calls the program only through the one ProgramServices record. A program (the layout
// editor, the print manager, the text-art editor) fills the slots it has its own version of and installs
// the record once at start-up; every slot it leaves empty keeps the default named beside it, so the
// shared code never tests for a missing slot and also runs in a test or a program with no screen frame.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

// The five program-wide screen colours.
enum class ScreenColor : std::uint8_t { ScrollBars, MenuBar, PullDownMenus, TitleBands, Rulers };

struct ProgramServices {
  // Ends the program with `code`; does not return. Default: std::exit.
  void (*exitProgram)(int code) = nullptr;
  // The fatal out-of-memory report; does not return. Default: a debug line, a beep, "Out of Memory!" on
  // the standard error stream, exitProgram(4).
  void (*fatalOutOfMemory)() = nullptr;
  // "Insufficient memory" for a command that gives up. Default: a line on the standard error stream.
  void (*reportInsufficientMemory)() = nullptr;
  // Shows numbered message `id` of the program's resource file with a beep (`argument` fills a %s when
  // not null). Default: the number on the standard error stream.
  void (*showErrorMessage)(int id, const char* argument) = nullptr;
  // The save question before the program ends: 13 save, 78 do not save, 27 cancel. Default: 78.
  int (*askSaveChanges)() = nullptr;
  // Puts the Ctrl-Break vector back. Default: nothing.
  void (*unhookCtrlBreak)() = nullptr;
  // Makes the drive of the program folder current. Default: the drive of programFolder().
  void (*selectStartDrive)() = nullptr;
  // Changes back to the folder the program started in. Default: the root of the current drive.
  void (*restoreStartFolder)() = nullptr;
  // The program folder as a DOS path. Default: "P:\".
  const char* (*programFolder)() = nullptr;
  // The scratch image buffer for short image transfers. Default: one block made on first use.
  Handle (*scratchImageBuffer)() = nullptr;
  // A screen colour. Default: 9, 14, 14, 1, 14 on a colour display, 2A2Ah on a monochrome one.
  std::uint16_t (*screenColor)(ScreenColor which) = nullptr;
  // The program's work area in screen pixels (bounds inclusive); false while it has none. Default: none.
  bool (*workArea)(int* top, int* left, int* bottom, int* right) = nullptr;
  // Redraws the screen under a closed full-screen window. Default: nothing.
  void (*redrawWorkspace)() = nullptr;

  // The page and its view. Defaults: a 12240 x 15840 twip page, no view (coordinates unchanged, nothing
  // redrawn), the clip rectangle reset to the whole screen.
  int (*getPageWidth)() = nullptr;
  int (*getPageHeight)() = nullptr;
  void (*redrawView)() = nullptr;
  void (*updateVisibleArea)() = nullptr;
  void (*drawRulers)() = nullptr;
  int (*pageToScreenX)(int x) = nullptr;
  int (*pageToScreenY)(int y) = nullptr;
  void (*clipToView)() = nullptr;
  // Puts a 1-bit image (width word, height word, rows; 1 = white) at (x, y) in device pixels with `mode`
  // and `colour`. Default: the driver's bit image on the screen.
  void (*putMonoImage)(int x, int y, const void* image, std::uint16_t mode, std::uint16_t colour) = nullptr;

  // Page objects that are not the document's own (the text-art editor's effect objects): when set,
  // these replace the document's freeing, sizing and modified marking of list entries, and
  // getDocHeader reports no document.
  void (*freeObject)(Handle object) = nullptr;
  std::uint32_t (*objectSize)(Handle object) = nullptr;
  void (*markModified)() = nullptr;
  void (*closeImage)() = nullptr;
  bool noDocument = false;
  int pageObjectLimit = 400;  // the text-art editor keeps at most 200
};

// Installs the program's services; empty slots take the defaults. Returns the record now in force.
const ProgramServices& setProgramServices(const ProgramServices& services);
// The services in force, every slot filled.
const ProgramServices& programServices();

// The size of the default scratch image buffer: 2048 bytes, 5120 on a colour display, and never less
// than the image of one full row of cells (80 cells of 8 x 16 at four planes need 5124).
std::uint32_t screenSaveBufferSize();

// The shared status word that long operations clear and test afterwards.
inline constexpr std::uint16_t kStatusNone = 0;
inline constexpr std::uint16_t kStatusOutOfMemory = 2;
inline constexpr std::uint16_t kStatusPictureTooLarge = 3;
inline constexpr std::uint16_t kStatusImportUnreadable = 4;
inline constexpr std::uint16_t kStatusDriveNotReady = 0xFF;
inline constexpr std::uint16_t kStatusRowSourceStopped = 1000;
extern std::uint16_t operationStatus;
