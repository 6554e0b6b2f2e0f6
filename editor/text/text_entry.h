// The frame open for typing: which text frame takes the keys, and its text cursor, a vertical bar drawn
// by exclusive-or (drawing it twice removes it) that blinks while the editor idles. Opening a frame
// shows the cursor at the given point; ending the editing removes it and closes the frame.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

// Opens the text frame of `object` (a rectangle with a frame) for typing with the cursor at page point
// (x, y) in view units; false when the object has no text frame.
bool startTextEntry(Handle object, int x, int y);
void endTextEditing();
bool isEditingText();
// Blinks the cursor when 7 or more ticks have passed since its last blink.
void blinkTextCursor(std::uint32_t now);
// The cursor off before and back on after a redraw of the page view.
void hideTextCursor();
void showTextCursor();
// After the page view was drawn anew (which wiped the cursor): the cursor drawn again.
void redrawTextCursor();
