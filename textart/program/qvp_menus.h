// The five menus of the text-art editor (File, Edit, Text, Objects, Help) and the clipboard.
#pragma once

#include <cstdint>

#include "foundation/menus/menu_engine.h"

inline constexpr int kMenuCount = 5;
extern const char* const kMenuTitles[kMenuCount];
extern const char* const kMenuTitleLetters;
extern const std::uint16_t kMenuAltCodes[kMenuCount];

MenuBar& editorMenuBar();
// Fills the menu records, makes the bar's title regions and draws the bar.
void initMenuBar();
void drawEditorMenuBar();
void resetClipboard();
void lfClearClipboard();
