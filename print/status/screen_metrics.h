// The print manager's screen metrics, taken from the video driver at start-up: the work area (the whole
// screen), the five screen colours that dialogs and boxes use, and the text cell size of the graphic
// status box.
#pragma once

struct ScreenMetrics {
  int width = 0, height = 0;         // pixels; 0 without a video driver
  int cellWidth = 8, cellHeight = 16;
};
// Reads the driver's state and installs the work area and the screen colours as the program's.
void initScreenMetrics();
const ScreenMetrics& screenMetrics();
