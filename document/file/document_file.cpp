#include "document/file/document_file.h"

#include <cstring>
#include <vector>

#include "document/file/dos_file.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "foundation/resources/resource_file.h"
#include "foundation/tables/block_access.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace {

bool validHeader(const std::uint8_t* h) {
  if (doc::u16At(h, kHdrSize) != kDocHeaderSize) return false;
  if (std::memcmp(h + kHdrSignature, kDocSignature, 6) != 0) return false;
  if (doc::u16At(h, kHdrVersion) < kDocFormatVersion) return false;
  const int pages = doc::i16At(h, kHdrPageCount);
  const int current = doc::i16At(h, kHdrCurrentPage);
  return pages >= 1 && pages <= kMaxPages && current >= 1 && current <= pages;
}

}  // namespace

int readFileBlock(void* data, std::uint32_t n, int file) {
  std::size_t count = 0;
  if (dos::readFile(file, {static_cast<std::uint8_t*>(data), n}, count) != dos::kNoError) return 1;
  return count == n ? 0 : 1;
}

int writeFileBlock(const void* data, std::uint32_t n, int file) {
  if (n == 0) return 0;  // a write of 0 bytes would cut the file
  std::size_t count = 0;
  if (dos::writeFile(file, {static_cast<const std::uint8_t*>(data), n}, count) != dos::kNoError) return 1;
  return count == n ? 0 : 1;
}

bool seekTo(int file, std::uint32_t position) {
  if (position > 0x7FFFFFFF) return false;
  std::uint32_t at = 0;
  return dos::seekFile(file, static_cast<std::int32_t>(position), dos::SeekOrigin::Start, at) == dos::kNoError &&
         at == position;
}

bool fileLength(int file, std::uint32_t& length) {
  std::uint32_t here = 0;
  if (dos::seekFile(file, 0, dos::SeekOrigin::Current, here) != dos::kNoError) return false;
  if (dos::seekFile(file, 0, dos::SeekOrigin::End, length) != dos::kNoError) return false;
  return seekTo(file, here);
}

std::uint32_t diskFreeBytes(const char* path) {
  if (!path || !path[0]) return 0;
  const char letter = path[0];
  int drive = -1;
  if (letter >= 'A' && letter <= 'Z') drive = letter - 'A';
  if (letter >= 'a' && letter <= 'z') drive = letter - 'a';
  if (drive < 0 || path[1] != ':') drive = dos::currentDrive();
  dos::DiskSpace space;
  if (dos::getFreeSpace(drive, space) != dos::kNoError) return 0;
  return space.freeBytes();
}

int checkDocFile(const char* path) {
  docfile::DosFile file;
  if (!docfile::openDos(file, path, dos::OpenMode::Read)) return kDocFileCannotOpen;
  std::vector<std::uint8_t> head;
  try {
    head.assign(kDocHeaderSize, 0);
  } catch (const std::bad_alloc&) {
    return kDocFileNoMemory;
  }
  std::size_t count = 0;
  if (dos::readFile(file.handle, head, count) != dos::kNoError || count < kOldHeaderSize) return kDocFileReadError;
  if (std::memcmp(head.data() + kHdrSignature, kDocSignature, 6) != 0) return kDocFileNotDocument;
  if (doc::u16At(head.data(), kHdrSize) < kDocHeaderSize) return kDocFileOldHeader;
  if (count < kDocHeaderSize) return kDocFileReadError;
  if (doc::u16At(head.data(), kHdrVersion) < kDocFormatVersion) return kDocFileTooOld;
  return kDocFileValid;
}

int readDocHeader(int file, Handle header) {
  tables::BlockAccess block(header);
  if (!block || block.bytes().size() < kDocHeaderSize) return 4;
  // Read into a copy first: a header that fails its checks leaves the one in memory as it was.
  std::uint8_t bytes[kDocHeaderSize];
  if (!seekTo(file, 0) || readFileBlock(bytes, kDocHeaderSize, file) != 0) return 1;
  if (!validHeader(bytes)) return 1;
  std::memcpy(block.bytes().data(), bytes, kDocHeaderSize);
  DocumentState& state = documentState();
  state.currentPage = doc::i16At(bytes, kHdrCurrentPage);
  state.pageCount = doc::i16At(bytes, kHdrPageCount);
  state.firstPageNumber = doc::i16At(bytes, kHdrFirstPageNumber);
  return 0;
}

int writeDocHeader(int file, Handle header) {
  tables::BlockAccess block(header);
  if (!block || block.bytes().size() < kDocHeaderSize) return 4;
  const Handle table = documentState().styleTable;
  doc::putU32(block.bytes().data(), kHdrStyleTableSize, table ? globalSize(table) : 0);
  if (!seekTo(file, 0)) return 1;
  return writeFileBlock(block.bytes().data(), kDocHeaderSize, file);
}

