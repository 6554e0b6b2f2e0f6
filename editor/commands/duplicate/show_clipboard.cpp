// Edit > Show Clipboard: the clipboard's objects drawn into the preview area of dialog 2152, scaled down
// each way on its own when they do not fit, or the text copied from a story as lines of words. The view's origin and the objects' boxes are put back before
// the dialog runs, so showing the clipboard changes nothing.
#include "editor/commands/duplicate/show_clipboard.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "editor/clipboard/clipboard.h"
#include "editor/interaction/selection.h"
#include "editor/objects/page_objects_view.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/shell/screen_frame.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_entry.h"
#include "editor/view/page_view.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/input/devices.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/video/video_binding.h"

namespace {

constexpr int kWidth = 65, kHeight = 20;

int scalePercent(int value, int percent) { return static_cast<int>(static_cast<long long>(value) * percent / 100); }

void drawClipboardObjects(const std::vector<Handle>& objects, const PageViewRect& area) {
  PageView& v = pageView();
  const ViewArea saved = v.visible;
  ObjectBox b{0x7FFF, 0x7FFF, 0, 0};
  for (const Handle h : objects) {
    const ObjectBox o = normalisedBox(getObjectBox(h));
    b = {std::min(b.left, o.left), std::min(b.top, o.top), std::max(b.right, o.right), std::max(b.bottom, o.bottom)};
  }
  const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
  const int areaW = area.right - area.left + 1, areaH = area.bottom - area.top + 1;
  const bool scaling = w > areaW || h > areaH;
  const int px = scaling ? areaW * 100 / w : 100, py = scaling ? areaH * 100 / h : 100;
  v.visible.left = v.viewLeft - area.left + scalePercent(b.left, px);
  v.visible.top = v.viewTop - area.top + scalePercent(b.top, py);
  hideMouse();
  videoResetClip();
  videoSetClip(area.left, area.top, area.right, area.bottom);
  for (const Handle object : objects) {
    const ObjectBox box = getObjectBox(object);
    if (scaling)
      setObjectBoxRaw(object, {scalePercent(box.left, px), scalePercent(box.top, py), scalePercent(box.right, px),
                               scalePercent(box.bottom, py)});
    drawObject(object);
    setObjectBoxRaw(object, box);
  }
  videoResetClip();
  showMouse();
  v.visible = saved;
}

// The text clipboard's words in the dialog's cells, from row + 1 and column + 1: 63 columns a line, a
// word moved whole to the next line when it does not fit, a carriage return ending its line; past 16
// lines "..." ends the preview.
void drawClipboardText(std::span<const std::uint8_t> text, int row, int column) {
  constexpr int kColumns = 63, kLines = 16;
  constexpr std::size_t kLongestWord = 48;
  int line = 0, used = 0;
  const auto newLine = [&] {
    used = 0;
    if (++line < kLines) return true;
    drawCellText(row + kLines + 1, column + 1, "...");
    return false;
  };
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at;
    while (end < text.size() && end - at < kLongestWord) {
      const std::uint8_t c = text[end++];
      if (c == '\r' || c == ' ' || c == '\t') break;
    }
    std::string word(text.begin() + static_cast<std::ptrdiff_t>(at), text.begin() + static_cast<std::ptrdiff_t>(end));
    const bool endsLine = word.back() == '\r';
    if (word.back() == '\r' || word.back() == '\t') word.back() = ' ';
    if (used + static_cast<int>(word.size()) > kColumns) {
      if (!newLine()) return;
      continue;
    }
    if (used == 0) word.erase(0, std::min(word.find_first_not_of(' '), word.size()));
    if (!word.empty()) drawCellText(row + 1 + line, column + 1 + used, word.c_str());
    used += static_cast<int>(word.size());
    at = end;
    if (endsLine && at < text.size() && !newLine()) return;
  }
}

}  // namespace

int runShowClipboardDialog() {
  const ClipboardState& clip = clipboardState();
  std::vector<Handle> objects;
  if (clip.clipObject != 0) objects.push_back(clip.clipObject);
  if (const Handle* list = clipboardListHandles())
    for (; *list != 0; ++list) objects.push_back(*list);
  const std::span<const std::uint8_t> text{textClipboardBytes(), textClipboardLength()};
  if (objects.empty() && text.empty()) {
    showErrorMessage(lytres::kClipboardEmpty);
    return 0;
  }
  ensureCellSaveMemory(kWidth, kHeight);
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(lytres::kClipboardDialog.id, &listHandle);
  if (list == nullptr) return 0;
  const int row = adjustDialogRow(3), column = std::max(1, 80 - kWidth - 1);
  if (openDialog(row, column, kWidth, kHeight, list) == 0) {
    const int cw = cellWidth(), ch = cellHeight();
    const PageViewRect area{row * ch + ch / 2, column * cw, (row + 17) * ch, column * cw + 64 * cw};
    // Text copied from a story is shown unless an object was copied.
    if (clip.clipObject == 0 && !text.empty()) drawClipboardText(text, row, column);
    else drawClipboardObjects(objects, area);
    runDialog(list, lytres::kClipboardDialog.focus);
    closeDialog();
  } else {
    reportInsufficientMemory();
  }
  globalUnlockFree(listHandle);
  return 0;
}
