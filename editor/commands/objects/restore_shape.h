// Restore: a press with Ctrl held on the selected object. A line becomes horizontal or vertical (the
// longer axis wins), a box, rounded box or ellipse a square (the shorter side wins); a picture, after a
// question, gets back its colours, its own size and its orientation as imported. Each picture step
// clears its flag only when it succeeded.
#pragma once

// Bits: 1 the box changed, 2 the bitmap changed, 4 text running around it must flow anew; 0 nothing.
int restoreObjectShape();
// The click action: the shape restored and the screen redrawn.
void restoreOriginalImage();
