// The document and template file (.IKD, .IKT) and its records on disk:
//
//   header       0..1023          the DocHeader, the same bytes as in memory
//   style table  from 1024        the style table block; its size is the 32-bit value at header +206
//   pages        in any order     one page record per stored page, at the header's page positions
//   stories      after the pages  one story record per story, at the header's story positions
//
// A block is a 32-bit length L and L bytes. A page record is one block per page object, in list order,
// then a 32-bit 0. A story record is its StoryHeader with its runs, its text when it has one, one block
// per frame of its chain, then a 32-bit 0.
//
// What the readers keep true: every length and position is checked against the record it describes and
// against the file before anything is allocated or read, walks over chains of blocks or frames end at
// a bound, and a record that fails a check gives an error code and leaves nothing allocated. Handles
// stored inside records mean nothing in another run: the writers store 0 or 1 in their place, so that
// writing the same document twice gives the same bytes.
//
// Files are DOS handles (platform/dos). Status codes: 0 success, 1 open, seek, read or write failure
// (also a record that fails its checks), 3 no memory, 4 lock failure, and the codes listed per function.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

// checkDocFile results.
inline constexpr int kDocFileValid = 0;
inline constexpr int kDocFileCannotOpen = 1;
inline constexpr int kDocFileReadError = 2;
inline constexpr int kDocFileNotDocument = 3;
inline constexpr int kDocFileTooOld = 4;
inline constexpr int kDocFileNoMemory = 5;
inline constexpr int kDocFileOldHeader = 6;

// The offset of the style table and the size of an old header.
inline constexpr std::uint32_t kStyleTableOffset = 1024;
inline constexpr std::uint32_t kOldHeaderSize = 640;

// A page record holds at most one block per object and its end.
inline constexpr std::uint32_t kMaxObjectBlock = 65535;

// Reads the first 1024 bytes of `path` and judges them (the codes above).
int checkDocFile(const char* path);

// The header block at offset 0: read (and checked: size 1024, "KARDO", version, page count 1..32, current
// page within it), with the current page, page count and first page number copied into the document
// state; or written, with the style table's size stored at +206 first.
int readDocHeader(int file, Handle header);
int writeDocHeader(int file, Handle header);

// Replaces the document's style table by a block of the size at header +206, or by the default table
// when that size is 0. 0, 3 or 4.
int allocStyleTable();
// The whole style table block at offset 1024; nothing is done for a 0 handle.
int readStyleTable(int file, Handle table);
int writeStyleTable(int file, Handle table);

// One page object as a block at the file's position, its box in twips (converted from view units on the
// way out; the record in memory is not changed). 1 also when the record with its data would not fit a
// block.
int writeObjectRecord(int file, Handle object);
// Every object of the current page's list, then the 32-bit 0.
int writePageObjects(int file);
// The bytes of the page record at `position`, up to and including its zero length; -1 when the record
// runs past the end of the file, has a block too long for an object or more blocks than a page holds.
std::int32_t pageRecordLength(int file, std::uint32_t position);
// Copies the page record at srcPos of src to dstPos of dst through a 1024-byte buffer.
int copyPageRecord(int src, std::uint32_t srcPos, int dst, std::uint32_t dstPos);

// One read or write of exactly n bytes: 0, or 1 when the file gives fewer.
int readFileBlock(void* data, std::uint32_t n, int file);
int writeFileBlock(const void* data, std::uint32_t n, int file);
// Free bytes on the drive named by the path's first letter; 0 when it cannot be had.
std::uint32_t diskFreeBytes(const char* path);
// The length of an open file; false when it cannot be had. The position is kept.
bool fileLength(int file, std::uint32_t& length);
// Positions the file; false on failure.
bool seekTo(int file, std::uint32_t position);
