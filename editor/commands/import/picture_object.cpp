#include "editor/commands/import/picture_object.h"

#include <cstring>

#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"

namespace {

constexpr std::size_t kPathSize = 80;

}  // namespace

Handle newPictureObject(std::uint16_t kind, std::string_view path, std::string_view name, std::uint8_t** record) {
  if (path.size() >= kPathSize) return kNoHandle;
  const auto type = static_cast<std::uint8_t>(ObjectType::PictureFile);
  const Handle object = globalAlloc(0, objectRecordSize(type));
  if (object == kNoHandle) return kNoHandle;
  auto* bytes = static_cast<std::uint8_t*>(globalLock(object));
  if (bytes == nullptr) {
    globalFree(object);
    return kNoHandle;
  }
  std::memset(bytes, 0, globalSize(object));
  bytes[kObjType] = type;
  doc::putText(bytes, kObjName, kObjNameSize, name);
  doc::putU16(bytes, kObjPictureKind, kind);
  doc::putText(bytes, kObjPicturePath, kPathSize, path);
  *record = bytes;
  return object;
}

std::string_view fileNamePart(std::string_view path) {
  std::size_t cut = path.rfind('\\');
  if (cut == std::string_view::npos) cut = path.find(':');
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}
