#include "editor/commands/import/picture_blocks.h"

#include "document/pictures/bitmap.h"
#include "editor/commands/import/raster_readers.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/dialogs/message_boxes.h"
#include "foundation/services/program_services.h"

namespace {

PictureMessageBox messageBox = nullptr;

}  // namespace

Handle newLockedBitmap(int width, int height, std::uint8_t** rows) {
  const Handle bitmap = createBitmap(width, height);
  if (bitmap == kNoHandle) return kNoHandle;
  auto* block = static_cast<std::uint8_t*>(globalLock(bitmap));
  if (block == nullptr) {
    globalFree(bitmap);
    return kNoHandle;
  }
  *rows = block + kBitmapHeaderSize;
  return bitmap;
}

void reportPictureMemory() {
  beep();
  programServices().reportInsufficientMemory();
}

void showPictureMessage(int id) { programServices().showErrorMessage(id, nullptr); }

Handle refuseDamagedPicture() {
  showPictureMessage(kMessagePictureDamaged.id);
  return kNoHandle;
}

void showPictureBox(const char* text) {
  beep();
  if (messageBox)
    messageBox(text);
  else
    showErrorBox(text);
}

void setPictureMessageBox(PictureMessageBox box) { messageBox = box; }
