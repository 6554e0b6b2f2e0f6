// Changing the shape type of the selected effect object: a new object of the chosen type takes over the
// old one's box, angle, text and attributes and its slot in the object list; the old record is freed.
//
// What holds:
//  1. When the new object cannot be made, or the option dialog is cancelled, the old object, its
//     characters, its slot and the selection stay as they were.
//  2. The character array changes owner only once the new record exists; it is never freed here.
#pragma once

// Shape type 2..6; returns 0.
int changeObjectShape(int type);
