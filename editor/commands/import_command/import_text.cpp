// Import Text: the file chosen and measured, its format found, the story it goes into, the filter run,
// the frame composed.
#include <algorithm>
#include <cstring>
#include <string>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/fonts/font_layer.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "editor/chaining/chains.h"
#include "editor/clipboard/clipboard.h"
#include "editor/commands/document/document_commands.h"
#include "editor/commands/import/file_type.h"
#include "editor/commands/import/import_file.h"
#include "editor/commands/import/text_filters.h"
#include "editor/commands/import_command/import_command.h"
#include "editor/commands/import_command/import_shared.h"
#include "editor/commands/import_command/text_detection.h"
#include "editor/interaction/creation.h"
#include "editor/objects/object_geometry.h"
#include "editor/objects/page_objects_view.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_entry.h"
#include "editor/view/page_view.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/fileselect/file_selector.h"
#include "foundation/input/events.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/tables/block_access.h"
#include "platform/dos/files.h"

namespace {

// The two word-processor formats the user names in the format question.
constexpr int kImportChosen134 = 134;
constexpr int kImportChosen135 = 135;
constexpr int kFrameLines = 50;

// A dialog of the resource file run once: the list of items kept for the caller until it ends.
struct ResourceDialog {
  Handle list = kNoHandle;
  DialogItemList items = nullptr;
  int result = 27;
  ResourceDialog(const ResourceUse& resource, int row, int column, int width, int height, int focus) {
    items = getDialogResource(resource.id, &list);
    if (items == nullptr) return;
    beep();
    if (openDialog(adjustDialogRow(row), column, width, height, items) != 0) return;
    result = runDialog(items, focus);
    closeDialog();
  }
  ~ResourceDialog() {
    if (list != kNoHandle) globalUnlockFree(list);
  }
  bool selected(int n) const { return items != nullptr && items[n - 1]->selected != 0; }
};

int storyCount() {
  int n = 0;
  for (int id = 1; id <= 255; ++id) n += getStoryRecord(static_cast<std::uint16_t>(id)) != kNoHandle;
  return n;
}

// Dialog 600: 0, 134, 135 or 27.
int askTextFormat() {
  const ResourceDialog dialog(lytres::kTextFormatDialog, 5, 20, 36, 14, 4);
  if (dialog.result == 27) return 27;
  if (dialog.selected(8)) return kImportChosen134;
  if (dialog.selected(9)) return kImportChosen135;
  return kImportPlainText;
}

// Dialog 601: 1 append, 2 replace, 3 a new frame, or 27.
int askImportPlacement() {
  const ResourceDialog dialog(lytres::kImportPlacementDialog, 8, 20, 37, 14, 4);
  if (dialog.result == 27) return 27;
  if (dialog.selected(6)) return 1;
  if (dialog.selected(7)) return 2;
  return 3;
}

std::uint32_t fileSize(const char* path) {
  ImportFile file;
  if (!file.open(path)) return 0;
  const std::uint32_t size = file.size();
  file.close();
  return size;
}

void setObjectFrame(Handle object, std::uint16_t frame) {
  if (const tables::BlockAccess r(object); r) doc::putU16(r.bytes().data(), kObjFrameId, frame);
}

// Fields of a frame record and a story record.
std::uint16_t frameStory(std::uint16_t frame) {
  const tables::BlockAccess r(getFrameRecord(frame));
  return r ? doc::u16At(r.bytes().data(), kFrameStory) : 0;
}

bool frameContinues(std::uint16_t frame) {
  const tables::BlockAccess r(getFrameRecord(frame));
  return r && doc::u16At(r.bytes().data(), kFrameNext) != 0;
}

std::uint32_t frameTextStart(std::uint16_t frame) {
  const tables::BlockAccess r(getFrameRecord(frame));
  return r ? doc::u32At(r.bytes().data(), kFrameTextStart) : 0;
}

// A later frame of a chain that shows none of its story leaves the chain with the frames after it; they
// take story `story`, from its start and uncomposed.
void cutChainAt(std::uint16_t frame, std::uint16_t story) {
  const Handle h = getFrameRecord(frame);
  auto* r = h != kNoHandle ? static_cast<std::uint8_t*>(globalLock(h)) : nullptr;
  if (r == nullptr) return;
  const std::uint16_t previous = doc::u16At(r, kFramePrevious);
  doc::putU16(r, kFramePrevious, 0);
  globalUnlock(h);
  if (const Handle p = getFrameRecord(previous); p != kNoHandle) {
    if (auto* before = static_cast<std::uint8_t*>(globalLock(p))) {
      doc::putU16(before, kFrameNext, 0);
      globalUnlock(p);
    }
  }
  linkFrameAfter(story, 0, frame);
  std::uint16_t id = frame;
  for (int guard = 0; id != 0 && guard < 4096; ++guard) {
    const Handle f = getFrameRecord(id);
    auto* record = f != kNoHandle ? static_cast<std::uint8_t*>(globalLock(f)) : nullptr;
    if (record == nullptr) break;
    doc::putU16(record, kFrameStory, story);
    doc::putU32(record, kFrameTextStart, 0);
    id = doc::u16At(record, kFrameNext);
    globalUnlock(f);
  }
  invalidateFrameChain(frame);
}

std::uint32_t storyLength(std::uint16_t story) {
  const tables::BlockAccess r(getStoryRecord(story));
  return r ? doc::u32At(r.bytes().data(), kStoryLength) : 0;
}

// The story's text and runs emptied and one run of the editor's default type put at offset 0: true, or
// false when memory failed.
bool resetStory(std::uint16_t story) {
  const Handle h = getStoryRecord(story);
  auto* r = h != kNoHandle ? static_cast<std::uint8_t*>(globalLock(h)) : nullptr;
  if (r == nullptr) return false;
  if (const Handle text = doc::u16At(r, kStoryText); text != kNoHandle) globalFree(text);
  doc::putU16(r, kStoryText, 0);
  doc::putU32(r, kStoryLength, 0);
  doc::putU32(r, kStoryCapacity, 0);
  doc::putU16(r, kStoryRunCount, 0);
  int font = 0, size = 0;
  std::uint16_t flags = 0;
  getDefaultFont(font, size, flags);
  r = insertStyleRun(h, r, flags, static_cast<std::uint32_t>(font) | static_cast<std::uint32_t>(size) << 16, 0);
  globalUnlock(h);
  return r != nullptr;
}

// Story `into` takes the text and runs of story `from`, which is freed with the old text: true, or
// false when the run table could not grow (both stories stay as they were).
bool takeStoryContents(std::uint16_t from, std::uint16_t into) {
  const Handle source = getStoryRecord(from), dest = getStoryRecord(into);
  const auto* f = source != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(source)) : nullptr;
  if (f == nullptr) return false;
  const std::uint16_t runs = doc::u16At(f, kStoryRunCount);
  globalUnlock(source);
  const auto* d = dest != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(dest)) : nullptr;
  if (d == nullptr) return false;
  const bool grow = doc::u16At(d, kStoryRunCapacity) < runs;
  globalUnlock(dest);
  if (grow && growStoryRuns(dest, runs) != 1) return false;
  auto* fromRecord = static_cast<std::uint8_t*>(globalLock(source));
  auto* intoRecord = fromRecord != nullptr ? static_cast<std::uint8_t*>(globalLock(dest)) : nullptr;
  if (intoRecord == nullptr) {
    if (fromRecord != nullptr) globalUnlock(source);
    return false;
  }
  std::memcpy(intoRecord + storyRunOffset(0), fromRecord + storyRunOffset(0), kRunSize * runs);
  doc::putU16(intoRecord, kStoryRunCount, runs);
  // The text blocks change places, so that freeing `from` frees the old text.
  for (const std::size_t field : {kStoryText, kStoryLength, kStoryCapacity}) {
    std::uint8_t kept[4];
    const std::size_t size = field == kStoryText ? 2 : 4;
    std::memcpy(kept, intoRecord + field, size);
    std::memcpy(intoRecord + field, fromRecord + field, size);
    std::memcpy(fromRecord + field, kept, size);
  }
  const std::uint16_t first = doc::u16At(intoRecord, kStoryFirstFrame);
  globalUnlock(dest);
  globalUnlock(source);
  freeStory(from);
  invalidateFrameChain(first);
  return true;
}

