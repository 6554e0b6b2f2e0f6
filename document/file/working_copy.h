// The working copy: the user's file is never edited in place. Opening makes a working file, every page
// and story write goes to it, and committing puts it in the place of the user's file with one rename and
// makes a fresh working copy.
//
// What the commit keeps true, at every step and whatever fails:
//  1. The title file is the old document whole until the one rename that replaces it by the new one
//     whole; there is no moment at which neither is there.
//  2. The working file in use stays usable: a failed rebuild or move deletes only the file it was making.
//  3. The header in memory names only records that are in the working file: new page and story
//     positions are installed after their records are written.
// Working kind 1 (opened in place, as the print manager does) never writes.
#pragma once

#include <string>

#include "document/model/document.h"

// Commit errors, kept for getCommitError until the next commit: the step that failed.
inline constexpr int kCommitMoveFailed = 4096;     // moving the working file to the title file's drive
inline constexpr int kCommitPageFailed = 4097;     // writing the current page
inline constexpr int kCommitStoriesFailed = 4098;  // writing the stories or the header
inline constexpr int kCommitAccessDenied = 4099;   // the title file cannot be replaced (access denied)
inline constexpr int kCommitRenameFailed = 4100;   // renaming the working file to the title path
inline constexpr int kCommitCopyFailed = 4101;     // making the new working copy

// A new, empty working file with a unique ".$$$" name, made exclusively. where = 1: in the temporary
// folder (TMP; else the current folder, or the program folder when the current drive is A: or B:), ""
// when its drive has less than 65536 bytes free; where = 0: in the folder of docPath. "" on failure.
std::string makeWorkFileName(const char* docPath, int where);

// Opens `path` as kind 1 (in place), 2 (a new empty working file; path unused) or 3 (a working copy of
// the file). 0, or: a DOS error code (kind 1, the file is not there), 1 (cannot create), 1, 3, 4, 5, 6,
// 7 (copyDocumentFile), 3 or 4 (no memory while reading), kOpenDamaged (the file's header, style table
// or a story record cannot be read). A failed open leaves an empty untitled document with no working
// file.
inline constexpr int kOpenDamaged = 8;
int openKARDODocument(const char* path, WorkingKind kind);

// Copies a document file; with `convertOldHeader` an old 640-byte header becomes a current one on the
// way. 0, 1 read or write failure, 3 no memory, 4 lock failure, 5 cannot open src, 6 cannot create dst,
// 7 not enough space on dst's drive. A partial dst is left for the caller to delete.
int copyDocumentFile(const char* src, const char* dst, bool convertOldHeader = false);
// Copies the title file to a new working file, in the temporary folder, else beside the document.
int makeWorkingCopy();
// Brings the working file onto the title file's drive (a copy under a new name beside the title file).
int moveWorkingFile();
// Writes the current page's objects into the working file: appended when the page was never stored,
// else the file is rebuilt with the page first. 0, 1, 3 or 4.
int writeCurrentPage();
// Saves the document over its title file (kinds 2 and 3; kind 1 does nothing). 0 on success; else the
// failing step's code (4096 .. 4098), 1 (4099, 4100) or 6 (4101), with the step in getCommitError. A new
// document (kind 2) is a working copy of its file (kind 3) once committed.
int commitDocument();
int getCommitError();
// Writes the header into the working file; 0, or 1 when it cannot be written.
int flushDocHeader();
int rewriteDocHeader();
