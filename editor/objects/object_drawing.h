// What the object drawing routines share among their files, and what they need of the rest of the editor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/objects/page_objects_view.h"
#include "foundation/memory/memory_manager.h"

ObjectViewHooks& objectViewHooks();

void drawPictureObject(Handle object);
void drawPicturePlaceholder(const std::uint8_t* object);
// Widens or lengthens a page-number, header or footer object's box to its text, kept on the page.
void fitTextObject(Handle object);
