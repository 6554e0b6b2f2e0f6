// The commands that run the attribute and object dialogs on the selected object (or, for Choose Font
// with nothing selected, on the defaults of new objects) and store the answers.
#pragma once

#include <string>

// Text menu.
int lfChooseFontCommand();
int lfJustifyCommand();
int lfKerningCommand();
int lfCharSpacingCommand();
// Objects menu and toolbox.
int lfScaleObjectCommand();
int editObjectTextTool();
int lfLineStyleTool();
int patternTool();
// The Rotate Object dialog on the selected object's angle: the typed angle brought into 0..359, which
// the caller stores; -1 after Esc or without a selection.
int runRotateDialog();

// Resource 2204 with the largest size, a beep and the Warning question box; 27 keeps the chosen size.
int askSizeLimit(int limit);
// A resource text (null: none) with its first number conversion filled with `value` by fillFormat, so
// that no text of the resource file is ever handed to printf as a format.
std::string formatNumberText(const char* format, int value);
