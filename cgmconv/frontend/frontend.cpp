#include "cgmconv/frontend/frontend.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <strings.h>

#include "cgmconv/frontend/converter_run.h"
#include "cgmconv/frontend/frontend_state.h"
#include "cgmconv/frontend/menus.h"
#include "cgmconv/frontend/settings.h"
#include "platform/dos/paths.h"
#include "platform/textscreen/textscreen.h"

FrontEndState gFrontEnd;

namespace {

void wholeScreen() { setTextWindow(0, 0, 79, 24); }

void runConversionPass() {
  if (!selectSourceFile()) return;
  if (!runSettingsStep()) return;
  if (!runOutputStep()) return;
  runConverter();
}

}  // namespace

std::string programFolderOf(const char* argv0) {
  const std::string path = argv0 ? argv0 : "";
  const std::size_t backslash = path.rfind('\\');
  if (backslash != std::string::npos) return path.substr(0, backslash + 1);
  const std::size_t colon = path.find(':');
  if (colon != std::string::npos) return path.substr(0, colon + 1);
  return dos::launchFolder();
}

bool monochromeArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (strncasecmp(argv[i], "-b", 2) == 0) return true;
  return false;
}

void drawBackground() {
  wholeScreen();
  clearTextWindowAttr(kBackgroundAttribute);
  drawTextFrameStyle(0, 0, 80, 25, kFrameSolid, kBackgroundAttribute);
}

void showTitleScreen() {
  const ColourSet& c = gFrontEnd.colours;
  wholeScreen();
  TextWindowHandle title = openTextWindow(24, 8, 34, 5, kFrameSingle, c.normal, true);
  putTextString("Inkstead", 7, 1, gFrontEnd.monochrome ? 0x70 : 0x34);
  putTextString("CGM to TIFF Conversion Program", 2, 2, c.normal);
  putTextString("Version 1.0", 10, 3, c.normal);
  wholeScreen();
  TextWindowHandle notice = openTextWindow(13, 18, 55, 4, kFrameSingle, c.message, true);
  putTextString("Turns CGM drawings into TIFF pictures for Inkstead.", 2, 1, c.message);
  putTextString("Press any key to go on.", 11, 2, c.message);
  waitTicksOrKey(4);
  wholeScreen();
  restoreTextRect(24, 8, title.get());
  restoreTextRect(13, 18, notice.get());
}

void startFrontEnd(int argc, char** argv) {
  FrontEndState& s = gFrontEnd;
  if (const std::string problem = textscreen::screenProblem(); !problem.empty()) {
    std::fprintf(stderr, "mfshell: %s\n", problem.c_str());
    std::exit(1);
  }
  dos::initDrives();
  installBreakHandler(&s.breakFlag);
  s.monochrome = getDisplayType() == kDisplayMono || monochromeArgument(argc, argv);
  s.colours = s.monochrome ? kMonoDisplay : kColourDisplay;
  const char* argv0 = argc > 0 ? argv[0] : "";
  s.programFolder = programFolderOf(argv0);
  loadMessageFile(s.programFolder);
  loadMessageDefaults();
  if (s.programFolder.empty()) {
    std::printf("%s\n", messageLine(msg::kMenuTexts, 2));
    std::printf("argv[0] = \"%s\"\n", argv0);
    std::exit(1);
  }
  // Drawings and pictures are the user's own: they are looked for and written in the folder the user
  // started in, not among the program's files.
  s.sourceFolder = dos::currentFolderPath();
  s.outputFolder = s.sourceFolder;
  initTextScreen();
  installCriticalErrorHandler();
}

int frontEndMain(int argc, char** argv) {
  startFrontEnd(argc, argv);
  clearTextWindow();
  drawBackground();
  showTitleScreen();
  if (showMessageAndWait(msg::kStartPrompt, "") != textkey::kEsc) {
    for (bool quit = false; !quit;) {
      const int choice = runChoiceMenu(0);
      if (choice == 0 || choice == 2) quit = true;
      if (choice != 1) continue;
      runConversionPass();
      discardSettingsFile();
    }
  }
  wholeScreen();
  clearTextWindow();
  setTextCursorPos(0, 0);
  removeBreakHandler();
  textscreen::closeScreen();
  return 0;
}
