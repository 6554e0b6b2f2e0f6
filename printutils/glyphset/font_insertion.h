// The chosen soft font's way into the driver: its widths read, the record inserted, and the box that
// tells the user (or says why the font was not added).
#pragma once

#include <string>

enum class InsertOutcome {
  Continue,  // back to the soft-font choice
  Leave,     // Esc at the done box: leave the adding loop
};

// The font choosePclFont remembered.
struct ChosenFont {
  std::string fileName;
  std::string name;  // as the user named it
  int item = 0;      // 0-based index in the soft-font list
};
ChosenFont& chosenFont();

// Reads the chosen font's widths and inserts it (insertPclFont); a font that cannot be read or inserted
// loses its check mark.
InsertOutcome addChosenFont();