int allocStyleTable() {
  DocumentState& state = documentState();
  std::uint32_t size = 0;
  {
    tables::BlockAccess block(state.header);
    if (!block || block.bytes().size() < kDocHeaderSize) return 4;
    size = doc::u32At(block.bytes().data(), kHdrStyleTableSize);
  }
  releaseHandle(state.styleTable);
  state.styleTable = size == 0 ? newDefaultStyleTable() : globalAlloc(0, size);
  return state.styleTable ? 0 : 3;
}

int readStyleTable(int file, Handle table) {
  if (!table) return 0;
  tables::BlockAccess block(table);
  if (!block) return 4;
  if (!seekTo(file, kStyleTableOffset)) return 1;
  return readFileBlock(block.bytes().data(), static_cast<std::uint32_t>(block.bytes().size()), file);
}

int writeStyleTable(int file, Handle table) {
  if (!table) return 0;
  tables::BlockAccess block(table);
  if (!block) return 4;
  if (!seekTo(file, kStyleTableOffset)) return 1;
  return writeFileBlock(block.bytes().data(), static_cast<std::uint32_t>(block.bytes().size()), file);
}

int writeObjectRecord(int file, Handle object) {
  tables::BlockAccess record(object);
  if (!record) return 4;
  const auto bytes = record.bytes();
  if (bytes.empty()) return 1;
  const std::uint8_t type = bytes[kObjType];
  const bool attached = hasAttachedData(type);
  const std::size_t fixed = attached ? objectRecordSize(type) : bytes.size();
  if (bytes.size() < fixed || fixed < kObjBox + 8) return 1;
  std::vector<std::uint8_t> copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(fixed));
  objectToTwips(copy.data());

  const Handle data = attached ? doc::u16At(copy.data(), kObjData) : 0;
  std::uint32_t dataLength = data ? globalSize(data) : 0;
  if (fixed + dataLength > kMaxObjectBlock) return 1;
  if (attached) {
    doc::putU32(copy.data(), kObjDataLength, dataLength);
    doc::putU16(copy.data(), kObjData, data ? 1 : 0);
    doc::putU32(copy.data(), kObjKept40, 0);
    doc::putU16(copy.data(), kObjScreenCopy, 0);
  }
  std::uint8_t length[4];
  doc::putU32(length, 0, static_cast<std::uint32_t>(fixed + dataLength));
  if (writeFileBlock(length, 4, file) != 0 || writeFileBlock(copy.data(), static_cast<std::uint32_t>(fixed), file) != 0)
    return 1;
  if (!data) return 0;
  tables::BlockAccess dataBlock(data);
  if (!dataBlock) return 4;
  return writeFileBlock(dataBlock.bytes().data(), dataLength, file);
}

int writePageObjects(int file) {
  const int count = countofKARDOObject();
  for (int i = 0; i < count; ++i) {
    if (const int rc = writeObjectRecord(file, getPageObject(i)); rc != 0) return rc;
  }
  const std::uint8_t end[4] = {};
  return writeFileBlock(end, 4, file);
}

std::int32_t pageRecordLength(int file, std::uint32_t position) {
  std::uint32_t length = 0;
  if (!fileLength(file, length) || position > length) return -1;
  std::uint32_t at = position;
  for (int block = 0; block <= kMaxPageObjects; ++block) {
    std::uint8_t word[4];
    if (length < 4 || at > length - 4 || !seekTo(file, at) || readFileBlock(word, 4, file) != 0) return -1;
    const std::uint32_t l = doc::u32At(word, 0);
    at += 4;
    if (l == 0) return static_cast<std::int32_t>(at - position);
    if (l > kMaxObjectBlock || l > length - at) return -1;
    at += l;
  }
  return -1;
}

int copyPageRecord(int src, std::uint32_t srcPos, int dst, std::uint32_t dstPos) {
  const std::int32_t total = pageRecordLength(src, srcPos);
  if (total < 0) return 1;
  if (!seekTo(src, srcPos) || !seekTo(dst, dstPos)) return 1;
  std::uint8_t buffer[1024];
  for (std::uint32_t left = static_cast<std::uint32_t>(total); left > 0;) {
    const std::uint32_t n = left < sizeof buffer ? left : sizeof buffer;
    if (readFileBlock(buffer, n, src) != 0 || writeFileBlock(buffer, n, dst) != 0) return 1;
    left -= n;
  }
  return 0;
}
