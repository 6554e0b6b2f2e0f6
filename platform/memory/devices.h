// Closing the emulated memory devices (used when the machine's settings change).
#pragma once

namespace memory {

void closeConventionalMemory();
void closeExpandedMemory();
void closeExtendedMemory();

}  // namespace memory
