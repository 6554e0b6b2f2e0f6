// Import Picture: reader dispatch, the bitmap object, fitting, centring and replacing.
#include <algorithm>
#include <cstring>
#include <string>

#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pictures/bitmap.h"
#include "document/pictures/tiff_reader.h"
#include "editor/clipboard/clipboard.h"
#include "editor/commands/document/document_commands.h"
#include "editor/commands/import/clip_art.h"
#include "editor/commands/import/file_type.h"
#include "editor/commands/import/object_readers.h"
#include "editor/commands/import/picture_object.h"
#include "editor/commands/import/raster_readers.h"
#include "editor/commands/import_command/import_command.h"
#include "editor/commands/import_command/import_shared.h"
#include "editor/interaction/selection.h"
#include "editor/objects/object_geometry.h"
#include "editor/objects/page_objects_view.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_entry.h"
#include "editor/view/page_view.h"
#include "foundation/fileselect/file_selector.h"
#include "foundation/input/cursors.h"

namespace {

// A 16-bit size at normal scale in view units of the current view.
int scaleForView(int n) {
  switch (static_cast<ViewScale>(getViewScale())) {
    case ViewScale::Enlarged: return n * 2;
    case ViewScale::Condensed: return n / 2;
    default: return n;
  }
}

Handle readPicture(int type, const char* path, bool& bitmap) {
  bitmap = true;
  switch (type) {
    case kImportClipArt: return loadClipArt(path);
    case kImportPcx: return loadPCX(path);
    case kImportArt: return loadART(path);
    case kImportMacPaint: return loadMacPaint(path);
    case kImportGemImg: return loadIMG(path);
    case kImportPrivateRaster: return loadIndexedRaster(path);
    default: break;
  }
  bitmap = false;
  switch (type) {
    case kImportTiff: return LoadTIF(path);
    case kImportEps: return loadEPS(path);
    case kImportGif: return loadGIF(path);
    case kImportCancelled: return kNoHandle;
    default: showErrorMessage(lytres::kUnknownPicture); return kNoHandle;
  }
}

// A 46-byte bitmap object holding `bitmap`, named after the file; the fatal exit when memory fails.
Handle newBitmapObject(Handle bitmap, const char* path, int width, int height) {
  const Handle object = globalAlloc(0, kObjHeadSize);
  auto* record = object != kNoHandle ? static_cast<std::uint8_t*>(globalLock(object)) : nullptr;
  if (record == nullptr) fatalOutOfMemory();
  std::memset(record, 0, kObjHeadSize);
  record[kObjType] = static_cast<std::uint8_t>(ObjectType::Bitmap);
  doc::putU16(record, kObjBox + 4, static_cast<std::uint16_t>(width - 1));
  doc::putU16(record, kObjBox + 6, static_cast<std::uint16_t>(height - 1));
  doc::putU16(record, kObjData, bitmap);
  const std::string_view name = fileNamePart(path);
  std::memcpy(record + kObjName, name.data(), std::min(name.size(), kObjNameSize - 1));
  globalUnlock(object);
  return object;
}

// The picture object to replace: object n of the page when it is a picture, else -1.
int replaceableIndex(int n) {
  if (n < 1 || n > countofKARDOObject()) return -1;
  const Handle object = getPageObject(n - 1);
  const auto* record = object != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(object)) : nullptr;
  if (record == nullptr) return -1;
  const auto type = static_cast<ObjectType>(record[kObjType]);
  globalUnlock(object);
  return type == ObjectType::Bitmap || type == ObjectType::PictureFile ? n - 1 : -1;
}

}  // namespace

int loadOV(const char* path, int objectIndex) {
  char chosen[kSelectorPathSize] = {};
  if (path == nullptr) {
    if (selectFileToOpen(getFileFolder(kFolderPictures), importMask(kFolderPictures), "Import A Picture", chosen) != 13)
      return 0;
    rememberFileFolder(kFolderPictures, chosen);
    rememberImportMask(kFolderPictures);
    path = chosen;
  }
  const int type = detectFileType(path);
  bool bitmap = false;
  Handle picture = kNoHandle;
  {
    const QuietReaders quiet;
    picture = readPicture(type, path, bitmap);
  }
  if (picture == kNoHandle) return 0;

  int width = 0, height = 0;
  Handle object = picture;
  if (bitmap) {
    const auto* bits = static_cast<const std::uint8_t*>(globalLock(picture));
    if (bits == nullptr) fatalOutOfMemory();
    width = scaleForView(doc::i16At(bits, 0));
    height = scaleForView(doc::i16At(bits, 2));
    globalUnlock(picture);
    object = newBitmapObject(picture, path, std::max(width, 1), std::max(height, 1));
    width = std::max(width, 1);
    height = std::max(height, 1);
  } else {
    const auto* record = static_cast<const std::uint8_t*>(globalLock(object));
    if (record == nullptr) fatalOutOfMemory();
    width = doc::i16At(record, kObjBox + 4) + 1;
    height = doc::i16At(record, kObjBox + 6) + 1;
    globalUnlock(object);
  }

  // Fit on the page by one common percentage.
  const PageView& view = pageView();
  const long pageW = view.pageWidth, pageH = view.pageHeight;
  long xPercent = 100, yPercent = 100;
  if (width > pageW) xPercent = (pageW - 1) * 100 / width;
  if (height > pageH) yPercent = (pageH - 1) * 100 / height;
  auto* record = static_cast<std::uint8_t*>(globalLock(object));
  if (record == nullptr) fatalOutOfMemory();
  if (xPercent < 100 || yPercent < 100) {
    const long percent = std::min(xPercent, yPercent);
    width = static_cast<int>(std::max(1L, width * percent / 100));
    height = static_cast<int>(std::max(1L, height * percent / 100));
    record[kObjLineStyle] = 1;
  }

  // Centred on the visible part of the page, or at the replaced picture's corner.
  int left = std::max(0, (view.visible.left + view.visible.right) / 2 - width / 2);
  int top = std::max(0, (view.visible.top + view.visible.bottom) / 2 - height / 2);
  const int replaced = replaceableIndex(objectIndex);
  if (replaced >= 0) {
    const auto* old = static_cast<const std::uint8_t*>(globalLock(getPageObject(replaced)));
    if (old != nullptr) {
      left = doc::i16At(old, kObjBox);
      top = doc::i16At(old, kObjBox + 2);
      globalUnlock(getPageObject(replaced));
    }
  }
  int right = left + width - 1, bottom = top + height - 1;
  if (right >= pageW) {
    left = std::max(0L, left - (right - pageW + 1));
    right = left + width - 1;
  }
  if (bottom >= pageH) {
    top = std::max(0L, top - (bottom - pageH + 1));
    bottom = top + height - 1;
  }
  writeObjectBox(record, {left, top, right, bottom});
  globalUnlock(object);

  hideObjectMarks();
  endTextEditing();
  editorState().selectedObject = kNoHandle;
  markPageModified();
  if (replaced >= 0) {
    replacePageObject(replaced, object);
  } else if (addPageObject(object) < 0) {
    if (bitmap) globalFree(picture);
    releaseHandle(object);
    showErrorMessage(lytres::kPageFull);
    return 0;
  }
  // The new picture is the selection, outlined, and nothing from before it can be undone. The view is drawn
  // anew, so no mark of the old selection stays whatever the dialogs before left on the screen.
  editorState().selectedObject = object;
  redrawView();
  clearUndo();
  return 0;
}

int importPictureCommand() { return loadOV(nullptr, 0); }
