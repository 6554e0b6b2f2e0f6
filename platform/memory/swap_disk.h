// The disk under the swap file: free space of a folder's file system (or the machine's setting), and
// the swap file's seek, read and write, with the faults MachineMemory can inject. The swap file is
// unlinked as soon as it is made, so nothing of it outlives the process and it is never committed.
#pragma once

#include <cstdint>

namespace memory {

// Free bytes on the disk holding `folder` (MachineMemory::diskFree when set); 0 when it cannot be read.
std::uint64_t diskFreeBytes(const char* folder);

// Moves the file position to `position` and returns the new position (-1 on error).
std::int64_t swapSeek(int fd, std::uint32_t position);
// Read and write at the file position; the count transferred, -1 on error.
std::int64_t swapRead(int fd, void* buffer, std::uint32_t length);
std::int64_t swapWrite(int fd, const void* buffer, std::uint32_t length);

}  // namespace memory
