#include "print/dispatch/dispatch.h"

#include <bitset>
#include <cstring>

#include "foundation/paths/program_paths.h"
#include "document/model/page_objects.h"
#include "foundation/debug/debug.h"
#include "foundation/settings/user_settings.h"
#include "foundation/settings/user_settings_record.h"

namespace {

int failingHook() { return 1; }

ObjectDispatchTable emptyTable() {
  ObjectDispatchTable t{};
  t.objects.fill(stubFunction);
  t.beginDocument = t.endDocument = t.beginPage = t.pageEnd = t.afterBand = t.bandStart = failingHook;
  return t;
}

int currentPrinterType = kPrinterRaster;
ObjectDispatchTable table = emptyTable();
const PrintBackend* backends[3] = {};
std::bitset<kHandleCount + 1> doneMarks;
PictureFolders folders;

void fillDispatchTable() {
  table.objects.fill(stubFunction);
  const PrintBackend* backend = nullptr;
  switch (currentPrinterType) {
    case kPrinterPostScript: backend = backends[0]; break;
    case kPrinterPcl:
    case kPrinterPclGl2: backend = backends[1]; break;
    case kPrinterRaster:
    case kPrinterDcx: backend = backends[2]; break;
    default: return;
  }
  if (backend == nullptr) {
    table.beginDocument = table.endDocument = table.beginPage = table.pageEnd = table.afterBand =
        table.bandStart = failingHook;
    return;
  }
  table.objects[static_cast<int>(ObjectType::PageNumber)] = backend->textObject;
  table.objects[static_cast<int>(ObjectType::HeaderFooter)] = backend->textObject;
  table.objects[static_cast<int>(ObjectType::Line)] = backend->line;
  table.objects[static_cast<int>(ObjectType::Rectangle)] = backend->rectangle;
  table.objects[static_cast<int>(ObjectType::RoundedRectangle)] = backend->roundedRectangle;
  table.objects[static_cast<int>(ObjectType::Ellipse)] = backend->ellipse;
  table.objects[static_cast<int>(ObjectType::Arc)] = backend->arc;
  table.objects[static_cast<int>(ObjectType::Bitmap)] = backend->bitmap;
  table.objects[static_cast<int>(ObjectType::PictureFile)] = backend->picture;
  table.beginDocument = backend->beginDocument;
  table.endDocument = backend->endDocument;
  table.beginPage = backend->beginPage;
  table.pageEnd = backend->pageEnd;
  table.afterBand = backend->afterBand;
  table.bandStart = backend->bandStart;
}

}  // namespace

int printerType() { return currentPrinterType; }
void setPrinterType(int type) { currentPrinterType = type; }
ObjectDispatchTable& objectDispatchTable() { return table; }

void registerPrintBackend(BackendFamily family, const PrintBackend* backend) {
  backends[static_cast<int>(family)] = backend;
}

int initObdisp() {
  folders = PictureFolders{};
  const Handle ini = getUserIni();
  const auto* settings = ini != 0 ? static_cast<const char*>(globalLock(ini)) : nullptr;
  if (settings == nullptr) return 1;
  char folderText[kFolderTextSize] = {};
  std::strncpy(folderText, settings + kIniPictureFolder, kFolderTextSize - 1);
  globalUnlock(ini);
  char resolved[kPathSize] = {};
  resolveDirPath(resolved, folderText);
  std::memcpy(folders.entries[0].data(), resolved, kFolderTextSize - 1);
  folders.next = 1;
  fillDispatchTable();
  debugPrintf("initObdisp: returnCode = %d", 0);
  return 0;
}

int dispatchObject(Handle object) {
  const auto* record = static_cast<const std::uint8_t*>(globalLock(object));
  if (record == nullptr) return 1;
  const int type = record[kObjType];
  globalUnlock(object);
  if (type >= kDispatchSlots) return stubFunction(object);
  return table.objects[type](object);
}

int callEndDocument() { return table.endDocument(); }

int stubFunction(Handle object) {
  const auto* record = static_cast<const std::uint8_t*>(globalLock(object));
  if (record == nullptr) return 1;
  char name[kObjNameSize + 1] = {};
  std::memcpy(name, record + kObjName, kObjNameSize);
  debugPrintf("stubFunction -- EXCEPTION - id = %d, name = \"%s\"", record[kObjType], name);
  globalUnlock(object);
  return 1;
}

void clearObjectMarks() { doneMarks.reset(); }
void markObjectDone(Handle object) {
  if (object != 0 && object <= kHandleCount) doneMarks.set(object);
}
bool isObjectDone(Handle object) { return object != 0 && object <= kHandleCount && doneMarks.test(object); }

PictureFolders& pictureFolders() { return folders; }
