/*
 * Rebuilds effect objects from the objects block of an image file and writes that block out again.
 * ikiRead finds the block through one fixed directory entry and hands the open file to a callback
 * such as readObjs, which goes through readObjectsBlock to readEffectObject for each object. The
 * block is a 16-bit count, then for each object its total size, its record and its character
 * placements. In the file the record's characters field holds the number of placements, in memory
 * the handle of their array, so both directions convert it. An object joins the list only after it
 * has been read whole and its values brought into range.
 */
#include <algorithm>
#include <array>
#include <cstring>

#include "foundation/debug/debug.h"
#include "platform/dos/stream.h"
#include "textart/iki/iki_file.h"
#include "textart/math/program_hooks.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"

namespace {

// Must reach far enough to hold the shape type and the character count, from which
// readEffectObject works out the record's size.
constexpr int kRecordHeadRead = 40;  // the bytes of a record read before its size is known

void showMessage(int id) {
  if (textArtHooks().showMessage != nullptr) textArtHooks().showMessage(id);
}

bool readBytes(std::FILE* file, void* data, std::size_t length) {
  return std::fread(data, 1, length, file) == length;
}

// The low byte comes first whatever the machine: 34 12 (hex) gives 0x1234. On a short read `value`
// keeps what it had.
bool read16(std::FILE* file, std::int16_t& value) {
  std::array<std::uint8_t, 2> b{};
  if (!readBytes(file, b.data(), b.size())) return false;
  value = static_cast<std::int16_t>(b[0] | b[1] << 8);
  return true;
}

int readError() {
  showMessage(kMessageObjectReadError.id);
  return 1;
}

// Fields that the layouts divide by or index with are brought into their ranges, so that a damaged
// value cannot stop a later drawing.
void clampStoredFields(EffectObjectRef r) {
  auto clamp = [](int value, int low, int high) { return std::clamp(value, low, high); };
  r.setOutlineWidth(static_cast<std::uint8_t>(clamp(r.outlineWidth(), 1, 4)));
  // The remainder of a negative number is negative, hence the second step: -30 becomes 330, and
  // 750 becomes 30.
  r.setAngle(((r.angle() % 360) + 360) % 360);
  switch (r.shapeType()) {
    case kShapePolygon: r.setPolygonSides(clamp(r.polygonSides(), 3, 30)); break;
    case kShapeUpperArc:
    case kShapeLowerArc: r.setArcSweep(clamp(r.arcSweep(), 15, 360)); break;
    case kShapePerspective: r.setPerspectiveDirection(r.perspectiveDirection() != 0 ? 1 : 0); break;
    default: break;
  }
}

// Only the size is limited; the other values of a placement are stored back as they were read.
void clampPlacements(std::uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    CharPlacement p = loadPlacement(bytes, i);
    p.size = static_cast<std::int16_t>(std::clamp<int>(p.size, 1, 144));
    storePlacement(bytes, i, p);
  }
}

}  // namespace

int ikiRead(const char* path, IkiSend readObjs) {
  std::FILE* file = path != nullptr ? dos::openStream(path, "rb") : nullptr;
  if (file == nullptr) {
    debugPrintf("ikiRead: EXCEPTION - unable to open file \"%s\"", path != nullptr ? path : "");
    return 1;
  }
  std::array<std::uint8_t, 12> entry{};
  if (std::fseek(file, kIkiObjectsEntry, SEEK_SET) != 0 || !readBytes(file, entry.data(), entry.size())) {
    // A file too short for the entry then has tag 0 and is reported as having no objects tag,
    // result 2, rather than as unreadable.
    entry.fill(0);
  }
  const unsigned tag = entry[0] | entry[1] << 8;
  if (tag != kIkiObjectsTag) {
    debugPrintf("ikiRead: tagno = %u", tag);
    std::fclose(file);
    return 2;
  }
  // The entry's last four bytes, low byte first, give the block's position in the file. The top
  // byte is made unsigned before the shift, since a value of 128 or more would not fit a signed
  // int.
  const std::uint32_t offset = entry[8] | entry[9] << 8 | entry[10] << 16 | static_cast<std::uint32_t>(entry[11]) << 24;
  int rc = offset <= 0x7FFFFFFF && std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 ? readObjs(file) : 1;
  std::fclose(file);
  if (rc != 0) {
    debugPrintf("ikiRead: EXCEPTION - readObjs returned %d", rc);
    // The callback's own code goes only to the debug output; the caller sees 1 for each kind of
    // failure.
    return 1;
  }
  return 0;
}

int readObjs(std::FILE* file) { return readObjectsBlock(file, 0); }

