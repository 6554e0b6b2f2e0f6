#include "document/model/page_objects.h"

#include <string>

#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "foundation/services/program_services.h"
#include "document/model/record_bytes.h"
#include "foundation/tables/block_access.h"
#include "platform/dos/files.h"

namespace {

constexpr std::uint32_t kMaxRecordLength = 65535;  // records and attached data are written with 16-bit counts

int listLimit() { return programServices().pageObjectLimit; }

// The page list's bytes for one operation.
struct ListAccess {
  tables::BlockAccess block{getPageObjectList()};
  explicit operator bool() const { return block && block.bytes().size() >= 2 * kMaxPageObjects; }
  Handle at(int i) const { return doc::u16At(block.bytes().data(), 2 * static_cast<std::size_t>(i)); }
  void put(int i, Handle h) { doc::putU16(block.bytes().data(), 2 * static_cast<std::size_t>(i), h); }
};

bool readExact(int file, void* buffer, std::size_t length) {
  std::size_t count = 0;
  if (dos::readFile(file, {static_cast<std::uint8_t*>(buffer), length}, count) != dos::kNoError) return false;
  return count == length;
}

void convertBox(std::uint8_t* record, int (*x)(int), int (*y)(int)) {
  for (int i = 0; i < 4; ++i) {
    const std::size_t at = kObjBox + 2 * static_cast<std::size_t>(i);
    const int v = doc::i16At(record, at);
    doc::putU16(record, at, static_cast<std::uint16_t>(i % 2 == 0 ? x(v) : y(v)));
  }
}

}  // namespace

void freeObjectRecord(Handle object) {
  if (object == 0) return;
  if (const auto* record = static_cast<const std::uint8_t*>(globalLock(object))) {
    const std::uint8_t type = record[kObjType];
    Handle data = 0;
    Handle copy = 0;
    if (hasAttachedData(type) && globalSize(object) >= objectRecordSize(type)) {
      data = doc::u16At(record, kObjData);
      copy = doc::u16At(record, kObjScreenCopy);
    }
    globalUnlock(object);
    if (data) globalFree(data);
    if (copy) globalFree(copy);
  }
  globalFree(object);
}

std::size_t objectRecordSize(std::uint8_t type) {
  switch (static_cast<ObjectType>(type)) {
    case ObjectType::Line: return 36;
    case ObjectType::Rectangle: return 48;
    case ObjectType::PictureFile: return 144;
    case ObjectType::HeaderFooter: return 38;
    default: return kObjHeadSize;
  }
}

bool hasAttachedData(std::uint8_t type) {
  return type == static_cast<std::uint8_t>(ObjectType::Bitmap) ||
         type == static_cast<std::uint8_t>(ObjectType::PictureFile);
}

int readKARDOPage(int n, int mode) {
  if (n < 0 || n >= kMaxPages) return 1;
  freePageObjects();
  DocumentState& doc = documentState();
  std::uint32_t position = 0;
  {
    tables::BlockAccess header(doc.header);
    if (!header || header.bytes().size() < kDocHeaderSize) return 4;
    position = doc::u32At(header.bytes().data(), kHdrPagePositions + 4 * static_cast<std::size_t>(n));
  }
  if (position == 0) return 0;

  int file = -1;
  if (dos::openFile(doc.workingPath, dos::OpenMode::Read, file) != dos::kNoError) return 1;
  std::uint32_t at = 0;
  int rc = dos::seekFile(file, static_cast<std::int32_t>(position), dos::SeekOrigin::Start, at) == dos::kNoError &&
                   at == position
               ? 0
               : 1;
  while (rc == 0) rc = readObjectRecord(file, mode);
  dos::closeFile(file);
  if (rc != 2) {
    // What was read of a damaged page must never be written back over it.
    freePageObjects();
    doc.pageModified = 0;
    return rc;
  }
  doc.pageModified = 0;
  doc.currentPage = static_cast<std::int16_t>(n + 1);
  tables::BlockAccess header(doc.header);
  if (!header) return 4;
  doc::putU16(header.bytes().data(), kHdrCurrentPage, static_cast<std::uint16_t>(n + 1));
  return 0;
}

