// iktext: the text-screen test program. It draws a background, a framed window with a shadow and its
// texts, and shows every key it reads until Esc:
//   F2  opens a pop-up window, which the next key closes
//   F3  edits a line of text in a field (Enter ends)
//   F4  runs a pick list of five items
// With the argument "words" it shows the BIOS key words (scan code << 8 | ASCII) instead of the key codes
// of the window library. Ctrl-C and Ctrl-Break only set the break flag, which the window shows.
// It runs under the machine host, on a terminal, or with neither.
#include <cstdio>
#include <cstring>

#include "foundation/textmode/console.h"
#include "foundation/textmode/text_window.h"
#include "platform/textscreen/textscreen.h"

namespace {

constexpr ColourSet kColours{0x30, 0x03, 0x4E, 0x37, 0x3E};
constexpr int kLeft = 5, kTop = 3, kWidth = 70, kHeight = 12;

BreakFlag breakFlag{0};

void showLine(int row, const char* text) {
  putTextField(2, row, kWidth - 4, kColours.normal, text, textDisplayType());
}

void showStatus(const char* label, unsigned value) {
  char line[64];
  std::snprintf(line, sizeof line, "%s %04X", label, value);
  showLine(3, line);
  std::snprintf(line, sizeof line, "break flag %04X", breakFlag.load());
  showLine(4, line);
}

void popUp() {
  setTextWindow(0, 0, 79, 24);
  TextWindowHandle saved = openTextWindow(25, 8, 30, 5, kFrameSingle, kColours.message, true);
  putTextString("Pop-up window", 2, 1, kColours.message);
  putTextString("Press a key", 2, 3, kColours.message);
  readTextKey();
  setTextWindow(0, 0, 79, 24);
  restoreTextRect(25, 8, saved.get());
  setTextWindow(kLeft, kTop, kLeft + kWidth - 1, kTop + kHeight - 1);
}

void editLine() {
  static char text[21] = "edit me";
  showLine(8, "Text:");
  const int key = editTextLine(8, 8, 20, kColours.highlight, text, kColours.normal, false,
                               static_cast<int>(std::strlen(text)), ' ');
  char line[64];
  std::snprintf(line, sizeof line, "Text: [%s] ended by %02X", text, key);
  showLine(8, line);
}

void pickItem() {
  char items[5][10] = {"Apple", "Banana", "Cherry", "Date", "Elder"};
  const int item = runPickList(&items[0][0], 5, 10, 3, 40, 6, 0xFB, kColours.normal, kColours.highlight, 1,
                               kPickArrows, nullptr);
  char line[64];
  std::snprintf(line, sizeof line, "Picked %d", item);
  showLine(9, line);
}

}  // namespace

int main(int argc, char** argv) {
  const bool words = argc > 1 && std::strcmp(argv[1], "words") == 0;
  installBreakHandler(&breakFlag);
  installCriticalErrorHandler();
  initTextScreen();
  clearTextWindowAttr(0x17);
  drawTextFrameStyle(0, 0, 80, 25, kFrameSolid, 0x17);
  TextWindowHandle window = openTextWindow(kLeft, kTop, kWidth, kHeight, kFrameDouble, kColours.normal, true);
  putTextString("Text screen test", 27, 1, kColours.normal);
  putTextString("F2 pop-up   F3 edit   F4 list   Esc end", 2, 6, kColours.normal);
  showStatus(words ? "word" : "key", 0);
  for (;;) {
    const unsigned key = words ? textscreen::waitKey() : readTextKey();
    showStatus(words ? "word" : "key", key);
    if (key == (words ? 0x011Bu : textkey::kEsc)) break;
    if (words) continue;
    if (key == 0x3C) popUp();
    else if (key == 0x3D) editLine();
    else if (key == 0x3E) pickItem();
  }
  setTextWindow(0, 0, 79, 24);
  restoreTextRect(kLeft, kTop, window.get());
  clearTextWindow();
  setTextCursorPos(0, 0);
  removeBreakHandler();
  return 0;
}
