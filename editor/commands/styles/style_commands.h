// The Text menu's style commands: Choose Style applies a named style (or none) to the paragraph at the
// cursor or the paragraphs of the selection; Create Style defines or redefines one from the attributes
// at the cursor; Delete Style removes one from the table and from all text.
#pragma once

int runChooseStyleDialog();
int runCreateStyleDialog();
int runDeleteStyleDialog();
