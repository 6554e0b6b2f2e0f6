// The text import filters: each turns a text or word-processor file into the text and style runs of one
// story (document/stories), keeping characters, paragraph ends, tabs and the character styles bold,
// italic, underline, subscript, superscript and small capitals.
//
// Every filter takes the DOS path of the file and the handle of the destination story (new or emptied,
// with one default run at offset 0) and returns 0, or 1 with operationStatus set: 2 memory ran out, 4
// the file could not be read or is not of the expected form (the Word for DOS filter: 1 and 3).
//
// What every filter keeps true:
//  1. The story is changed only on success: its text block is replaced whole and its runs added after
//     the text block exists, so a failing filter leaves the story as it was.
//  2. The text ends with a counted carriage return, and the block always has room for every byte
//     stored, whatever the file holds.
//  3. Counts, lengths, page numbers and offsets from the file are checked against the file and against
//     the page or table they index; the file is closed on every path.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/memory/memory_manager.h"

inline constexpr std::uint16_t kStyleFlagUnderline = 0x08;
inline constexpr std::uint16_t kStyleFlagSubscript = 0x10;
inline constexpr std::uint16_t kStyleFlagSuperscript = 0x20;
inline constexpr std::uint16_t kStyleFlagItalic = 0x40;
inline constexpr std::uint16_t kStyleFlagBold = 0x80;
inline constexpr std::uint16_t kStyleFlagSmallCaps = 0x100;

inline constexpr std::uint16_t kWordDosBadLength = 1;
inline constexpr std::uint16_t kWordDosReadError = 3;
inline constexpr const char* kWordDosErrorText = "Unable to import WORD document.";

int importPlainText(std::string_view path, Handle story);      // type 0
int importSignedText(std::string_view path, Handle story);     // type 129
int importWordPerfect5(std::string_view path, Handle story);   // type 130
int importWordDos(std::string_view path, Handle story);        // type 131
int importWordPerfect42(std::string_view path, Handle story);  // type 134
int importWordStar(std::string_view path, Handle story);       // type 135
int importWordStar2000(std::string_view path, Handle story);   // type 136
int importEbcdicText(std::string_view path, Handle story);     // type 137
int importMarkedText(std::string_view path, Handle story);     // type 138

// The filter of an import type; null for a type that has none.
using TextFilter = int (*)(std::string_view path, Handle story);
TextFilter textFilterFor(int importType);

// The message box the Word for DOS filter shows (the error box unless set; null puts it back).
void setTextFilterMessageBox(int (*box)(const char* text));
