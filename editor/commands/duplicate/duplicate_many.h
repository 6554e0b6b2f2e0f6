// Edit > Duplicate Many: a choice of four arrangements (a row, a column, rows and columns, steps), then
// the dialog of the arrangement, in the dialogs' own unit (unit 3 is millimetres here), then the copies.
// The arrangement chosen is kept for the run. The source stays selected with its box as it was.
#pragma once

int runDuplicateManyDialog();
// Makes `count` copies of the selected object, copy k moved k steps (view units, reals truncated at each
// addition) and resized by k size steps; stops at the first copy off the page (0) or at a failure (-1).
int repeatCopies(int count, double dx, double dy, double dw, double dh);
// 0 when n copies fit on the page, in the story table and in memory; else -1 after saying why.
int checkRepeatCapacity(int n);
// The stories of the document's story table.
int storiesInUse();
