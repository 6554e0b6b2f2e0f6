// The terminal session of the text screen (internal to the layer): raw input, the alternate screen, the
// cells drawn as UTF-8 with colours, and the terminal put back on every way out of the process.
//
// What the session keeps true:
//  1. While it is open the terminal is in raw mode on the alternate screen; closeTerminal, exit and the
//     fatal signals (SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, and SIGINT when no
//     Ctrl-C vector is hooked) put back the saved terminal modes and the normal screen, once.
//  2. Ctrl-C stays a signal (the terminal's interrupt character), so it reaches the Ctrl-C vector even
//     while the program is busy; the quit and suspend characters are switched off.
//  3. drawTerminal sends only the cells that differ from what the terminal shows; a resized terminal is
//     redrawn whole. Cells beyond a terminal smaller than 80 x 25 are not drawn.
#pragma once

#include <cstdint>

#include "platform/textscreen/textscreen.h"

namespace textscreen {

using CellPage = std::uint16_t[kRows][kColumns];

// Takes the terminal over (standard input and output). False when they are not a terminal or its modes
// cannot be set; nothing is changed then.
bool openTerminal();
bool terminalOpen();
void closeTerminal();

void drawTerminal(const CellPage& cells, std::uint8_t cursorRow, std::uint8_t cursorColumn, std::uint16_t cursorShape);

// Waits up to `timeoutMs` (-1: no limit) for input and reads what there is. The number of bytes, 0 when
// none came (time-out or a signal), -1 when the input has ended.
int readTerminal(std::uint8_t* buffer, int size, int timeoutMs);

// Installs or removes the SIGINT handler as the session and the Ctrl-C vector require.
void updateInterruptHandler();

}  // namespace textscreen
