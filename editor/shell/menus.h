// The seven pull-down menus of the layout editor and the check marks they show.
#pragma once

#include "foundation/menus/menu_engine.h"

inline constexpr int kMenuCount = 7;
inline constexpr const char* kMenuHotLetters = "FETPOnH";
extern const std::uint16_t kMenuAltCodes[kMenuCount];

enum MenuNumber { kFileMenu = 1, kEditMenu, kTextMenu, kPageMenu, kObjectsMenu, kOptionsMenu, kHelpMenu };

MenuBar& menuBar();
// The Options check marks from the workspace flags.
void updateToolboxCheck();
void updateRulersCheck();
void updateSnapCheck();
// Function keys and control keys that stand for menu items (F10 Save, F3 Previous Page, ...): the item's
// handler, run as the menu would; false when the key is no such key.
bool runMenuShortcut(int code);
