// Story records in the document file: for each story, block 1 its StoryHeader with its runs, block 2 its
// text (only when its length is not 0), one block per text frame of its chain (FrameHeader with its
// lines), then a 32-bit 0. Stories follow the last page record; the header's story positions find them.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

// readStory: a position or block that lies outside the file, or a record that fails its checks.
inline constexpr int kStoryRecordDamaged = 5;

// Writes every story of the story table (at most 64) after the last stored page of the working file and
// cuts the file there. The header in memory receives the new story positions only when all is written.
// A document with no stored page writes nothing. 0, 1, 3 or 4.
int writeStories();
// One story record at the file's position: its header and runs, its text, the frames of its chain from
// its first frame (a chain that loops is written up to the frame met again), the end.
int writeStory(int file, Handle story);
// A 32-bit length and the bytes, in pieces of 32768 when the block is longer than 32767 bytes.
int writeLengthBlock(const void* data, std::uint32_t length, int file);

// Reads the story records at the header's non-zero story positions into the story and frame tables.
// Stops at the first failure: 1, 3, 4 or 5.
int readStories(int file);
// One story record at `pos` (0: nothing). Checks: the record lies in the file; the header block holds its
// runs; runs in offset order within the text; the id is 1..4095 and not in use; at most 64 stories; each
// frame block holds its lines, carries the id its chain expects, and is not in use. A failure leaves
// nothing of the record allocated. 0, 1, 3, 4 or 5.
int readStory(int file, std::uint32_t pos);
// The 32-bit length at the file's position; false when it cannot be read.
bool readBlockLength(int file, std::uint32_t& length);
// Reads `length` bytes in pieces of 32768; 0 or 1.
int readHugeBlock(void* data, std::uint32_t length, int file);
