// The hand-back to the layout editor: after a save, the resume record that the layout editor left for
// the text-art editor gets the result word at offset 180 and the saved image's path at 182.
#pragma once

#include <cstdint>

inline constexpr long kResumeResultOffset = 180;
inline constexpr long kResumePathOffset = 182;
inline constexpr int kResumePathSize = 80;
inline constexpr std::uint16_t kResumeImageSaved = 0x8000;
inline constexpr long kResumeRecordSize = 262;

// True when `record` is a resume record as the layout editor writes it: 262 bytes, the signature
// "KARDO" with its zero, and its three 80-byte paths (title, working copy, image) each ended by a zero.
bool resumeRecordSound(const std::uint8_t* record, long length);

// Reads the record at `recordPath` whole, sets the word at 180 to `result`, copies `imagePath` with its
// terminating zero to 182, and writes the record back; every other byte stays. 0 when patched; 1 when
// nothing was written (no such file, a record that is not sound, a path of 80 characters or more, or a
// failed read).
int patchResumeRecord(const char* recordPath, const char* imagePath, std::uint16_t result);
