// The help viewer: a modal window over the screen showing one help topic, or the alphabetical list of
// topics, from the program's help file (IK.HLP; the text-art editor sets QV.HLP). Topics are text of up
// to 60 columns with highlighted lines, bullets and 1-bit pictures, paged and scrolled with keys, the
// buttons and a vertical scroll bar.
//
// What the viewer keeps true:
//  1. Every record of the file is checked against the file before it is used: an index entry that runs
//     past the index, a text that runs past the file, a picture whose bytes do not cover its width and
//     height or run past its text make the file (or the topic) unreadable, never a read past a block.
//  2. The window is not opened over a missing, unreadable or foreign file, and closes on a topic whose text
//     cannot be read: a beep and "Unable to load "NAME".  Help not available." instead.
//  3. The top line stays within 0..lines - 1 and the selection within the topics; nothing divides by 0.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

// Results of the file functions.
inline constexpr int kHelpOk = 0;
inline constexpr int kHelpReadError = 1;
inline constexpr int kHelpNoMemory = 2;
inline constexpr int kHelpNoText = 3;
inline constexpr int kHelpForeign = 7;

inline constexpr int kHelpTopicList = -1;
inline constexpr int kHelpVisibleLines = 14;

// The help file's name in the program folder, "IK.HLP" until a program sets its own.
void setHelpFileName(const char* name);

// Runs the viewer on `topic` (from 0), or on the topic list for -1, until OK, Cancel or Esc.
void showHelp(int topic);

// The file, for the viewer and its tests: open, check, index; then topics by number.
int openHelpFile();
int checkHelpHeader();
int readHelpIndex();
void closeHelpFile();
int helpTopicCount();
// The name of topic `topic` (from 0) into `out` (at least 64 bytes, cut there); false outside the list.
bool helpTopicName(int topic, char* out, int size);
// Loads the text of topic `topic`; counts its lines.
int loadTopicText(int topic);
int helpLineCount();

// One line of the loaded text from byte `position`, bullets converted and picture bytes skipped, into
// `line` (61 bytes: at most 60 characters, a longer line is cut): 0 normal, 1 highlighted, 2 past the end.
int getHelpLine(std::uint32_t& position, char* line);
// The byte position of line `n` (from 0), or -1 past the end; `pictureLine` gets the line of the last
// picture that starts at or before it (-1 none) and `picture` its byte position.
long findHelpLine(int n, int* pictureLine, long* picture);
