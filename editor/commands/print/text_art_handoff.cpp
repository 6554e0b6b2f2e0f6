// The text-art tool's hand-off to IK.QVP: the image being edited (or the size wanted for a new one),
// the resume record, and the command line of the printer's resolution and the page size.
#include <cstring>
#include <string>

#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pictures/tiff_reader.h"
#include "document/printer/printer_driver.h"
#include "editor/commands/document/document_commands.h"
#include "editor/commands/print/handoff.h"
#include "editor/commands/print/handoff_internal.h"
#include "editor/commands/print/handoff_records.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "editor/view/page_view.h"
#include "foundation/paths/program_paths.h"
#include "platform/dos/files.h"

namespace {

// What the selection asks for: the text-art image it is (index and path), or the size of its box.
void readSelection(int& objectIndex, std::string& imagePath, int& width, int& height) {
  // Results not set here keep the caller's zeros and empty path, which ask for a new image of no
  // particular size.
  const Handle selected = editorState().selectedObject;
  const auto* record = selected != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(selected)) : nullptr;
  if (record == nullptr) return;
  const auto type = static_cast<ObjectType>(record[kObjType]);
  if (type == ObjectType::PictureFile && doc::u16At(record, kObjPictureKind) == kPictureKindTextArt) {
    // The path is copied out, at most 79 characters, because the block is unlocked before the disk
    // is asked or a message shown.
    const std::string path(reinterpret_cast<const char*>(record + kObjPicturePath),
                           strnlen(reinterpret_cast<const char*>(record + kObjPicturePath), 79));
    globalUnlock(selected);
    if (fileExists(path.c_str())) {
      // Stored one higher than the index found, so that 0 can mean no object.
      objectIndex = findPageObject(selected) + 1;
      imagePath = path;
    } else {
      // After this message the hand-off still goes on, as for a new image.
      showErrorMessage(lytres::kTextArtImageMissing);
    }
    return;
  }
  if (type == ObjectType::Rectangle) {
    // Both edges belong to the box, hence the 1: from 100 to 299 is 200 units wide.
    width = doc::i16At(record, kObjBox + 4) - doc::i16At(record, kObjBox) + 1;
    height = doc::i16At(record, kObjBox + 6) - doc::i16At(record, kObjBox + 2) + 1;
  }
  globalUnlock(selected);
}

}  // namespace

// Reads the selection, checks the program, updates the working copy, builds the command line and
// writes the resume record. The launcher hears of the program and its tail last, so a return of 27
// leaves neither set by this call.
int launchTextArtEditor() {
  int objectIndex = 0, width = 0, height = 0;
  std::string imagePath;
  readSelection(objectIndex, imagePath, width, height);

  const std::string program = std::string(programFolder()) + "IK.QVP";
  if (!fileExists(program.c_str()) || !fitsSlot(program.c_str())) {
    showErrorMessage(lytres::kTextArtMissing);
    editorState().selectedObject = kNoHandle;
    return 27;
  }
  const bool modified = isModified();
  if (bringWorkingCopyUpToDate() != 0 || !fitsSlot(documentState().titlePath)) {
    showErrorMessage(lytres::kHandoffWriteFailed);
    return 27;
  }
  editorState().selectedObject = kNoHandle;
  // The wanted size at the normal view scale.
  switch (static_cast<ViewScale>(getViewScale())) {
    // The box was measured in units of the current view: 400 enlarged or 100 condensed are both
    // 200 at normal scale. This must come before the view is changed below, while getViewScale
    // still tells which scale applied.
    case ViewScale::Enlarged: width /= 2, height /= 2; break;
    case ViewScale::Condensed: width *= 2, height *= 2; break;
    default: break;
  }
  // The page size and twips per unit below are read from the view, so it has to be at normal scale
  // for them to agree with the converted width and height.
  if (static_cast<ViewScale>(getViewScale()) != ViewScale::Normal) actualSizeCommand();

  handoff::TextArtRequest request;
  request.imagePath = imagePath;
  getDriverResolution(request.xres, request.yres, request.xspot, request.yspot, documentWord(kHdrResolutionChoice, 0));
  request.pageWidth = pageView().pageWidth;
  request.pageHeight = pageView().pageHeight;
  request.maxHeight = twipsToViewY(31680);
  request.wantedWidth = width;
  request.wantedHeight = height;
  request.twipsPerUnitX = viewScaleX();
  request.twipsPerUnitY = viewScaleY();
  std::string tail = handoff::textArtCommandTail(request);
  if (tail.empty()) {
    // A path too long for the command tail: a new image instead.
    showErrorMessage(lytres::kTextArtImageMissing);
    // The path and index are cleared together, so that the resume record does not tie the new
    // image to the object that was selected.
    request.imagePath.clear();
    imagePath.clear();
    objectIndex = 0;
    tail = handoff::textArtCommandTail(request);
  }
  // Mode 2 marks the text-art hand-off. A failed record passes no restart text, so the launcher
  // needs no clearing here.
  if (writeResumeRecord(modified ? 1 : 0, 2, objectIndex, imagePath.c_str()) != 0) {
    showErrorMessage(lytres::kHandoffWriteFailed);
    return 27;
  }
  passToLauncher(launcher::LauncherFunction::SetProgram, program.c_str());
  passToLauncher(launcher::LauncherFunction::SetCommandTail, tail.c_str());
  return 13;
}