int readObjectRecord(int file, int mode) {
  std::uint8_t lengthBytes[4];
  if (!readExact(file, lengthBytes, 4)) return 1;
  const std::uint32_t length = doc::u32At(lengthBytes, 0);
  if (length == 0) return 2;
  if (length > kMaxRecordLength) return 1;
  std::uint8_t type = 0;
  std::uint32_t at = 0;
  if (!readExact(file, &type, 1) || dos::seekFile(file, -1, dos::SeekOrigin::Current, at) != dos::kNoError) return 1;
  if (length < objectRecordSize(type)) return 1;
  const std::uint32_t fixed = hasAttachedData(type) ? static_cast<std::uint32_t>(objectRecordSize(type)) : length;

  const Handle object = globalAlloc(0, fixed);
  if (!object) return 3;
  auto* record = static_cast<std::uint8_t*>(globalLock(object));
  if (!record) {
    globalFree(object);
    return 4;
  }
  if (!readExact(file, record, fixed)) {
    globalUnlock(object);
    globalFree(object);
    return 1;
  }
  if (mode == 1) objectToView(record);
  int rc = 0;
  if (hasAttachedData(type)) {
    // Handles in a stored record mean nothing in this run: only +38 says whether data follow.
    const bool withData = doc::u16At(record, kObjData) != 0 && length > fixed;
    const std::uint32_t dataLength = length - fixed;
    doc::putU16(record, kObjScreenCopy, 0);
    doc::putU32(record, kObjKept40, 0);
    doc::putU16(record, kObjData, 0);
    doc::putU32(record, kObjDataLength, withData ? dataLength : 0);
    globalUnlock(object);
    if (withData) {
      const Handle data = globalAlloc(0, dataLength);
      void* bytes = data ? globalLock(data) : nullptr;
      if (!data) rc = 3;
      else if (!bytes) rc = 4;
      else if (!readExact(file, bytes, dataLength)) rc = 1;
      if (data) globalUnlock(data);
      if (rc != 0) {
        if (data) globalFree(data);
        globalFree(object);
        return rc;
      }
      record = static_cast<std::uint8_t*>(globalLock(object));
      if (!record) {
        globalFree(data);
        globalFree(object);
        return 4;
      }
      doc::putU16(record, kObjData, data);
      globalUnlock(object);
    } else if (dataLength > 0 && dos::seekFile(file, static_cast<std::int32_t>(dataLength), dos::SeekOrigin::Current, at) != dos::kNoError) {
      globalFree(object);
      return 1;
    }
  } else {
    globalUnlock(object);
  }
  if (addPageObject(object) != 0) {
    // More objects than a page holds: the page is damaged.
    freeObjectRecord(object);
    return 1;
  }
  return 0;
}

void freePageObjects() {
  globalDeferCompaction(1);
  // freePageObject leaves the list entries in place, so the indexes stay valid while the list is walked.
  const int count = countofKARDOObject();
  for (int i = 0; i < count; ++i) freePageObject(i);
  if (getPageObjectList()) globalFill(getPageObjectList(), 0);
  globalDeferCompaction(0);
}

void freePageObject(int n) {
  if (n < 0 || n >= kMaxPageObjects) return;
  Handle object = 0;
  {
    ListAccess list;
    if (!list) return;
    object = list.at(n);
  }
  if (!object) return;
  if (const auto free = programServices().freeObject) return free(object);
  freeObjectRecord(object);
}

void removePageObjectEntry(int n) {
  if (n < 0 || n >= kMaxPageObjects) return;
  {
    ListAccess list;
    if (!list) return;
    for (int i = n; i < kMaxPageObjects - 1; ++i) list.put(i, list.at(i + 1));
    list.put(kMaxPageObjects - 1, 0);
  }
  markModified();
}

