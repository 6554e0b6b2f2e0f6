// The settings step of a conversion pass: a preset chosen and handed to the converter as it is, or its
// four values and two options edited and written to the temporary settings file, which may then be
// saved over the preset.
#pragma once

#include <string>

int runSettingsStep();
int openSettingsFiles();
int loadPresetSettings();
// -1 not recognised, 0 refused, any other value: recognised.
int readPresetLine(char* line);
int readPresetValue(char* line, int field);
void setSizeTextFromPixels(int field);
int runSettingsDialog();
void showSettingsWindow(int show);
void showSettingTexts();
void formatSizeTexts();
void parseSettingTexts();
int validateSettings();
void toggleUnits();
void writeSettingValues();
int runOptionsDialog();
void showOptionHelp(int item);
void writeOptionFlags();
int savePresetFromSettings();

// `v` in fixed-point notation with `digits` significant digits (a leading 0 before the point does not
// count), trailing zeros of the decimals dropped and the point kept: 7.5 -> "7.5", 64 -> "64.".
std::string fixedText(double v, int digits);
// A size text: at most 5 characters, padded with "0" to 5.
std::string sizeText(std::string text);

// Closes the settings file if it is open and deletes the temporary settings file.
void discardSettingsFile();
