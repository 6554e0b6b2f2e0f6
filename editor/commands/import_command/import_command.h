// The File menu's Import Text and Import Picture: the file chosen, classified by detectFileType, read by
// the picture reader or text filter of its type (editor/commands/import), and placed: a picture fitted
// to the page and centred on the view, or put in the place of the picture it replaces; a text in a new
// frame dragged on the page or in the selected frame.
//
// What the commands keep true:
//  1. While a reader or filter runs the memory manager's fatal handler does nothing, so a failing
//     allocation comes back as a status; mmFatal is put back afterwards.
//  2. An object to replace is replaced only when it exists on the page and is a picture; otherwise the
//     picture is added as a new object.
#pragma once

// Import Picture: a null path asks for the file. objectIndex 0 adds a new object; n > 0 replaces object
// n (1-based) of the current page. 0.
int loadOV(const char* path, int objectIndex);
int importPictureCommand();
// Import Text: 0.
int runImportTextDialog();
