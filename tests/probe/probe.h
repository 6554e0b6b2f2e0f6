// ikprobe, the test program of the machine host: what its modes do, as functions a test can call in its
// own process once a machine is attached.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace probe {

// Enters graphics mode unless it is on already, and clears the screen.
void startGraphics();

// Draws `text` at text cell (row, column), 1-based, in `colour`, first clearing `clearColumns` cells from
// that cell.
void drawTextAt(int row, int column, const std::string& text, std::uint16_t colour, int clearColumns = 0);

// Echoes keys ("key 3B00 shift 0 tick 12") and left-button presses and releases ("down 100 200 tick 14",
// "up 100 200 tick 15") as lines on the left of the screen (36 columns, from row 3 on, wrapping to the top),
// with a small marker where each press landed, until Esc.
// Returns the lines in order.
std::vector<std::string> runEcho();

// Draws each primitive in each write mode, then waits for Esc.
void runDraw();

// Reads a key as the programs do: ASCII, or the scan code times 256 for an extended key; 0 when none.
std::uint16_t readKeyCode();

}  // namespace probe
