// Whether the resident video driver is there, and the start-up check of the graphical editors.
//
// The driver marks its presence with "BBDI" and a zero byte just before its entry (here the machine
// segment's signature field); the letters are compared in any case. A graphical editor calls
// requireVideoDriver early in its start-up, after the memory manager and before its first drawing call.
#pragma once

inline constexpr const char* kNoVideoDriverText = "Video Device Driver not Present!";
inline constexpr int kNoVideoDriverExitCode = 4;

// True when the signature reads "BBDI" and a zero byte, letters in any case.
bool videoDriverPresent();

// Returns when the driver is there. Otherwise beeps, writes kNoVideoDriverText as console text (standard
// output, and the text screen under the machine host), waits for one key, releases the memory pools and ends the program
// with exit code 4.
void requireVideoDriver();
