// The file selector: the one dialog that chooses every file name the programs read or write.
//
// Open mode lists the files that match a mask, the subdirectories and the drives, and returns the full
// DOS path of an existing file. Save mode lists only directories and drives and builds the name from
// what the user types; for documents (kind 0) a Document/Template choice sets the extension .IKD or .IKT.
// The selector runs its own focus cycle over the name field, two list boxes and the two buttons.
//
// What the selector keeps true:
//  1. The folder it shows is at most 64 characters, so a result (folder, "\", 12 characters) always fits
//     the 80-byte path fields of the callers; a folder that would be longer is refused with a beep.
//  2. After Cancel, after every save-mode ending and after a drive that did not answer, the caller's drive
//     and folder are current again; after OK in open mode the chosen file's folder stays current.
//  3. A drive that does not answer during a scan or a change of drive closes the selector with
//     "Disk Drive not ready!" and the result 27.
#pragma once

#include <string>
#include <string_view>

#include "foundation/resources/resource_use.h"

inline constexpr int kSelectorPathSize = 80;  // the result buffer: at least this many bytes

inline constexpr int kSaveDocument = 0;  // a document or template: .IKD or .IKT
inline constexpr int kSaveAnyFile = 1;   // the name as typed

// 13 with the chosen file's full path in `nameOut` (kSelectorPathSize bytes), or 27.
int selectFileToOpen(const char* folder, const char* mask, const char* title, char* nameOut);
int selectFileToSave(const char* folder, const char* initialName, const char* title, char* nameOut, int kind);
// The pattern the last directory scan used (at most 63 characters and a NUL into `out`, 64 bytes).
void getSelectorFileSpec(char* out);

// The name built from a field's text: up to 12 characters, stopping at a space, upper-cased. Kind 0 cuts
// the base to 8 characters and gives it the extension IKD (Document) or IKT (Template).
std::string makeFileName(std::string_view field, bool document, int kind);
// False when the name typed in the field (up to a blank) is no DOS name as it stands, so that making a
// file name of it would cut it into another file's name: for kind 0 its base before the last dot, for
// other kinds the whole name. An empty name, or one that starts with a dot, is left to the caller.
bool typedNameFits(std::string_view field, int kind);
// The refusal of such a name, filled with the name typed.
inline constexpr ResourceUse kNameDoesNotFit = stringResource(3301, "s");
inline constexpr ResourceUse kFileSelectorResources[] = {kNameDoesNotFit};
// Overwrites the three characters after the last "." with `extension`; with "PCX" the path ends there.
// A path without "." is left as it is. The path never loses its end: a short tail is extended.
void setPathExtension(std::string& path, std::string_view extension);
// The folder as the "Files in:" line shows it: padded to 26 characters, or, when it is 26 characters or
// longer, its first 3 characters, "..\" and its last component.
std::string folderLine(std::string_view folder);
