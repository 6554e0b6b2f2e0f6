// The lowest layer of the converter: binary CGM element headers and parameters, read from a seekable
// stream. All numbers in the file are big-endian.
//
// Every parameter read goes through one cursor that crosses partitions by itself and never reads past
// the end of the element: a read beyond it gives 0 and counts as short parameters, so a damaged length
// cannot pull the reader into the next element.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

namespace mfconv {

struct ElementHeader {
  int elementClass = 0;
  int id = 0;
  int remaining = 0;       // parameter bytes of the current partition not yet read (padding included)
  bool partition = false;  // more partitions follow the current one
  bool pad = false;        // a padding byte is owed at the end of the element
};

inline constexpr int kStringBufferSize = 515;

extern ElementHeader gElement;
extern std::array<char, kStringBufferSize> gString;  // the last string read, zero-terminated

void attachSource(std::FILE* source);
std::FILE* source();
bool sourceEnded();  // end of file or a read error

void readElementHeader();
// Skips the rest of the element; 0 when the source is then at its end or in error, else 1.
int skipElement();
// Reads up to n words across partitions; the count read, or 0 and the fatal flag on a short read.
int readWords(int n, std::int16_t* out);
std::int16_t readInt16();
std::int32_t readFixedReal();
int readByte();
int readCgmString();
std::uint16_t readRawWord();

void markPictureBody();
void returnToPictureBody();
void skipToNextPicture();
void prescanPicture();

}  // namespace mfconv
