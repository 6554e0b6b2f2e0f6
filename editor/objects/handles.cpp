// The selection handles of the selected object, drawn by exclusive-or, and their hit regions.
#include <algorithm>

#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "editor/objects/page_objects_view.h"
#include "editor/view/page_view.h"
#include "foundation/input/devices.h"
#include "foundation/input/regions.h"
#include "foundation/video/video_binding.h"

namespace {

// A box object adds nine regions, its eight handles and its body, and a line adds three, so the
// ten asked for here cover both kinds.
constexpr int kHandleRegionCount = 10;

// Zeroing the first word empties the list but keeps its block, so the list made once by
// createHandleRegions serves again at the next selection.
void emptyRegionList(Handle list) {
  if (auto* bytes = static_cast<std::uint8_t*>(globalLock(list))) {
    doc::putU16(bytes, 0, 0);
    globalUnlock(list);
  }
}

// Draws rows y to y + 4 and then registers a larger rectangle, so a click just beside the handle
// still counts. For x = 98, y = 98 the region runs from 96 to 105 both ways. addRegion takes top
// and left before bottom and right.
void xorHandle(Handle list, int x, int y) {
  for (int row = y; row <= y + 4; ++row) videoXorLine(x, row, x + 5, row);
  addRegion(list, y - 2, x - 2, y + 7, x + 7);
}

}  // namespace

int createHandleRegions() {
  EditorState& s = editorState();
  if (s.handleRegions == 0) s.handleRegions = createRegionList(kHandleRegionCount);
  return s.handleRegions != 0 ? 0 : 3;
}

// A second call with the same box, view and clip erases the handles, as exclusive-or undoes
// itself. The region list is refilled on that call too, so it does not tell whether the handles
// are visible.
void xorSelectionHandles(Handle object, const PageViewRect* within) {
  if (object == 0) return;
  const auto* r = static_cast<const std::uint8_t*>(globalLock(object));
  if (!r) return;
  const bool line = static_cast<ObjectType>(r[kObjType]) == ObjectType::Line;
  // The shift of 2 centres a handle on its corner: a corner at screen row 100 gets rows 98 to 102.
  const int x1 = pageToScreenX(doc::i16At(r, kObjBox)) - 2, y1 = pageToScreenY(doc::i16At(r, kObjBox + 2)) - 2;
  const int x2 = pageToScreenX(doc::i16At(r, kObjBox + 4)) - 2, y2 = pageToScreenY(doc::i16At(r, kObjBox + 6)) - 2;
  globalUnlock(object);
  const int mx = x1 + (x2 - x1 + 1) / 2, my = y1 + (y2 - y1 + 1) / 2;

  const Handle list = editorState().handleRegions;
  if (list) emptyRegionList(list);
  std::int16_t kept[4];
  videoGetClip(kept);
  clipToView();
  if (within) {
    const PageView& v = pageView();
    videoSetClip(std::max(within->left, v.viewLeft), std::max(within->top, v.viewTop), std::min(within->right, v.viewRight),
                 std::min(within->bottom, v.viewBottom));
  }
  // The pointer is taken off the screen first, so that the exclusive-or inverts page pixels and
  // not those of the pointer.
  hideMouse();
  if (line) {
    xorHandle(list, x1, y1);
    xorHandle(list, x2, y2);
    xorHandle(list, x1 == x2 ? x1 : mx, y1 == y2 ? y1 : my);
  } else {
    // Clockwise from the top left, then the whole box as the ninth region: the order in which
    // draggedBox numbers its handles. The two have to change together.
    const int points[8][2] = {{x1, y1}, {mx, y1}, {x2, y1}, {x2, my}, {x2, y2}, {mx, y2}, {x1, y2}, {x1, my}};
    for (const auto& p : points) xorHandle(list, p[0], p[1]);
    addRegion(list, y1, x1, y2, x2);
  }
  showMouse();
  videoSetClip(kept[0], kept[1], kept[2], kept[3]);
}