int readObjectsBlock(std::FILE* file, int clear) {
  std::int16_t count = 0;
  if (!read16(file, count)) return 1;
  if (count < 0) return readError();
  // Done only once a valid count has been read, so a file that fails before this point leaves the
  // list as it was.
  if (clear != 0) freeAllObjects();
  // Refused as a whole before any object is read: with 150 in the list and 60 in the file, none is
  // added.
  if (countEffectObjects() + count > kMaxEffectObjects) {
    showMessage(kMessageTooManyObjects.id);
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    if (int rc = readEffectObject(file); rc != 0) return rc;
  }
  return 0;
}

int readEffectObject(std::FILE* file) {
  std::int16_t total = 0;
  std::array<std::uint8_t, kRecordHeadRead> head{};
  if (!read16(file, total) || !readBytes(file, head.data(), head.size())) return readError();
  EffectObjectRef headRef(head.data());
  const int characters = headRef.characters();
  // The total covers record and placements together. A count too large for the total makes this
  // small or negative, and the check below rejects it.
  const int recordSize = total - kCharPlacementSize * characters;
  const int shapeSize = effectObjectSize(headRef.shapeType());
  // The record must hold at least its shape's fields and at most the largest record.
  if (shapeSize == 0 || recordSize < shapeSize || recordSize > kMaxObjectSize) return readError();

  Handle record = globalAlloc(0, static_cast<std::uint32_t>(recordSize));
  if (record == kNoHandle) return 3;
  auto* bytes = static_cast<std::uint8_t*>(globalLock(record));
  if (bytes == nullptr) {
    globalFree(record);
    return 4;
  }
  // These bytes have already been taken from the stream, so they are copied here and only the rest
  // is read.
  std::memcpy(bytes, head.data(), head.size());
  if (!readBytes(file, bytes + kRecordHeadRead, static_cast<std::size_t>(recordSize - kRecordHeadRead))) {
    globalUnlockFree(record);
    return readError();
  }
  EffectObjectRef r(bytes);
  // The field still holds the count from the file, which must not be taken for a handle. An object
  // without characters keeps this empty value.
  r.setCharacters(kNoHandle);
  clampStoredFields(r);
  if (characters > 0) {
    Handle array = globalAlloc(0, static_cast<std::uint32_t>(kCharPlacementSize * characters));
    if (array == kNoHandle) {
      globalUnlockFree(record);
      return 3;
    }
    auto* placements = static_cast<std::uint8_t*>(globalLock(array));
    if (placements == nullptr) {
      globalFree(array);
      globalUnlockFree(record);
      return 4;
    }
    if (!readBytes(file, placements, static_cast<std::size_t>(kCharPlacementSize * characters))) {
      globalUnlockFree(array);
      globalUnlockFree(record);
      return readError();
    }
    clampPlacements(placements, characters);
    globalUnlock(array);
    // Attached only when filled. Until then the record does not know the array, so the failure
    // paths above free the two separately.
    r.setCharacters(array);
  }
  globalUnlock(record);
  int rc = addEffectObject(record);
  // On success the list owns the record; when the list refuses it, it is still ours to free.
  if (rc != 0) freeEffectObject(record);
  return rc;
}

int objSend(std::FILE* file) {
  const int count = countEffectObjects();
  std::array<std::uint8_t, 2> b{static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
  if (std::fwrite(b.data(), 1, b.size(), file) != b.size()) return 1;
  for (int i = 0; i < count; ++i) {
    if (int rc = writeEffectObject(file, getEffectObject(i)); rc != 0) return rc;
  }
  return 0;
}

int writeEffectObject(std::FILE* file, Handle object) {
  LockedObject locked(object);
  if (!locked) return 4;
  EffectObjectRef r = locked.record();
  const Handle array = r.characters();
  const int shapeSize = effectObjectSize(r.shapeType());
  // A known shape is written at its own size even if its block is larger; for an unknown one the
  // size of the block is used.
  const int recordSize = shapeSize != 0 ? shapeSize : static_cast<int>(globalSize(object));
  const int characters = array != kNoHandle ? static_cast<int>(globalSize(array) / kCharPlacementSize) : 0;
  const int total = recordSize + kCharPlacementSize * characters;

  bool ok = true;
  std::array<std::uint8_t, 2> b{static_cast<std::uint8_t>(total), static_cast<std::uint8_t>(total >> 8)};
  // The live record is changed for the length of the write, so that the file gets the count in
  // place of the handle.
  r.setCharacters(static_cast<std::uint16_t>(characters));
  ok = std::fwrite(b.data(), 1, b.size(), file) == b.size() &&
       std::fwrite(r.bytes(), 1, static_cast<std::size_t>(recordSize), file) == static_cast<std::size_t>(recordSize);
  // Put back before the result is looked at, so that a failed write does not cost the object its
  // placements.
  r.setCharacters(array);
  if (ok && characters > 0) {
    LockedPlacements placements(array);
    const auto length = static_cast<std::size_t>(kCharPlacementSize * characters);
    ok = placements && std::fwrite(placements.bytes(), 1, length, file) == length;
  }
  if (!ok) {
    showMessage(kMessageObjectWriteError.id);
    return 1;
  }
  return 0;
}
