#include "document/model/doc_header.h"

#include <cstring>

#include "document/model/record_bytes.h"

void initDocHeaderBytes(std::uint8_t* h) {
  std::memset(h, 0, kDocHeaderSize);
  doc::putU16(h, kHdrSize, kDocHeaderSize);
  std::memcpy(h + kHdrSignature, kDocSignature, 5);
  doc::putU16(h, kHdrVersion, kDocFormatVersion);
  doc::putU16(h, kHdrKept10, 3);
  doc::putU16(h, kHdrPageCount, 1);
  doc::putU16(h, kHdrCurrentPage, 1);
  doc::putU16(h, kHdrFirstPageNumber, 1);
  doc::putU16(h, kHdrPageNumberStyle, 1);
  doc::putU16(h, kHdrKept70, 1);
  doc::putU16(h, kHdrTextDisplay, 1);
  doc::putU16(h, kHdrShowPictures, 1);
  doc::putU16(h, kHdrKeepScaledCopies, 1);
  doc::putU16(h, kHdrLayerWord, 0x4080);
  doc::putU16(h, kHdrPageWidth, 12240);
  doc::putU16(h, kHdrPageHeight, 15840);
  doc::putU16(h, kHdrGridSize, 720);
  doc::putU16(h, kHdrPageNumberSize, 12);
}

int pageNumberPointSize(const std::uint8_t* header) {
  const int size = doc::i16At(header, kHdrPageNumberSize);
  return size < 6 ? 12 : size;
}
