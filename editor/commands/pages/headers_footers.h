// The Page menu's header and footer commands. A document has six header/footer texts (left, centre and
// right of the top and of the bottom of the page), a page-number style and the number of its first page,
// all in its header; Headers and Footers (dialog 1301) edits them, Insert Header or Footer (dialog 1302)
// places the entries that hold text on the current page as header/footer objects (type 17), which show
// their texts with the fields expanded (document/pagenumbers).
//
// What these commands keep true:
//  1. The header block is unlocked afterwards only when the command locked it (locks are not counted).
//  2. A first page number outside 0..999 is never shown: the dialog proposes 1.
//  3. A page never gets a 401st object: message 1363, the entries placed so far stay, the rest are not placed.
#pragma once

#include <cstdint>

#include "foundation/dialogs/dialog_engine.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tables/block_access.h"

int runHeadersFootersDialog();
int runInsertHeaderFooterDialog();

// The bytes of the document header that `header` holds for an edit (a lock the caller held stays); the
// program's fatal out-of-memory report when the header cannot be locked.
std::uint8_t* headerBytesForEdit(const tables::BlockAccess& header);

// An entry's text into a dialog field after its bracket, and back: the field's text without trailing
// blanks (at most 35 characters); a text put into an entry of size 0 gives the entry the default font.
void showHeaderField(DialogItem* field, const std::uint8_t* entry);
void readHeaderField(const DialogItem* field, std::uint8_t* entry);

// One header/footer object for entry `position` (0 left, 1 centre, 2 right) of the headers or footers:
// 0 placed or skipped (no text), 4 the page is full.
int insertHeaderObject(int isHeader, int position);
int insertHeaders();
int insertFooters();
