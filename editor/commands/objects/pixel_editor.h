// Objects > Edit Bit Image: the menu handler and the pixel editor of a 1-bit picture. The editor takes over
// the page view (toolbox and rulers hidden): on the left a 1:1 preview of a window onto the picture with
// OK and Cancel under it, to its right the same window enlarged as a grid of dot cells, and the page
// view's scroll bars moving the window. A press on a cell turns its dot from black to white or back; a
// drag paints every dot it passes with the value the first cell took. Dots change in the picture's bitmap
// itself, through the bitmap pixel primitives with the bitmap selected as source and destination; a
// Cancel is undone by the menu handler, which writes the page before the editor runs and reads it back
// afterwards.
//
// What the editor keeps true:
//  1. Only dots inside the picture are read or written; cells past its right or bottom edge stay white.
//  2. A picture that fits the window in one direction has no scrolling in it: its thumb sits at 1, its
//     track, arrows and paging keys do nothing, and nothing divides by the difference of the sizes.
//  3. A picture shown at another size than its bitmap's is edited as shown: its bitmap is first scaled to
//     the box as the page view scales it, and the scaled bitmap replaces the stored one.
//  4. The page view's scroll thumbs, the tool mode, the toolbox and the rulers are as they were at the end.
#pragma once

#include "foundation/memory/memory_manager.h"

inline constexpr int kBitEditorKept = 13;
inline constexpr int kBitEditorCancelled = 27;
inline constexpr int kBitEditorNoMemory = 1;

// Runs the editor on a bitmap picture of the current page: kBitEditorKept (OK: the page is marked
// modified when a dot changed), kBitEditorCancelled (Esc, Cancel, or a picture with no usable bitmap), or
// kBitEditorNoMemory (a resized picture could not be scaled). Only the first result redraws the workspace.
int runBitImageEditor(Handle object);

// The menu handler: a single selected bitmap picture only (465 for several objects, 1164 for a picture
// file, 1156 for anything else). The page is written to the working file and read back before the editor
// runs, so that the picture is edited in its stored form; after a Cancel, or when memory ran out, the page
// is read back again, which undoes every dot, and the picture is selected as before.
int editBitImageCommand();
