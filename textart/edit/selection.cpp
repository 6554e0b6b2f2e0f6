// The selection, its exclusive-or marks and hit-testing of effect objects.
#include "textart/edit/selection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "foundation/input/devices.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/video/video_binding.h"
#include "textart/math/view_geometry.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"
#include "textart/program/region_access.h"

namespace {

constexpr int kHandleWidth = 6;
constexpr int kHandleHeight = 5;
constexpr int kLineTolerance = 3;  // view pixels
// Room for the fullest case, a box shape: its eight handles and then its bounds. A line fills only
// three.
constexpr int kHandleRegionCount = 9;

// What the marks drew, so that removing them draws exactly that again.
struct OutlineDrawn {
  bool shown = false;
  bool line = false;
  BoxRect rect;  // a line's ends (x1, y1, x2, y2), or the rectangle
};
struct HandlesDrawn {
  bool shown = false;
  std::vector<std::pair<int, int>> blocks;
};

// The marks as last drawn. Hiding them clears only `shown`; the shape stays until the next showing
// replaces it. `regions` is made on first need and kept from one selection to the next.
OutlineDrawn outline;
HandlesDrawn handles;
Handle regions = kNoHandle;

// Exclusive-or drawing in the view, in the page's colour: white and black trade places and nothing else
// appears, so a dialog over the page, which keeps one plane of what it covers, puts the marks back whole.
// (The driver's own exclusive-or line draws in colour 1, which that one plane loses on a colour screen.)
struct ViewClip {
  // Built before the constructor body sets the view clip and destroyed after the destructor body
  // has run, so it spans the whole drawing.
  ClipKeeper keep;
  std::uint16_t colour = videoGetColor();
  ViewClip() {
    const ViewState& v = viewState();
    hideMouse();
    videoSetClip(v.viewLeft, v.viewTop, v.viewRight, v.viewBottom);
    videoSetWriteMode(kWriteModeXor);
    videoSetColor(kMonoScreenColor);
  }
  ~ViewClip() {
    videoSetColor(colour);
    videoSetWriteMode(kWriteModeNormal);
    showMouse();
  }
};

// Draws the outline or takes it off: the same pixels inverted twice are back as they were. The
// caller must therefore pass the very record that was drawn, not one worked out anew.
void xorOutline(const OutlineDrawn& o) {
  ViewClip clip;
  const BoxRect& r = o.rect;
  if (o.line) {
    videoLine(r.left, r.top, r.right, r.bottom);
    return;
  }
  // Four sides, no pixel twice: the columns leave out the corner rows.
  videoLine(r.left, r.top, r.right, r.top);
  // A pixel inverted twice would vanish, so with top 10 and bottom 20 the columns run from 11 to
  // 19. The rectangle was grown by a pixel on each side, which keeps its top and bottom rows apart
  // even for a flat object.
  if (r.bottom - r.top > 1) {
    videoLine(r.right, r.top + 1, r.right, r.bottom - 1);
    videoLine(r.left, r.top + 1, r.left, r.bottom - 1);
  }
  videoLine(r.left, r.bottom, r.right, r.bottom);
}

// Each (x, y) is a block's top left corner, so a block at x 100 covers columns 100 to 105. Blocks
// that overlap in part cancel where they meet, and a second call undoes that as well.
void xorBlocks(const std::vector<std::pair<int, int>>& blocks) {
  ViewClip clip;
  for (const auto& [x, y] : blocks)
    for (int row = 0; row < kHandleHeight; ++row) videoLine(x, y + row, x + kHandleWidth - 1, y + row);
}

// Setting the count in the first two bytes to zero drops the previous selection's regions, so that
// the numbers handleRegionAt returns start again from the first handle added.
void emptyRegions() {
  if (regions == kNoHandle) regions = makeRegionList(kHandleRegionCount);
  if (auto* count = static_cast<std::uint8_t*>(regions ? globalLock(regions) : nullptr)) {
    count[0] = count[1] = 0;
    globalUnlock(regions);
  }
}

// The handle at (x, y): its block (once per place) and its hit region.
void addHandle(std::vector<std::pair<int, int>>& blocks, int x, int y) {
  // Only the block is skipped for a repeated place. The region is still added, because a handle is
  // known by its position in the list and a gap would shift the numbers after it.
  if (std::find(blocks.begin(), blocks.end(), std::pair{x, y}) == blocks.end()) blocks.emplace_back(x, y);
  // A block at (100, 50) covers 100 to 105 by 50 to 54; its region runs from 98 to 107 and from 48
  // to 57.
  addScreenRegion(regions, x - 2, y - 2, x + 7, y + 7);
}

std::int16_t shapeOf(Handle object) {
  LockedObject locked(object);
  return locked ? locked.record().shapeType() : 0;
}

// The ends may come in either order and both count as inside, since a line can be drawn in any
// direction.
bool between(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

int hitLine(PointXY a, PointXY b, int x, int y) {
  const int tx = lfViewToTwipsX(kLineTolerance), ty = lfViewToTwipsY(kLineTolerance);
  if (a.y == b.y) return between(x, a.x, b.x) && std::abs(y - a.y) <= ty;
  if (a.x == b.x) return between(y, a.y, b.y) && std::abs(x - a.x) <= tx;
  // A slanted line has no margin beyond the rectangle between its ends; the tolerance works only
  // inside it.
  if (!between(x, a.x, b.x) || !between(y, a.y, b.y)) return 0;
  const double m = static_cast<double>(b.y - a.y) / (b.x - a.x);
  const double k = b.y - b.x * m;
  // Across the line's minor axis; the horizontal tolerance serves both, the scales being equal.
  if (std::abs(b.x - a.x) <= std::abs(b.y - a.y)) {
    const int lineX = static_cast<int>((y - k) / m);
    return lineX >= x - tx && lineX <= x + tx;
  }
  // For a line from (0, 0) to (1000, 500), m is 0.5 and k is 0. At x 400 the line lies at y 200,
  // so a click at y 210 hits when the tolerance is at least 10.
  const int lineY = static_cast<int>(x * m + k);
  return lineY >= y - tx && lineY <= y + tx;
}

// The rectangle the marks go round, in screen pixels: a line's two ends, else the bounds.
BoxRect markRectOnScreen(Handle object) {
  // Empty when the object cannot be locked. A line's ends are returned unsorted, so left may
  // exceed right and top may exceed bottom; callers that need an ordered rectangle must sort it
  // themselves.
  BoxRect r;
  {
    LockedObject locked(object);
    if (!locked) return {};
    const EffectObjectRef o = locked.record();
    if (o.shapeType() == kShapeLine) r = {o.lineStart().x, o.lineStart().y, o.lineEnd().x, o.lineEnd().y};
    else r = o.bounds();
  }
  return {lfPageToScreenX(lfTwipsToViewX(r.left)), lfPageToScreenY(lfTwipsToViewY(r.top)),
          lfPageToScreenX(lfTwipsToViewX(r.right)), lfPageToScreenY(lfTwipsToViewY(r.bottom))};
}

}  // namespace

int hitTestObject(Handle object, int x, int y) {
  LockedObject locked(object);
  if (!locked) return 0;
  const EffectObjectRef o = locked.record();
  if (o.shapeType() == kShapeLine) return hitLine(o.lineStart(), o.lineEnd(), x, y);
  const BoxRect b = o.bounds();
  return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
}

int lfFindObjectAt(const EventRecord& event, ObjectRef& ref) {
  ref = {};
  const ViewState& v = viewState();
  const int count = countEffectObjects();
  if (event.x < v.viewLeft || event.x > v.viewRight || event.y < v.viewTop || event.y > v.viewBottom || count == 0)
    return 0;
  // From screen pixels to pixels inside the view, then to twips, then to the page by adding the
  // scroll origin. The test above keeps clicks outside the view from reaching objects scrolled out
  // of it.
  const int x = lfViewToTwipsX(event.x - v.viewLeft) + v.originX;
  const int y = lfViewToTwipsY(event.y - v.viewTop) + v.originY;
  // Walks from the end of the list, where the frontmost object lies, so the first hit is the one
  // seen on top.
  for (int i = count - 1; i >= 0; --i) {
    const Handle object = getEffectObject(i);
    if (!hitTestObject(object, x, y)) continue;
    ref = {object, static_cast<std::int16_t>(i), shapeOf(object)};
    return 1;
  }
  return 0;
}

ObjectRef selectedObjectRef() {
  const ObjectSelection s = selection();
  return {s.handle, s.index, s.handle ? shapeOf(s.handle) : std::int16_t{0}};
}

// Resets only the reference. The marks stay on the screen, so hide them first, as lfDeselect does.
void clearSelectionRef() { selection() = ObjectSelection{}; }

void showObjectOutline(bool on) {
  if (outline.shown == on) return;
  if (on) {
    const Handle object = selection().handle;
    if (object == kNoHandle) return;
    const BoxRect r = markRectOnScreen(object);
    const ViewState& v = viewState();
    const int top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
    if (bottom < v.viewTop || top > v.viewBottom) return;  // wholly above or below the view
    OutlineDrawn o;
    if (shapeOf(object) == kShapeLine) {
      int w = 0;
      {
        LockedObject locked(object);
        w = locked ? locked.record().outlineWidth() : 0;
      }
      o.line = true;
      // The mark is moved off the baseline by the outline width: down for a level line, right for
      // the others. With width 2, a line on row 50 is marked on row 52.
      if (r.top == r.bottom) o.rect = {r.left, static_cast<std::int16_t>(r.top + w), r.right, static_cast<std::int16_t>(r.top + w)};
      else o.rect = {static_cast<std::int16_t>(r.left + w), r.top, static_cast<std::int16_t>(r.right + w), r.bottom};
    } else {
      const BoxRect n = normalizeRect(r);
      o.rect = {static_cast<std::int16_t>(n.left - 1), static_cast<std::int16_t>(n.top - 1),
                static_cast<std::int16_t>(n.right + 1), static_cast<std::int16_t>(n.bottom + 1)};
    }
    o.shown = true;
    outline = o;
  }
  // When hiding, `outline` still holds what was drawn, and the selection is not consulted.
  xorOutline(outline);
  outline.shown = on;
}

void showObjectHandles(bool on) {
  if (handles.shown == on) return;
  if (on) {
    const Handle object = selection().handle;
    if (object == kNoHandle) return;
    BoxRect r = markRectOnScreen(object);
    // Moves each point from the middle of a block to its top left corner: a corner at x 100 gets a
    // block from 98 to 103.
    r = {static_cast<std::int16_t>(r.left - 2), static_cast<std::int16_t>(r.top - 2),
         static_cast<std::int16_t>(r.right - 2), static_cast<std::int16_t>(r.bottom - 2)};
    emptyRegions();
    std::vector<std::pair<int, int>> blocks;
    int mx = (r.right - r.left + 1) / 2 + r.left, my = (r.bottom - r.top + 1) / 2 + r.top;
    if (shapeOf(object) == kShapeLine) {
      if (r.top == r.bottom) my = r.top;
      if (r.left == r.right) mx = r.left;
      // The order of these calls fixes the region numbers: first end, second end, middle.
      addHandle(blocks, r.left, r.top);
      addHandle(blocks, r.right, r.bottom);
      addHandle(blocks, mx, my);
    } else {
      const std::pair<int, int> at[8] = {{r.left, r.top},    {mx, r.top},       {r.right, r.top}, {r.right, my},
                                         {r.right, r.bottom}, {mx, r.bottom}, {r.left, r.bottom}, {r.left, my}};
      for (const auto& [x, y] : at) addHandle(blocks, x, y);
      addScreenRegion(regions, r.left, r.top, r.right, r.bottom);
    }
    handles.blocks = std::move(blocks);
  }
  xorBlocks(handles.blocks);
  handles.shown = on;
}

void lfSelectObject(const ObjectRef& ref) {
  if (ref.handle == selection().handle) return;
  lfDeselect();
  // Stored after the old marks are gone and before the new ones are drawn, because
  // showObjectHandles takes its object from selection().
  selection() = {ref.handle, ref.index};
  showObjectHandles(true);
}

void lfDeselect() {
  lfHideObjectMarks();
  clearSelectionRef();
}

void lfHideObjectMarks() {
  showObjectOutline(false);
  showObjectHandles(false);
}

void lfShowObjectMarks() {
  showObjectHandles(true);
  showObjectOutline(true);
}

// Draws nothing: on a view already wiped, inverting the pixels again would paint the marks instead
// of removing them.
void forgetObjectMarks() {
  outline.shown = false;
  handles.shown = false;
}

void releaseHandleRegions() {
  forgetObjectMarks();
  if (regions != kNoHandle) dropRegionList(regions);
  regions = kNoHandle;
}


// The list keeps its entries after the handles are hidden, so `shown` decides whether they count.
int handleRegionAt(int x, int y) { return regions != kNoHandle && handles.shown ? regionAt(regions, x, y) : 0; }
