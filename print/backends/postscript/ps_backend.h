// The PostScript back end: the PrintBackend of printer type 0. Every page becomes calls of the
// procedures of the job prolog (POSTSCRP.INI and resource 201 of IKM.RES); all bytes go through the
// byte sink.
//
// The print file it writes:
//   byte 4, the prolog (its last byte is a second byte 4), "PSp"
//   per page: "W H SW SH L initKardo" [crop marks and labels], the page's arcs, then its other objects
//             and the underlines of its text, "/#copies N def showpage"
//   "PSe"
// Each page takes two passes over its objects: pass 0 measures text, records its fonts and collects
// its underlines as added line objects, and writes only arcs; pass 1 writes everything else.
//
// Coordinates are twips from the page's top-left corner; shapes and pictures give y downward, text
// gives y negated (the prolog's text system has y upward).
#pragma once

#include <cstdint>

#include "document/fonts/font_layer.h"
#include "foundation/memory/memory_manager.h"

struct PrintBackend;

// The operations, in the order of the PrintBackend record.
int drawPageTextPS(Handle object);
int drawLinePS(Handle object);
int drawRectPS(Handle object);
int drawRRectPS(Handle object);
int drawEllipsePS(Handle object);
int drawArcPS(Handle object);
int drawBitmapPS(Handle object);
int drawBMFPS(Handle object);
int initPS();
int endPS();
int pagebeginPS();
int pageendPS();
int bandendPS();
int bandstartPS();

const PrintBackend& postScriptBackend();
// Registers the back end with the dispatch table for printer type 0.
void registerPostScriptBackend();

// The text callbacks of the page texts and the frame text lines.
int selectFontPS(int font, int size, std::uint16_t style, FontMetrics* metrics);
int drawCharPS(int x, int y, int c);
int charWidthPS(int c);

// The page's font table: 32 entries of a scalable font (id 256 and above) and the characters it uses.
inline constexpr int kFontTableEntries = 32;
struct FontUploadEntry {
  std::uint8_t inUse = 0;
  std::uint16_t font = 0, size = 0, style = 0;
  std::uint8_t characters[32] = {};  // bit 7 - c mod 8 of byte c / 8
};
int findFontEntryPS(int font, int size, std::uint16_t style);  // the entry's index, or 32
void assignFontEntryPS(int font, int size, std::uint16_t style);
void markCharUsedPS(int c);
const FontUploadEntry* fontTablePS();
int currentFontEntryPS();

// The back end's page state, for the tests: 0 collecting, 1 writing, 2 after the page's objects.
int psPass();
bool psCropPage();
