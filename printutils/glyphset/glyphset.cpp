// The program's flow, start-up, title, questions, keyboard helpers and exits.
#include "printutils/glyphset/glyphset.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <new>
#include <thread>

#include "foundation/textmode/text_primitives.h"
#include "platform/bios/bios.h"
#include "platform/dos/paths.h"
#include "platform/host/machine.h"
#include "platform/textscreen/textscreen.h"
#include "printutils/glyphset/driver_editor.h"
#include "printutils/glyphset/font_insertion.h"
#include "printutils/glyphset/screen_boxes.h"

namespace {

constexpr ColourSet kColourSet{0x30, 0x03, 0x4E, 0x37, 0x3E};
constexpr ColourSet kMonochromeSet{0x70, 0x07, 0x07, 0x07, 0x70};
constexpr std::uint8_t kBackground = 0x17;

// quitProgram unwinds to glyphsetMain, which closes what is open and ends with the code.
struct ProgramExit {
  int code;
};

// Ticks: the BIOS count under the machine, else the clock at 18.2 a second.
std::uint32_t currentTicks() {
  if (textscreen::display() == textscreen::Display::Machine) return bios::readTicks();
  const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() * 182 / 10000);
}

// The folder of the running program as a DOS path ending in a backslash; empty when it cannot be found.
std::string programFolder(const char* argv0) {
  if (std::string folder = dos::launchFolder(); !folder.empty()) return folder;
  const std::string_view path = argv0 ? argv0 : "";
  if (const std::size_t slash = path.rfind('\\'); slash != std::string_view::npos) return std::string(path.substr(0, slash + 1));
  if (const std::size_t colon = path.rfind(':'); colon != std::string_view::npos) return std::string(path.substr(0, colon + 1));
  return {};
}

bool beginsWithB(const char* argument) {
  return argument && argument[0] == '-' && std::tolower(static_cast<unsigned char>(argument[1])) == 'b';
}

void drawBackground() {
  useWholeScreen();
  clearTextWindowAttr(kBackground);
  drawTextFrameStyle(0, 0, 80, 25, kFrameSolid, kBackground);
}

void showTitle() {
  TextBox title({30, 9, 21, 5, kFrameSingle, 0x30, true});
  title.put("Inkstead", 2, 1, 0x34);
  title.put("GLYPHSET  UTILITY", 2, 2, 0x30);
  title.put("Version  1.00", 4, 3, 0x30);
  TextBox notice({13, 18, 55, 4, kFrameSingle, 0x4E, true});
  notice.put("Adds soft fonts to a copy of a laser printer driver", 2, 1, 0x4E);
  notice.put("and writes a batch file to download them.", 11, 2, 0x4E);
  hideTextCursor();
  waitTicksOrKey(4);
}

bool isYes(std::uint16_t key) { return (key >> 8) == 'Y' || (key >> 8) == 'y'; }

// The adding loop: folder prompt, soft-font choice, insertion.
void addFonts() {
  for (;;) {
    if (chooseFontFolder() && confirmAbort()) return;
    for (;;) {
      const FontChoice choice = choosePclFont();
      if (choice == FontChoice::Escape) break;
      if (choice == FontChoice::AddedBefore) continue;
      const InsertOutcome outcome = addChosenFont();
      if (outcome == InsertOutcome::Leave) return;
    }
  }
}

void saveAndExit() {
  GlyphsetState& s = glyphsetState();
  while (s.changed) {
    if (saveNewDriverFile()) {
      writeDownloadBatch();
      break;
    }
    if (confirmExitUnsaved()) break;
  }
  showExitBox();
}

void putScreenBack() {
  useWholeScreen();
  clearTextWindow();
  setTextCursorPos(0, 0);
  removeBreakHandler();
  textscreen::closeScreen();
  GlyphsetState& s = glyphsetState();
  if (!s.exitMessage.empty()) {
    std::fputs(s.exitMessage.c_str(), stdout);
    std::fflush(stdout);
  }
}

}  // namespace

GlyphsetState& glyphsetState() {
  static GlyphsetState state;
  return state;
}

