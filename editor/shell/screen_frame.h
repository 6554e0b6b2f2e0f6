// The editor's screen frame: the work area with the page view, the two scroll bars, the corner box and
// the separator lines, the five screen colours, the document title in the menu bar, and the program
// services of the page view installed for the shared code.
#pragma once

#include "foundation/services/program_services.h"

// Fills the screen-frame slots of `services` (colours, work area, page view).
void installScreenServices(ProgramServices& services);
// The screen's text rows (25, or 30 with 8 x 16 cells on 480 lines).
int textRows();
// Start-up step 18: the work area, the page-view rectangle, menus, toolbox, scroll bars and corner box.
void drawScreenFrame();
// Start-up step 22: the workspace drawn, the Options check marks, the scroll thumbs at the top left.
void finishScreenFrame();
// After a change of the screen colours in IK.INI's block: the colours read again, the frames of both
// scroll bars, the menu bar with the document's title and the workspace drawn in them.
void redrawInScreenColours();
// The menu bar's document name: a path shorter than 11 characters whole, else its file name.
void showDocumentTitle(const char* path);
// Dialog rows move down by 3 on a screen of more than 25 text rows.
int adjustDialogRow(int row);
// The column that puts a dialog `width` columns wide 3 columns from the screen's right edge.
int rightAlignDialog(int width);
