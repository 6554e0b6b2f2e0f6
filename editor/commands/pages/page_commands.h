// The Page menu's page commands: Show Page (a reduced overview of one page, or two facing pages side by
// side, with a one-row button strip to step through the document), Delete Page and Go to Page. Page
// numbers typed and shown are the document's displayed numbers: the 1-based page index plus the first
// page number minus 1.
//
// What these commands keep true:
//  1. Show Page only looks: leaving it puts back the view scale, the driver's resolution and dot size,
//     the fonts, the grid flags, the layer word, the bands and the starting page, and a document that
//     was not modified before is not modified after.
//  2. The overview never draws a page larger than the normal view shows it.
//  3. Delete Page leaves every story's chain whole: the deleted page's frames are taken out of their
//     chains first (a story left without frames is deleted), frames of later pages are renumbered, and
//     the page positions close the gap.
#pragma once

#include "foundation/dialogs/dialog_engine.h"

// Returns 4 when the current page cannot be written, else 0.
int showWholePage(int page);
int showPageCommand();
int runDeletePageDialog();
int runGoToPageDialog();

// The number typed into a number field (digits after the bracket, blanks around them); -1 when the
// field holds no number or anything but digits.
int readPageNumberField(const DialogItem* field);
// The displayed number of page index `page` (1-based).
int displayedPageNumber(int page);
