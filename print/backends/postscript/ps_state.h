// State and helpers shared by the files of the PostScript back end (not for its callers).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/memory/memory_manager.h"

namespace ps {

struct PageState {
  int pass = 0;           // 0 collecting, 1 writing, 2 done
  bool cropPage = false;  // a page smaller than Letter, centred on it with crop marks
  int pageWidth = 0;      // twips, for the underlines added as crop lines
};
PageState& page();

// Sends a built command; 0 or the sink's code.
int send(const std::string& text);
int sendText(const char* text);

// Clears the text position, the underline collection, the font table and the device font; at every
// page start.
void resetPageText();
// Opens and closes a text object (the control calls of drawCharPS).
int openTextObject();
int closeTextObject();

// After the collecting pass: every font of the table in use completes its character set.
void completeFontTable();

// Marks an object done and its share 100 %.
void finishObject(Handle object);

}  // namespace ps
