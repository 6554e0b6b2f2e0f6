// What the object drawing routines share among their files, and what they need of the rest of the editor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/memory/memory_manager.h"

// Each slot left empty does nothing.
struct ObjectViewHooks {
  void (*updateCursorScreenPos)() = nullptr;  // the text cursor of the edited frame, before a redraw
  void (*showWaitCursor)() = nullptr;
  void (*restoreToolCursor)() = nullptr;
  FatalHandler programFatal = nullptr;  // the memory manager's fatal handler, put back after a scaling
  int (*errorBox)(const char* text) = nullptr;  // default: the error box
};
void setObjectViewHooks(const ObjectViewHooks& hooks);
ObjectViewHooks& objectViewHooks();

void drawPictureObject(Handle object);
void drawPicturePlaceholder(const std::uint8_t* object);
// Widens or lengthens a page-number, header or footer object's box to its text, kept on the page.
void fitTextObject(Handle object);
// A word of the open document's header; `fallback` when there is no document.
int documentWord(std::size_t at, int fallback);
