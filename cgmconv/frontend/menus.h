// The front end's dialogs of a conversion pass: the two-item menus with their help lines, the folder
// prompt, the choice of the source CGM file and of a configuration preset.
#pragma once

#include <string>
#include <vector>

// A menu of `count` items of `itemWidth` + 1 bytes centred on `centreRow`; bit 0 of `flags` ignores Esc.
// The chosen item (1-based) or 0.
int runMenu(int itemWidth, int count, char* items, int first, void (*callback)(int), int centreRow, int flags);
// Menu 0 (main), 1 or 2 of the front end: 0 for Esc, else 1 or 2.
int runChoiceMenu(int menu);
void showMenuItemHelp(int item);

// The folder prompt in a field of 36 cells; prompt message 6 stores the folder into sourceFolder, 7 into
// outputFolder. 1 when a folder was entered, 0 after Esc or an empty text.
int editFolder(const std::string& folderText, int promptMessage);

// Normal files of `folder` matching `pattern` (DOS rules, any case), in listing order.
int countFiles(const std::string& folder, const char* pattern);
std::vector<std::string> listFiles(const std::string& folder, const char* pattern);
// A pick list of 20-byte names; the chosen entry (1-based) or 0.
int pickFile(char* names, int count, int promptMessage);

int selectSourceFile();
int selectPreset();

// In place: leading and trailing blanks removed; every blank removed.
void trimBlanks(char* text);
void removeBlanks(char* text);
