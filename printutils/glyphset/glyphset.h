// glyphset, the soft-font utility: the user picks a laser driver (.PRD) of the current folder, sees its
// fonts, picks soft-font files from a font folder and names each one; the program saves the extended
// driver under a new name ("HP" + up to six characters + ".PRD") with a download batch file of the same
// name (.BAT) that sends the fonts to the printer.
//
// The flow: title, driver choice, driver fonts, then the adding loop (folder prompt, soft-font choice,
// name, insertion), saving, exit box. The chosen driver is only read; the new driver and the batch file
// are each written to a temporary file first and put in place whole.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/textmode/console.h"
#include "foundation/textmode/text_window.h"
#include "printutils/glyphset/soft_font_reader.h"

inline constexpr int kDefaultBaseFontId = 511;
inline constexpr std::size_t kMaxAddedFonts = 64;
inline constexpr std::size_t kMaxFolderPath = 66;

// One font inserted in this run.
struct AddedFont {
  std::string name;      // in the driver
  int directoryId = 0;
  int pclId = 0;
  std::string path;      // of the soft-font file, as the batch file copies it
};

struct GlyphsetState {
  std::string launchFolder;  // ends in a backslash or a colon
  std::string fontFolder;
  std::string driverName;     // chosen driver, NAME.PRD
  std::string newDriverName;  // HP....PRD
  int baseFontId = kDefaultBaseFontId;
  std::vector<AddedFont> added;
  bool changed = false;
  bool monochrome = false;
  BreakFlag breakFlag{0};
  ColourSet colours{};
  std::vector<std::uint8_t> driver;  // the loaded driver, extended in place

  // The scanned soft-font list of fontFolder and its pick-list items (marks in bit 7 of each first byte).
  bool fontsScanned = false;
  std::vector<PclFontEntry> fonts;
  std::vector<char> fontItems;
  int fontItemWidth = 0;

  std::string exitMessage;  // printed on standard output once the screen is put back
};
GlyphsetState& glyphsetState();

// The whole program; the exit code.
int glyphsetMain(int argc, char** argv);

// Start-up: launch folder, monochrome flag, cleared state. False (after printing why) when the program's
// folder cannot be found.
bool startGlyphset(int argc, char** argv);

// Ends the program with `code`: the screen is cleared and the cursor put at (0, 0).
[[noreturn]] void quitProgram(int code);

// Keyboard helpers: drop waiting keys; wait 16 x n ticks or until a key, then drop the keys.
void drainKeys();
void waitTicksOrKey(int n);
void ringBell();

// Driver choice and loading.
bool isSupportedDriverName(std::string_view name);
// The supported drivers of the current folder, names without extension, in directory order.
std::vector<std::string> buildDriverList();
// False for Esc or when no driver is found.
bool chooseDriverFile();
// The base font id from the first bytes of an old batch file: 512..599 behind "REM 0511", else -1.
int readBaseFontId(std::span<const std::uint8_t> head);
// Loads the chosen driver into the state; a failure ends the program with code 1.
void loadDriverFile();
// False for Esc.
bool showDriverFonts();

// The adding loop.
bool chooseFontFolder();  // true for Esc
bool isValidFolder(std::string_view path);
enum class FontChoice { Escape, AddedBefore, Chosen };
FontChoice choosePclFont();
bool confirmAbort();
bool confirmExitUnsaved();
[[noreturn]] void outOfMemoryExit();

// Saving.
bool saveNewDriverFile();
// True when `text` may follow "HP" in a new driver's name.
bool isValidNewNameText(std::string_view text);
std::string downloadBatchText(int baseFontId, std::span<const AddedFont> fonts);
bool writeDownloadBatch();
void showExitBox();

// Writes `bytes` as the file `dosPath` whole or not at all: through a temporary file of the same folder
// that replaces it at the end.
bool writeWholeFile(std::string_view dosPath, std::span<const std::uint8_t> bytes);
