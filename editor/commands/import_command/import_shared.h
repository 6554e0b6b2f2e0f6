// What Import Text and Import Picture share.
#pragma once

// While it lives: the program disk required, the memory manager's fatal handler silenced, the wait
// cursor shown; afterwards mmFatal, the disk and the cursor are put back.
struct QuietReaders {
  QuietReaders();
  ~QuietReaders();
  QuietReaders(const QuietReaders&) = delete;
  QuietReaders& operator=(const QuietReaders&) = delete;
};

// The mask remembered for the kind's file dialog (texts or pictures), from IK.INI until the user types
// another in the selector.
const char* importMask(int folderKind);
// After OK in the file dialog: the mask the selector last used becomes the kind's remembered one.
void rememberImportMask(int folderKind);