bool startGlyphset(int argc, char** argv) {
  GlyphsetState& s = glyphsetState();
  s.launchFolder = programFolder(argc > 0 ? argv[0] : nullptr);
  if (s.launchFolder.empty()) {
    std::printf("glyphset: unable to get launch path\n");
    std::printf("argv[0] = \"%s\"\n", argc > 0 && argv[0] ? argv[0] : "");
    return false;
  }
  s.monochrome = false;
  for (int i = 0; i < argc; ++i) s.monochrome = s.monochrome || beginsWithB(argv[i]);
  s.colours = s.monochrome ? kMonochromeSet : kColourSet;
  s.added.clear();
  s.changed = false;
  s.fontsScanned = false;
  s.fonts.clear();
  s.fontItems.clear();
  s.fontFolder = dos::currentFolderPath();  // soft fonts are the user's: the folder started in
  s.baseFontId = kDefaultBaseFontId;
  s.driverName.clear();
  s.newDriverName.clear();
  s.driver.clear();
  s.exitMessage.clear();
  return true;
}

int glyphsetMain(int argc, char** argv) {
  if (const std::string problem = textscreen::screenProblem(); !problem.empty()) {
    std::fprintf(stderr, "glyphset: %s\n", problem.c_str());
    return 1;
  }
  // Started from a shell, the drivers are looked for in the shell's folder, whatever drive holds it.
  if (!host::machine()) {
    if (std::string problem; !dos::enterProcessFolder(problem)) {
      std::fprintf(stderr, "glyphset: %s\n", problem.c_str());
      return 1;
    }
  }
  if (!startGlyphset(argc, argv)) return 1;
  GlyphsetState& s = glyphsetState();
  installBreakHandler(&s.breakFlag);
  installCriticalErrorHandler();
  try {
    initTextScreen();
    clearTextWindow();
    drawBackground();
    showTitle();
    for (;;) {
      if (!chooseDriverFile()) {
        if (confirmAbort()) quitProgram(1);
        continue;
      }
      loadDriverFile();
      if (showDriverFonts()) break;
    }
    addFonts();
    saveAndExit();
  } catch (const ProgramExit& exit) {
    putScreenBack();
    return exit.code;
  } catch (const std::bad_alloc&) {
    putScreenBack();
    return 1;
  }
  putScreenBack();
  return 0;
}

void quitProgram(int code) { throw ProgramExit{code}; }

void drainKeys() {
  while (textscreen::keyWaiting()) textscreen::waitKey();
}

void waitTicksOrKey(int n) {
  hideTextCursor();
  const std::uint32_t start = currentTicks();
  while (static_cast<std::int32_t>(currentTicks() - start) < 16 * n && !textscreen::keyWaiting()) {
    if (textscreen::display() != textscreen::Display::Machine) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  drainKeys();
}

void ringBell() {
  bios::beep();
  if (textscreen::display() == textscreen::Display::Terminal) {
    std::fputc('\a', stdout);
    std::fflush(stdout);
  }
}

bool confirmAbort() {
  GlyphsetState& s = glyphsetState();
  if (!s.added.empty()) return true;
  TextBox box({18, 12, 42, 5, kFrameSingle, s.colours.message, false}, {"Are You Sure You Want To Abort?"}, 2);
  return isYes(readTextKey());
}

bool confirmExitUnsaved() {
  GlyphsetState& s = glyphsetState();
  if (!s.changed) return true;
  TextBox box({12, 12, 54, 4, kFrameSingle, s.colours.message, false},
              {"PRD File has NOT been saved", "Are you sure you want to exit (Y/N)?"});
  return isYes(readTextKey());
}

void outOfMemoryExit() {
  GlyphsetState& s = glyphsetState();
  {
    TextBox box({12, 12, 54, 5, kFrameSingle, s.colours.message, false},
                {"Out Of Memory Error. ", "PRD File will not be written.", "Press Return to ABORT the program."});
    readTextKey();
  }
  quitProgram(1);
}

void showExitBox() {
  GlyphsetState& s = glyphsetState();
  TextBox box({19, 12, 40, 5, kFrameSingle, s.colours.normal, false});
  box.put("Exiting from GLYPHSET UTILITY", 2, 2, s.colours.title);
  waitTicksOrKey(2);
}
