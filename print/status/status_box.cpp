#include "print/status/status_box.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/debug/debug.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/input/cursors.h"
#include "foundation/resources/resource_file.h"
#include "foundation/textmode/text_window.h"
#include "foundation/video/video_binding.h"
#include "platform/bios/bios.h"
#include "platform/host/machine.h"
#include "platform/mouse/mouse.h"
#include "platform/textscreen/textscreen.h"
#include "print/dispatch/dispatch.h"
#include "print/resources/prt_resources.h"
#include "print/status/screen_metrics.h"

namespace {

constexpr std::uint16_t kEscKey = 0x1B;

// Console box: the status window and where its busy frame lies (window-relative).
constexpr int kWindowLeft = 2, kWindowTop = 11, kWindowRight = 78, kWindowBottom = 22;
constexpr int kLineColumn = 2;
constexpr int kLastColumn = 77;
constexpr int kBusyRow = 11;  // the window's last row, so that the indicator is on the screen
constexpr int kBusyFirstCell = 38;
constexpr int kBusyCells = 6;

// Graphic box: character cells columns 10 to 70, rows 10 to 16.
constexpr int kBoxLeftCell = 10, kBoxRightCell = 70, kBoxTopCell = 10, kBoxBottomCell = 16;
constexpr std::uint16_t kBoxColour = 0x2A2A;

int mode = 0;
bool consoleWindowReady = false;
std::uint8_t attribute = 0x17;
int busyPosition = -1;
Handle savedBackground = 0;

// The characters each console status line shows from its first column through the last, so that only
// the cells that change are written again (the page loop shows much the same text for every object and
// band). Text beyond the last column falls outside the window and is never shown.
constexpr int kConsoleLines = 8;
constexpr int kLineCells = kLastColumn - kLineColumn + 1;
using LineCells = std::array<char, kLineCells>;
LineCells shownCells[kConsoleLines];
bool shownKnown[kConsoleLines] = {};

void forgetShownLines() {
  for (bool& known : shownKnown) known = false;
}

void ensureConsoleWindow() {
  if (consoleWindowReady) return;
  initTextScreen();
  attribute = 0x07;
  if (mode != 8) attribute = static_cast<std::uint8_t>((attribute & 0x0F) | 0x10);
  setTextWindow(kWindowLeft, kWindowTop, kWindowRight, kWindowBottom);
  clearTextWindowAttr(attribute);
  forgetShownLines();
  consoleWindowReady = true;
}

void drawBusyFrame() {
  putTextChar('[', kBusyFirstCell - 1, kBusyRow, attribute);
  for (int i = 0; i < kBusyCells; ++i) putTextChar(0x07, kBusyFirstCell + i, kBusyRow, attribute);
  putTextChar(']', kBusyFirstCell + kBusyCells, kBusyRow, attribute);
}

void consoleLine(int line, const char* text) {
  ensureConsoleWindow();
  const int row = line + 1;
  // The text, then blanks through the last column.
  LineCells cells;
  cells.fill(' ');
  for (int i = 0; text != nullptr && text[i] != 0 && i < kLineCells; ++i) cells[static_cast<std::size_t>(i)] = text[i];
  const bool remembered = line >= 0 && line < kConsoleLines;
  const bool known = remembered && shownKnown[line];
  for (int i = 0; i < kLineCells; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (!known || shownCells[line][at] != cells[at])
      putTextChar(static_cast<std::uint8_t>(cells[at]), kLineColumn + i, row, attribute);
  }
  if (remembered) {
    shownCells[line] = cells;
    shownKnown[line] = true;
  }
  setTextCursorPos(kBusyFirstCell + (busyPosition < 0 ? 0 : busyPosition), kBusyRow);
  textscreen::flush();
}

struct BoxPixels {
  int x1, y1, x2, y2, cellHeight;
};

BoxPixels boxPixels() {
  const int cw = screenMetrics().cellWidth, ch = screenMetrics().cellHeight;
  return {kBoxLeftCell * cw, kBoxTopCell * ch, kBoxRightCell * cw, kBoxBottomCell * ch, ch};
}

// The mouse pointer hidden while the driver draws.
struct PointerHidden {
  PointerHidden() { mouse::hidePointer(); }
  ~PointerHidden() { mouse::showPointer(); }
  PointerHidden(const PointerHidden&) = delete;
  PointerHidden& operator=(const PointerHidden&) = delete;
};

void graphicLine(int line, const char* text) {
  const BoxPixels box = boxPixels();
  const PointerHidden hidden;
  videoFillBar(box.x1 + 1, box.y1 + line * box.cellHeight, box.x2, box.y1 + (line + 1) * box.cellHeight - 1,
               kBoxColour, 0xFFFF);
  if (text == nullptr) return;
  videoSetTextCell(kBoxTopCell + line + 1, 12);
  videoDrawTextAtCell(text);
}

// Graphic mode: the program's cursors, the mouse driver reset for the mode, the arrow shown.
void setUpPointer() {
  loadCursors();
  if (mode != 8) mouse::resetDriver();
  setArrowCursor();
  mouse::showPointer();
}

std::uint16_t readConsoleKey() { return textscreen::waitKey(); }

// A message or question line for whoever runs the program without a screen.
void toStandardError(const char* text) {
  std::fputs(text != nullptr ? text : "", stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

int unattendedAnswer(const char* text, int answer, const char* yes, const char* no) {
  const std::string line =
      std::string(text != nullptr ? text : "") + " -- nobody to answer: " + (answer == 13 ? yes : no);
  toStandardError(line.c_str());
  return answer;
}

// Console question: the text on line 6, the prompt on line 7, keys until one of the two letters.
int consoleQuestion(const char* text, const char* prompt, char yes, char no) {
  bios::beep();
  consoleLine(6, text);
  consoleLine(7, prompt);
  int answer = 0;
  while (answer == 0) {
    const std::uint16_t key = readConsoleKey();
    const int c = std::toupper(key & 0xFF);
    if (c == yes) answer = 13;
    if (c == no || c == kEscKey) answer = 27;
  }
  consoleLine(6, nullptr);
  consoleLine(7, nullptr);
  return answer;
}

}  // namespace

int displayMode() { return mode; }
bool consoleMode() { return mode == 0; }
void setDisplayMode(int m) { mode = m; }

void detectDisplayMode() {
  mode = 0;
  std::string error;
  if (host::machine() == nullptr && (std::getenv("IK_MACHINE_FD") == nullptr || !host::attachMachine(error)))
    return;
  const VideoState* state = videoGetState();
  if (state == nullptr || state->graphicsOn == 0) return;
  videoAttach();
  videoSetLineStyle(0xFFFF);
  mode = state->displayMode != 0 ? state->displayMode : 1;
  setUpPointer();
}

int openStatusBox() {
  if (consoleMode()) {
    consoleWindowReady = false;
    ensureConsoleWindow();
    drawBusyFrame();
    busyPosition = -1;
    textscreen::flush();
    return 0;
  }
  const BoxPixels box = boxPixels();
  const std::uint32_t size = videoImageSize(box.x1 - 1, box.y1 - 1, box.x2 + 1, box.y2 + 1);
  savedBackground = globalAlloc(0, size);
  void* image = savedBackground != 0 ? globalLock(savedBackground) : nullptr;
  if (image == nullptr) {
    if (savedBackground != 0) globalFree(savedBackground);
    savedBackground = 0;
    prtOutOfMemory();
    return 1;
  }
  const PointerHidden hidden;
  videoGetImage(box.x1 - 1, box.y1 - 1, box.x2 + 1, box.y2 + 1, image);
  globalUnlock(savedBackground);
  static const std::uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  videoSetFillPattern(solid);
  videoFillBar(box.x1, box.y1, box.x2, box.y2, kBoxColour, 0xFFFF);
  videoSetColor(0);
  videoDrawBox(0, box.x1 - 1, box.y1 - 1, box.x2 + 1, box.y2 + 1);
  return 0;
}

int showPrintStatus(int line, const char* text) {
  if (text != nullptr) debugPrintf("showPrintStatus: %d \"%s\"", line, text);
  if (consoleMode())
    consoleLine(line, text);
  else
    graphicLine(line, text);
  return 0;
}

void clearStatusLines() {
  for (int line = 0; line <= 5; ++line) showPrintStatus(line, nullptr);
}

void stepBusyIndicator() {
  if (!consoleMode()) {
    stepWaitCursor();
    return;
  }
  ensureConsoleWindow();
  if (busyPosition >= 0) putTextChar(0x07, kBusyFirstCell + busyPosition, kBusyRow, attribute);
  busyPosition = (busyPosition + 1) % kBusyCells;
  putTextChar('*', kBusyFirstCell + busyPosition, kBusyRow, attribute);
}

void closeStatusBox() {
  if (consoleMode()) {
    if (consoleWindowReady) clearTextWindowAttr(attribute);
    forgetShownLines();
    textscreen::flush();
    consoleWindowReady = false;
    return;
  }
  if (savedBackground == 0) return;
  const BoxPixels box = boxPixels();
  const PointerHidden hidden;
  if (const void* image = globalLock(savedBackground); image != nullptr)
    videoPutImage(box.x1 - 1, box.y1 - 1, image, 3);
  globalUnlockFree(savedBackground);
  savedBackground = 0;
}

bool prtUnattended() { return consoleMode() && textscreen::display() == textscreen::Display::Memory; }

void prtShowMessage(const char* text) {
  debugPrintf("prtShowMessage: %s", text);
  if (prtUnattended()) {
    toStandardError(text);
    return;
  }
  bios::beep();
  if (!consoleMode()) {
    showErrorBox(text);
    return;
  }
  consoleLine(6, text);
  consoleLine(7, "Type any key to continue...");
  readConsoleKey();
  consoleLine(6, nullptr);
  consoleLine(7, nullptr);
}

int prtAskOkCancelUnattended(const char* text, const char* title, int answer) {
  if (prtUnattended()) return unattendedAnswer(text, answer, "OK", "Cancel");
  if (!consoleMode()) return showQuestionBox(text, title);
  return consoleQuestion(text, "Type 'O' for OK, 'C' for cancel...", 'O', 'C');
}

int prtAskOkCancel(const char* text, const char* title) { return prtAskOkCancelUnattended(text, title, 27); }

int prtAskYesNo(const char* text, const char* title) {
  if (prtUnattended()) return unattendedAnswer(text, 27, "Yes", "No");
  if (!consoleMode()) return showYesNoBox(text, title);
  return consoleQuestion(text, "Type 'Y' for Yes, 'N' for No...", 'Y', 'N');
}

std::string formatMessage(const char* text, const char* argument) {
  std::string message = text != nullptr ? text : "";
  if (argument == nullptr) return message;
  if (const auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, argument);
  return message;
}

void prtShowErrorMessage(int id, const char* argument) {
  Handle handle = 0;
  const char* text = getResourceString(static_cast<std::uint16_t>(id), &handle);
  const std::string message = formatMessage(text, argument);
  if (handle != 0) globalUnlockFree(handle);
  prtShowMessage(message.c_str());
}

void prtOutOfMemory() { prtShowMessage("Out of memory"); }

int prtRunDialog(const ResourceUse& use) {
  bios::beep();
  Handle dialog = 0;
  DialogItemList items = getDialogResource(use.id, &dialog);
  if (items == nullptr) return -1;
  int answer = -1;
  if (openDialog(10, 10, 60, 6, items) == 0) {
    answer = runDialog(items, use.focus);
    closeDialog();
  }
  globalUnlockFree(dialog);
  return answer;
}

int prtAskPrinterRetry() {
  constexpr const char* kQuestion = "The printer is not responding.";
  if (consoleMode()) {
    // The box may cover the status lines: they are all written again afterwards.
    const int answer = showQuestionBox(kQuestion, nullptr);
    forgetShownLines();
    return answer;
  }
  const int answer =
      prtRunDialog(printerType() == kPrinterPcl ? prtres::kLaserNotResponding : prtres::kPrinterNotResponding);
  // A dialog that cannot be shown does not answer for the user: the plain question asks instead.
  return answer >= 0 ? answer : showQuestionBox(kQuestion, nullptr);
}

bool prtKeyWaiting() { return consoleMode() ? textscreen::keyWaiting() : bios::keyWaiting(); }

std::uint16_t prtReadKey() { return consoleMode() ? textscreen::waitKey() : bios::waitKey(); }