int countofKARDOObject() {
  ListAccess list;
  if (!list) return 0;
  int n = 0;
  while (n < kMaxPageObjects && list.at(n) != 0) ++n;
  return n;
}

Handle getPageObject(int n) {
  if (n < 0 || n >= kMaxPageObjects) return 0;
  ListAccess list;
  return list ? list.at(n) : 0;
}

int findPageObject(Handle object) {
  if (!object) return -1;
  ListAccess list;
  if (!list) return -1;
  for (int i = 0; i < kMaxPageObjects && list.at(i) != 0; ++i) {
    if (list.at(i) == object) return i;
  }
  return -1;
}

void replacePageObject(int n, Handle object) {
  if (n < 0 || n >= kMaxPageObjects) return;
  freePageObject(n);
  markModified();
  ListAccess list;
  if (list) list.put(n, object);
}

std::uint16_t textFrameIdOf(Handle object) {
  const tables::BlockAccess bytes(object);
  if (!bytes) return 0;
  const std::uint8_t* r = bytes.bytes().data();
  return r[kObjType] == static_cast<std::uint8_t>(ObjectType::Rectangle) ? doc::u16At(r, kObjFrameId) : 0;
}

int addPageObject(Handle object) {
  markModified();
  ListAccess list;
  if (!list) return -1;
  const int limit = listLimit();
  for (int i = 0; i < limit; ++i) {
    if (list.at(i) == 0) {
      list.put(i, object);
      return 0;
    }
  }
  return -1;
}

std::uint32_t objectSize(Handle object) {
  if (const auto size = programServices().objectSize) return size(object);
  std::uint32_t total = globalSize(object);
  tables::BlockAccess record(object);
  if (!record) return total;
  const auto bytes = record.bytes();
  if (hasAttachedData(bytes[kObjType]) && bytes.size() >= objectRecordSize(bytes[kObjType])) {
    for (std::size_t at : {kObjData, kObjScreenCopy}) {
      if (const Handle h = doc::u16At(bytes.data(), at)) total += globalSize(h);
    }
  }
  return total;
}

Handle duplicateObject(Handle object) {
  const std::uint32_t free = globalAvailKB(kMemCon | kMemExp | kMemExt | kMemVir) * 1024;
  if (objectSize(object) >= free) return 0;
  const Handle copy = globalDuplicate(object);
  if (!copy) return 0;
  auto* record = static_cast<std::uint8_t*>(globalLock(copy));
  if (!record) {
    globalFree(copy);
    return 0;
  }
  const std::uint8_t type = record[kObjType];
  if (type == static_cast<std::uint8_t>(ObjectType::Rectangle) && globalSize(copy) >= 48) {
    doc::putU16(record, kObjFrameId, 0);
  }
  Handle data = 0;
  if (hasAttachedData(type) && globalSize(copy) >= objectRecordSize(type)) {
    doc::putU16(record, kObjScreenCopy, 0);
    doc::putU32(record, kObjKept40, 0);
    data = doc::u16At(record, kObjData);
    doc::putU16(record, kObjData, 0);
  }
  globalUnlock(copy);
  if (!data) return copy;
  const Handle dataCopy = globalDuplicate(data);
  if (!dataCopy) {
    globalFree(copy);
    return 0;
  }
  record = static_cast<std::uint8_t*>(globalLock(copy));
  if (!record) {
    globalFree(dataCopy);
    globalFree(copy);
    return 0;
  }
  doc::putU16(record, kObjData, dataCopy);
  globalUnlock(copy);
  return copy;
}

void objectToTwips(std::uint8_t* record) { convertBox(record, viewToTwipsX, viewToTwipsY); }
void objectToView(std::uint8_t* record) { convertBox(record, twipsToViewX, twipsToViewY); }
