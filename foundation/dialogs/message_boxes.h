// Message boxes: the error box (OK), the question box (OK, Cancel) and the yes/no box, built into the
// program, all at row 10, column 5, 60 x 5 cells. Each returns 13 or 27; a box that cannot be opened
// returns 27. A text longer than the 58 cells inside the frame is broken at spaces onto up to six lines,
// the box growing a row for each line after the first. Left and Right step the focus between the buttons.
//
// With no graphics screen (videoMode 0) the question and yes/no boxes go to the text-mode handlers,
// which answer 27 without a sound until a program installs its own.
#pragma once

using TextModeBoxHandler = int (*)(const char* text, const char* title);

int showErrorBox(const char* text);
int showQuestionBox(const char* text, const char* title);
int showWarningBox(const char* text);
int showYesNoBox(const char* text, const char* title);
void setTextModeBoxHandlers(TextModeBoxHandler question, TextModeBoxHandler yesNo);

// The resource failure handler of the graphical programs, for setResourceFailureHandler at start-up:
// the error box with `message` on the graphics screen (on the standard error stream when there is none),
// then the program's exitProgram service with code 4.
void showResourceFailure(const char* message);

// The box shape the three share, for other built-in boxes of that layout: opens a framed box with the
// title, the text at column 2 from row 2 and a line below it, with the two buttons on the row under the
// line (a second button label null: one button), and runs it with the focus on item `focus` (4 or 5).
struct MessageButton {
  int column;
  const char* label;
  int result;
};
int runMessageBox(const char* text, const char* title, MessageButton first, MessageButton second, int focus);
