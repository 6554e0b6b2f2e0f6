#include "editor/text/text_entry.h"

#include "document/model/page_objects.h"
#include "editor/state/editor_state.h"
#include "editor/view/page_view.h"
#include "foundation/input/devices.h"
#include "foundation/video/video_binding.h"
#include "platform/bios/bios.h"

namespace {

constexpr int kBlinkTicks = 7;

struct TextCursor {
  int x = 0, y = 0;  // page point of the cursor's top, view units
  bool shown = false;
  std::uint32_t lastBlink = 0;
};
TextCursor gCursor;

// The cursor's height: one line of 12-point text in view units.
int cursorHeight() {
  const VideoState* state = videoGetState();
  const int dotY = state != nullptr && state->dotSizeY > 0 ? state->dotSizeY : 18;
  return 240 / dotY;
}

void xorCursor() {
  hideMouse();
  std::int16_t clip[4];
  videoGetClip(clip);
  clipToView();
  const std::uint16_t mode = videoGetWriteMode();
  videoSetColor(7);  // on paper (colour 7) the bar is black
  videoSetWriteMode(kWriteModeXor);
  const int x = pageToScreenX(gCursor.x), y = pageToScreenY(gCursor.y);
  videoLine(x, y, x, y + cursorHeight() - 1);
  videoSetWriteMode(mode);
  videoSetClip(clip[0], clip[1], clip[2], clip[3]);
  showMouse();
  gCursor.shown = !gCursor.shown;
}

}  // namespace

bool startTextEntry(Handle object, int x, int y) {
  endTextEditing();
  const auto* record = object != kNoHandle ? static_cast<const std::uint8_t*>(globalLock(object)) : nullptr;
  if (record == nullptr) return false;
  const int frame = record[kObjType] == static_cast<std::uint8_t>(ObjectType::Rectangle)
                        ? record[kObjFrameId] | record[kObjFrameId + 1] << 8
                        : 0;
  globalUnlock(object);
  if (frame == 0) return false;
  editorState().editedFrame = frame;
  gCursor = {x, y, false, bios::readTicks()};
  xorCursor();
  return true;
}

void endTextEditing() {
  if (editorState().editedFrame == 0) return;
  if (gCursor.shown) xorCursor();
  editorState().editedFrame = 0;
}

bool isEditingText() { return editorState().editedFrame != 0; }

void blinkTextCursor(std::uint32_t now) {
  if (!isEditingText() || static_cast<std::int32_t>(now - gCursor.lastBlink) < kBlinkTicks) return;
  gCursor.lastBlink = now;
  xorCursor();
}

void hideTextCursor() {
  if (isEditingText() && gCursor.shown) xorCursor();
}

void showTextCursor() {
  if (isEditingText() && !gCursor.shown) xorCursor();
}

void redrawTextCursor() {
  gCursor.shown = false;
  showTextCursor();
}
