// Object progress on the status box, and the search for picture files that are not where the document
// says: the remembered folders first, then the user. A picture that stays missing is marked done, so it
// is left off the page and the rest prints.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/resources/resource_file.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "print/dispatch/dispatch.h"
#include "print/loop/page_loop.h"
#include "print/resources/prt_resources.h"
#include "print/status/status_box.h"

namespace {

// The item number counts from 1, so askPicturePath subtracts 1 to index the dialog's item list.
constexpr int kPathField = prtres::kPicturePathDialog.focus;

// A whole percentage kept between calls; setObjectPercent writes it and objectPercent reads it.
int percent = 0;
// findMissingPicture returns a pointer to this one buffer, so a result holds only until the next
// call and must be copied before then.
char foundPath[kPathSize] = {};

// A path counts only when its attributes can be read and it is not a directory. An empty path is
// refused without asking DOS.
bool isPictureFile(const std::string& path) {
  std::uint8_t attributes = 0;
  return !path.empty() && dos::getAttributes(path, attributes) == dos::kNoError &&
         (attributes & dos::kAttrDirectory) == 0;
}

// The name after the last backslash or slash, else after the drive colon, else the whole path.
std::string fileNameOf(const std::string& path) {
  // "C:\PICS\LOGO.PCX" gives "LOGO.PCX", and "A:LOGO.PCX" has no slash, so the colon decides and
  // gives the same name.
  const auto slash = path.find_last_of("\\/");
  if (slash != std::string::npos) return path.substr(slash + 1);
  const auto colon = path.rfind(':');
  return colon != std::string::npos ? path.substr(colon + 1) : path;
}

// The folder part of an answer: up to its last backslash, else its drive colon; "" with neither.
std::string folderOf(const std::string& path) {
  // The separator stays on the result: "C:\PICS\A.PCX" gives "C:\PICS\", which joinFolder can then
  // extend without adding another.
  const auto at = path.find_last_of("\\/:");
  return at != std::string::npos ? path.substr(0, at + 1) : std::string();
}

// A backslash is added only where the folder does not already end in a separator. After a bare
// drive colon none is added, because "C:NAME" means the drive's current folder and "C:\NAME" its
// root.
std::string joinFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return last == '\\' || last == '/' || last == ':' ? folder + name : folder + "\\" + name;
}

// Clearing the whole buffer first and copying at most its size less one keeps the text
// NUL-terminated; a longer path is cut.
void setFound(const std::string& path) {
  std::memset(foundPath, 0, sizeof foundPath);
  std::memcpy(foundPath, path.data(), std::min(path.size(), sizeof foundPath - 1));
}

}  // namespace

// Stops at the first object that is not done; with n of 0 the answer is 0.
int anyObjectLeft(int n) {
  for (int i = 0; i < n; ++i)
    if (!isObjectDone(getPageObject(i))) return 1;
  return 0;
}

// The division drops the fraction, so 1 of 3 gives 33. A total of 0 gives 0 rather than a division
// by zero.
void setObjectPercent(long done, long total) { percent = total == 0 ? 0 : static_cast<int>(done * 100 / total); }
int objectPercent() { return percent; }

void showObjectProgress(int n) {
  if (n == 9999) {
    showPrintStatus(2, nullptr);
    return;
  }
  int done = 0;
  for (int i = 0; i < n; ++i) done += isObjectDone(getPageObject(i)) ? 1 : 0;
  char line[64];
  std::snprintf(line, sizeof line, "%3d of %3d objects have been printed.", done, n);
  showPrintStatus(2, line);
}

// Objects already done and those of other types are passed over. The object stays locked while its
// path is tested and replaced in place, so each way out after a successful lock must unlock it.
int resolveMissingPictures(int count) {
  for (int i = 0; i < count; ++i) {
    const Handle object = getPageObject(i);
    if (isObjectDone(object)) continue;
    auto* r = static_cast<std::uint8_t*>(globalLock(object));
    if (r == nullptr) continue;
    if (r[kObjType] != static_cast<std::uint8_t>(ObjectType::PictureFile)) {
      globalUnlock(object);
      continue;
    }
    // The document's own path is kept because each try overwrites the one in the object. Copying
    // one byte less than the size leaves a closing NUL.
    char kept[kPathSize] = {};
    std::memcpy(kept, r + kObjPicturePath, kPathSize - 1);
    char* path = reinterpret_cast<char*>(r + kObjPicturePath);
    // The loop ends when the path names a file or the user gives up. If the user types
    // "C:\PICS\WRONG.PCX" and it does not exist, the next round searches for the original name
    // again, now with "C:\PICS\" among the remembered folders.
    for (;;) {
      if (isPictureFile(std::string(path, strnlen(path, kPathSize)))) break;
      // Restoring the path before the search means a picture the user gives up on keeps the
      // document's path, not a failed answer.
      std::memcpy(path, kept, kPathSize);
      const char* found = findMissingPicture(kept);
      if (found == nullptr) {
        markObjectDone(object);
        break;
      }
      std::memset(path, 0, kPathSize);
      std::memcpy(path, found, strnlen(found, kPathSize - 1));
    }
    globalUnlock(object);
  }
  return 0;
}

