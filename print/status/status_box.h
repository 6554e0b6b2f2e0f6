// The print manager's status box and the prompts through which it talks to the user, in two faces:
// console mode (no graphics mode was active at start-up) draws a text window on the 80 x 25 text
// screen and asks with a key letter on status lines 6 and 7; graphic mode draws a box through the video
// driver and asks with the dialog engine's message boxes.
//
// Status lines: 0 page, 2 object progress, 3 phase, 4 current activity, 5 stop hint, 6 and 7 the console
// prompts; a busy indicator beside them.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/resources/resource_use.h"

// The display mode word: the video driver's mode when a graphics mode was active at start-up, else 0.
int displayMode();
bool consoleMode();
// Reads the video driver's state (when the program runs on the machine) and sets the display mode.
void detectDisplayMode();
void setDisplayMode(int mode);

int openStatusBox();  // 0, or 1 when the background of the graphic box cannot be saved
int showPrintStatus(int line, const char* text);
void clearStatusLines();
void stepBusyIndicator();
void closeStatusBox();

// Prompts. Console answers are keys: any key; O or C; Y or N (Esc answers C and N).
// With no status screen at all (console mode, no terminal and no machine: a script with its output
// redirected) nobody sees the box or can answer: every message and question goes to standard error as
// one line of the same words, and a question takes the answer Esc gives (C, N) unless its caller asks
// prtAskOkCancelUnattended for another; that answer is written after the question.
void prtShowMessage(const char* text);
int prtAskOkCancel(const char* text, const char* title);  // 13 OK, 27 Cancel
int prtAskYesNo(const char* text, const char* title);     // 13 Yes, 27 No
// True when nobody can see the status box or answer a question.
bool prtUnattended();
// prtAskOkCancel, answering `answer` when nobody can answer.
int prtAskOkCancelUnattended(const char* text, const char* title, int answer);
// String resource `id` of the open resource file, with `argument` in place of its %s.
void prtShowErrorMessage(int id, const char* argument = nullptr);
void prtOutOfMemory();
// Graphic mode: dialog `use` of the open resource file at cell column 10, row 10, 60 x 6 cells, with the
// focus on its item, after a beep: its answer, or -1 when it cannot be loaded or opened.
int prtRunDialog(const ResourceUse& use);
// The printer prompt of the byte sink: 13 OK (retry), 27 Cancel.
int prtAskPrinterRetry();

// The keyboard as the page loop polls it.
bool prtKeyWaiting();
std::uint16_t prtReadKey();  // scan code << 8 | character

// The message of a resource with its argument in place of the first %s.
std::string formatMessage(const char* text, const char* argument);