int runTextFilter(const char* path, Handle story, int type) {
  operationStatus = kStatusNone;
  const TextFilter filter = textFilterFor(type);
  if (filter == nullptr) return 0;
  const QuietReaders quiet;
  return filter(path, story);
}

}  // namespace

int runImportTextDialog() {
  if (storyCount() >= kMaxStories) {
    showErrorMessage(lytres::kNoMoreStories);
    return 0;
  }
  char path[kSelectorPathSize] = {};
  for (;;) {
    if (selectFileToOpen(getFileFolder(kFolderTexts), importMask(kFolderTexts), "Import Text", path) != 13) return 0;
    rememberFileFolder(kFolderTexts, path);
    rememberImportMask(kFolderTexts);
    if (fileSize(path) / 1024 <= 64) break;
    const ResourceDialog tooLarge(lytres::kTextTooLargeDialog, 8, 10, 45, 7, 5);
  }
  int type = detectFileType(path);
  if (type == kImportDocument || type == kImportTemplate) {
    showErrorMessage(lytres::kDocumentNotText);
    return 0;
  }
  if (type != kImportWordProcessor129 && type != kImportWordPerfect && type != kImportWordForDos &&
      type != kImportEbcdic && type != kImportWordProcessor138) {
    if (countPlainTextBytes(path) >= 1) {
      type = kImportPlainText;
    } else if (scanForWordStar2000(path) == kImportWordStar2000) {
      type = kImportWordStar2000;
    } else {
      type = askTextFormat();
      if (type == 27) return 0;
    }
  }

  // The destination: the selected frame, or a new one dragged on the page.
  endTextEditing();
  Handle object = editorState().selectedObject;
  if (object != kNoHandle && textFrameIdOf(object) == 0) {
    const auto* r = static_cast<const std::uint8_t*>(globalLock(object));
    const bool rectangle = r != nullptr && r[kObjType] == static_cast<std::uint8_t>(ObjectType::Rectangle);
    if (r != nullptr) globalUnlock(object);
    if (!rectangle) object = kNoHandle;
  }
  std::uint16_t frame = object != kNoHandle ? textFrameIdOf(object) : 0;
  std::uint16_t story = frame != 0 ? frameStory(frame) : 0;
  std::uint16_t appendTo = 0;  // the story that the imported one joins at its end
  bool laterFrame = false;     // an empty later frame of a chain, cut off with the frames after it
  if (story != 0 && storyLength(story) > 2) {
    if (isFrameComposed(frame) == 0) composeThroughFrame(frame);
    if (storyLength(story) > frameTextStart(frame)) {
      const int placement = askImportPlacement();
      if (placement == 27) return 0;
      if (placement == 1) appendTo = story, story = 0;
      if (placement == 2 && frameContinues(frame)) {
        showErrorMessage(lytres::kReplaceChained);
        return 0;
      }
      if (placement == 3) object = kNoHandle, frame = 0, story = 0;
    } else {
      laterFrame = true;
      story = 0;
    }
  }
  if (object == kNoHandle) {
    editorState().selectedObject = kNoHandle;
    object = createImportFrame(0);
    showMenuPrompt();
    if (object == kNoHandle) return 0;
    editorState().selectedObject = object;
    clearUndo();
  }
  const bool newFrame = frame == 0;
  const bool newStory = story == 0;
  if (newStory) {
    story = createStory(20, 0, 0);
    if (story == 0) {
      showErrorMessage(lytres::kNoMemoryToRead);
      return 0;
    }
    if (newFrame) frame = createTextFrame(kFrameLines, story, 0);
    if (frame == 0) {
      freeStory(story);
      showErrorMessage(lytres::kNoMemoryToRead);
      return 0;
    }
    if (laterFrame) {
      cutChainAt(frame, story);
    } else if (appendTo == 0) {
      linkFrameAfter(story, 0, frame);
      setFrameStory(frame, story);
    }
  }
  // A story that already shows text is replaced only once the new text is whole: the filter fills a
  // story of its own, which then gives the old one its text and runs.
  const std::uint16_t replaced = newStory ? 0 : story;
  if (replaced != 0 && (story = createStory(20, 0, 0)) == 0) {
    showErrorMessage(lytres::kNoMemoryToRead);
    return 0;
  }
  if (!resetStory(story)) {
    if (appendTo != 0 || replaced != 0) freeStory(story);
    showErrorMessage(lytres::kNoMemoryToRead);
    return 0;
  }
  if (runTextFilter(path, getStoryRecord(story), type) != 0) {
    showErrorMessage(operationStatus == kStatusOutOfMemory ? lytres::kNoMemoryToRead : lytres::kPageUnreadable);
    if (newFrame) setObjectFrame(object, 0);
    if (newFrame || appendTo != 0 || replaced != 0) freeStory(story);
    return 0;
  }
  if (replaced != 0) {
    if (!takeStoryContents(story, replaced)) {
      freeStory(story);
      showErrorMessage(lytres::kNoMemoryToRead);
      return 0;
    }
    story = replaced;
  }
  if (appendTo != 0) {
    bool joined = false;
    {
      const QuietReaders quiet;
      joined = joinStories(story, appendTo);
    }
    if (!joined) {
      freeStory(story);
      return 0;
    }
    markModified();
    composeThroughFrame(frame);
    clipToView();
    redrawPageContents();
    return 0;
  }
  markModified();
  setObjectFrame(object, frame);
  syncFrameBox(object, true);
  composeThroughFrame(frame);
  clipToView();
  redrawPageContents();
  return 0;
}
