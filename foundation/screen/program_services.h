// What each program supplies to the shared toolkit, and the program-wide status word.
//
// The toolkit calls the program only through the one ProgramServices record. A program fills the slots it
// has its own version of and calls setProgramServices once at start-up; every slot it leaves empty keeps
// the default named beside it, so the toolkit also runs in a test or a program with no screen frame.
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
  // An error report of the shared code. Default: the text on the standard error stream.
  void (*showErrorMessage)(const char* text) = nullptr;
  // The save question before the program ends; the dialog's result. Default: nothing to save, 13.
  int (*askSaveChanges)() = nullptr;
  // Puts the Ctrl-Break vector back. Default: nothing.
  void (*unhookCtrlBreak)() = nullptr;
  // Makes the drive of the program folder current. Default: the drive of programFolder().
  void (*selectStartDrive)() = nullptr;
  // The program folder as a DOS path. Default: "P:\".
  const char* (*programFolder)() = nullptr;
  // The scratch image buffer for short image transfers. Default: one block made on first use
  // (allocScreenSaveBuffer).
  Handle (*scratchImageBuffer)() = nullptr;
  // A screen colour. Default: 9, 14, 14, 1, 14 on a colour display, 2A2Ah on a monochrome one.
  std::uint16_t (*screenColor)(ScreenColor which) = nullptr;
  // The program's work area in screen pixels (bounds inclusive); false while it has none. Default: none.
  bool (*workArea)(int* top, int* left, int* bottom, int* right) = nullptr;
};

// Installs the program's services; empty slots take the defaults.
void setProgramServices(const ProgramServices& services);
// The services in force, every slot filled.
const ProgramServices& programServices();

// The scratch image buffer's size for the active display: 2048 bytes, 5120 on a colour display, and never
// less than the image of one full row of cells (80 cells of 8 x 16 at four planes need 5124).
std::uint32_t screenSaveBufferSize();
// Allocates a block of screenSaveBufferSize() bytes (0 when there is no memory).
Handle allocScreenSaveBuffer();

// The shared status word that long operations clear and test afterwards.
inline constexpr std::uint16_t kStatusNone = 0;
inline constexpr std::uint16_t kStatusOutOfMemory = 2;
inline constexpr std::uint16_t kStatusDriveNotReady = 0xFF;
extern std::uint16_t operationStatus;