// Only the file name is searched for; the folder in the given path is ignored. Null means the user
// cancelled. An answer typed by the user is returned untested, and resolveMissingPictures checks
// it on its next round.
const char* findMissingPicture(const char* path) {
  const std::string name = fileNameOf(path);
  PictureFolders& folders = pictureFolders();
  setFound("");
  for (const auto& entry : folders.entries) {
    const std::string folder(entry.data(), strnlen(entry.data(), entry.size()));
    if (folder.empty()) continue;
    const std::string candidate = joinFolder(folder, name);
    // A candidate that would leave no room for the closing NUL is skipped, since setFound would
    // cut it to a different path.
    if (candidate.size() >= kPathSize) continue;
    if (isPictureFile(candidate)) {
      setFound(candidate);
      return foundPath;
    }
  }
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Handle textHandle = 0, titleHandle = 0;
  const char* text = getResourceString(prtres::kPictureMissing.id, &textHandle);
  const char* title = getResourceString(prtres::kPictureMissingTitle.id, &titleHandle);
  const std::string question = formatMessage(text, upper.c_str());
  const std::string titleText = title != nullptr ? title : "";
  // Both texts have been copied into strings by now, so their resource blocks can be released
  // before the question is shown.
  if (textHandle != 0) globalUnlockFree(textHandle);
  if (titleHandle != 0) globalUnlockFree(titleHandle);
  if (prtAskOkCancel(question.c_str(), titleText.c_str()) == 27) return nullptr;
  const int drive = dos::currentDrive();
  // Drive 0 is A, so drive 2 with the folder "DOCS" gives "C:\DOCS" as the starting folder.
  std::string current = std::string(1, static_cast<char>('A' + drive)) + ":\\" + dos::currentFolder(drive);
  if (current.size() >= kPathSize) current.resize(kPathSize - 1);
  char answer[kPathSize] = {};
  if (askPicturePath(current.c_str(), name.c_str(), answer) == 27) return nullptr;
  const std::string folder = folderOf(answer);
  // New folders take the slots in turn, and after the last slot the first is used again. A folder
  // must be shorter than its slot, so the stored text keeps a closing NUL.
  auto& slot = folders.entries[static_cast<std::size_t>(folders.next)];
  if (!folder.empty() && folder.size() < slot.size()) {
    slot.fill(0);
    std::memcpy(slot.data(), folder.data(), folder.size());
  }
  folders.next = (folders.next + 1) % kPictureFolders;
  setFound(answer);
  return foundPath;
}

// Console mode has no path field, so a missing picture is left out after the question. Graphic mode
// asks with dialog 351, whose field (item 2) starts as the folder and the file name.
int askPicturePath(const char* folderText, const char* fileName, char* answer) {
  // 27 is the cancel result; findMissingPicture turns it into null, and the object is then marked
  // done.
  if (consoleMode()) return 27;
  Handle dialog = 0;
  DialogItemList items = getDialogResource(prtres::kPicturePathDialog.id, &dialog);
  if (items == nullptr) return 27;
  DialogItem* field = items[kPathField - 1];
  int result = 27;
  if (field != nullptr && field->type == kItemTextField && field->buffer != nullptr && field->last >= field->first) {
    std::string start = folderText;
    if (!start.empty() && start.back() != '\\' && start.back() != ':') start += '\\';
    start += fileName;
    // Both first and last belong to the field, so columns 0 to 39 make 40 characters.
    const std::size_t room = static_cast<std::size_t>(field->last - field->first + 1);
    // The field is filled with blanks so that no earlier text remains behind a shorter start path;
    // a longer one is cut to the field.
    std::memset(field->buffer + field->first, ' ', room);
    std::memcpy(field->buffer + field->first, start.data(), std::min(start.size(), room));
    // If the dialog does not open, the result stays 27 and the caller treats it as a cancel.
    if (openDialog(10, 5, 70, 5, items) == 0) {
      result = runDialog(items, kPathField);
      closeDialog();
    }
    // The answer ends at the field's first blank.
    std::size_t n = 0;
    // The copy also stops at a NUL, at the end of the field, or one byte before the end of the
    // answer, which leaves room for its NUL.
    while (n < room && n + 1 < kPathSize && field->buffer[field->first + n] != ' ' &&
           field->buffer[field->first + n] != 0)
      ++n;
    std::memcpy(answer, field->buffer + field->first, n);
    answer[n] = 0;
  }
  globalUnlockFree(dialog);
  return result;
}
