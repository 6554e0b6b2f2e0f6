// File > Save As Picture: the user drags a box over the page view, and the screen pixels inside it are
// written to a 1-bit PCX file through the PCX writer's single-file side. What is saved is the screen at
// the current zoom, not the document; grid dots are switched off while the area is chosen and saved.
//
// What this module keeps true:
//  1. The box always lies inside the page view: each corner is held to it, and Shift moves the whole
//     box without changing its size.
//  2. Nothing is written unless a box was drawn.
//  3. A failed save leaves no file under the chosen name, or the old file there whole, and says
//     "Unable to save picture!": every row write is checked when the writer closes the file.
#pragma once

// The File menu's handler: grid dots off around saveAreaAsPicture. Returns 0.
int saveAsPictureCommand();

// The box drag, the file selector and the write. Returns 0.
int saveAreaAsPicture();

// Writes the screen pixels of the box (corners in any order, inclusive) to `path` as a 1-bit PCX file,
// the first bit plane of a colour screen. 0 on success, 1 on failure (a memory or disk-space failure is
// reported here, "Unable to save picture!" by the caller).
int writeScreenAreaPcx(const char* path, int x1, int y1, int x2, int y2);
