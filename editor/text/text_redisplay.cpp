// Redisplay after an edit: the band of the edited frame's lines that changed is erased and everything
// in it drawn again by the page's own drawing code (clipped to the band), so the screen equals a full
// redraw; later frames of the chain that the change reached are drawn again inside. A key pressed while
// the band is drawn cuts it short; the band is drawn again whole once input is idle.
#include <algorithm>
#include <cstring>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "editor/objects/page_objects_view.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_internal.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/input/devices.h"
#include "foundation/video/video_binding.h"

using doc::i16At;
using doc::u16At;
using doc::u32At;

namespace {

// A band owed because a key cut its drawing short (screen pixels, inclusive); right < left: none.
PageViewRect gOwed{0, 0, -1, -1};

struct ScreenBox {
  int left, top, right, bottom;
};

// The inside of a frame's page object on screen (the outline left alone).
bool frameInside(std::uint16_t frameId, ScreenBox& out) {
  const Handle object = findFrameObject(frameId);
  const auto* r = object ? static_cast<const std::uint8_t*>(globalLock(object)) : nullptr;
  if (!r) return false;
  const int x1 = pageToScreenX(i16At(r, kObjBox)), x2 = pageToScreenX(i16At(r, kObjBox + 4));
  const int y1 = pageToScreenY(i16At(r, kObjBox + 2)), y2 = pageToScreenY(i16At(r, kObjBox + 6));
  globalUnlock(object);
  out = {std::min(x1, x2) + 1, std::min(y1, y2) + 1, std::max(x1, x2) - 1, std::max(y1, y2) - 1};
  return true;
}

// Erases the band and draws what lies in it; false when a key cut the drawing short.
bool redrawBand(ScreenBox b, bool interruptible) {
  const PageView& v = pageView();
  b.left = std::max(b.left, v.viewLeft);
  b.top = std::max(b.top, v.viewTop);
  b.right = std::min(b.right, v.viewRight);
  b.bottom = std::min(b.bottom, v.viewBottom);
  if (b.right < b.left || b.bottom < b.top) return true;
  std::int16_t clip[4];
  videoGetClip(clip);
  clipToView();
  fillViewArea(b.left, b.top, b.right, b.bottom);
  EditorState& s = editorState();
  s.redraw.redrawRect = {b.top, b.left, b.bottom, b.right};
  s.redraw.fullRedraw = 0;
  s.render.renderFlag = interruptible ? 1 : 0;
  s.render.renderResume = 0;
  drawPageObjects();
  const bool cut = s.render.renderResume != 0;
  s.render.renderFlag = 0;
  s.render.renderResume = 0;
  s.redraw.fullRedraw = 1;
  videoSetClip(clip[0], clip[1], clip[2], clip[3]);
  if (cut) {
    if (gOwed.right < gOwed.left) {
      gOwed = {b.top, b.left, b.bottom, b.right};
    } else {
      gOwed = {std::min(gOwed.top, b.top), std::min(gOwed.left, b.left), std::max(gOwed.bottom, b.bottom),
               std::max(gOwed.right, b.right)};
    }
  }
  return !cut;
}

std::uint32_t frameTextStart(std::uint16_t frameId) {
  const Handle h = getFrameRecord(frameId);
  const auto* f = h ? static_cast<const std::uint8_t*>(globalLock(h)) : nullptr;
  if (!f) return 0;
  const std::uint32_t start = u32At(f, kFrameTextStart);
  globalUnlock(h);
  return start;
}

void setFrameTextStart(std::uint16_t frameId, std::uint32_t start) {
  const Handle h = getFrameRecord(frameId);
  auto* f = h ? static_cast<std::uint8_t*>(globalLock(h)) : nullptr;
  if (!f) return;
  doc::putU32(f, kFrameTextStart, start);
  globalUnlock(h);
}

int screenYOfTwips(int frameTop, int y) { return pageToScreenY(twipsToViewY(frameTop + y)); }

}  // namespace

void snapshotLines(const EditContext& ctx, LineSnapshot& out) {
  out.count = ctx.lineCount();
  const auto* first = ctx.frame + frameLineOffset(1);
  out.lines.assign(first, first + kFrameLineSize * static_cast<std::size_t>(std::max(out.count, 0)));
  out.later.clear();
  std::uint16_t next = u16At(ctx.frame, kFrameNext);
  for (int guard = 0; next != 0 && next != editedFrameId() && guard < 4096; ++guard) {
    const Handle h = getFrameRecord(next);
    const auto* f = h ? static_cast<const std::uint8_t*>(globalLock(h)) : nullptr;
    if (!f) break;
    out.later.push_back({next, u32At(f, kFrameTextStart), (u16At(f, kFrameFlags) & kFrameComposed) != 0,
                         u16At(f, kFramePage)});
    next = u16At(f, kFrameNext);
    globalUnlock(h);
  }
}

void redrawFrameInside(std::uint16_t frameId) {
  ScreenBox inside{};
  if (frameInside(frameId, inside)) redrawBand(inside, false);
}

void redisplayChangedLines(const LineSnapshot& before, int atLeast, int delta) {
  EditContext ctx;
  if (!ctx.lock()) return;
  const int count = ctx.lineCount();
  const int frameTop = i16At(ctx.frame, kFrameBox + 2);
  int first = 0, last = 0;
  const int most = std::max(count, before.count);
  for (int n = 1; n <= most; ++n) {
    const bool same = n <= count && n <= before.count &&
                      std::memcmp(ctx.line(n), before.lines.data() + kFrameLineSize * (n - 1), kFrameLineSize) == 0;
    if (same && n != atLeast) continue;
    if (first == 0) first = n;
    last = n;
  }
  const std::uint16_t id = editedFrameId();
  const bool lastOfChain = u16At(ctx.frame, kFrameNext) == 0;
  int top = 0, bottom = 0;
  const auto lineBox = [&](const std::uint8_t* l, int& t, int& b) {
    t = std::min(t, static_cast<int>(i16At(l, kLineTop)));
    b = std::max(b, i16At(l, kLineTop) + i16At(l, kLineHeight));
  };
  if (first != 0) {
    top = 1 << 30;
    bottom = -(1 << 30);
    for (int n = first; n <= last; ++n) {
      if (n <= count) lineBox(ctx.line(n), top, bottom);
      if (n <= before.count) lineBox(before.lines.data() + kFrameLineSize * (n - 1), top, bottom);
    }
  }
  ctx.unlock();
  ScreenBox inside{};
  if (first != 0 && frameInside(id, inside)) {
    ScreenBox band = inside;
    band.top = std::max(inside.top, screenYOfTwips(frameTop, top));
    band.bottom = std::min(inside.bottom, screenYOfTwips(frameTop, bottom));
    // The last frame of a chain shows the overflow mark at its foot: the band reaches it.
    if (lastOfChain && (last >= count || count != before.count)) band.bottom = inside.bottom;
    redrawBand(band, true);
  }
  // Later frames whose text moved by other than the edit's size show other text now; from the first
  // that moved by the edit's size on, every frame shows what it showed, and those composed before keep
  // their lines, moved with the text. Frames past the last one on this page are left to be composed
  // when they are next needed.
  std::size_t shown = 0;
  for (std::size_t k = 0; k < before.later.size(); ++k)
    if (before.later[k].page == documentState().currentPage) shown = k + 1;
  for (std::size_t k = 0; k < before.later.size(); ++k) {
    const std::uint16_t frame = before.later[k].frame;
    const std::uint32_t oldStart = before.later[k].start;
    if (isFrameComposed(frame) == 0 && frameTextStart(frame) == oldStart + static_cast<std::uint32_t>(delta) &&
        before.editAt >= 0 && std::int64_t{before.editAt} + 1 < std::int64_t{oldStart}) {
      for (; k < before.later.size() && before.later[k].composed; ++k)
        moveComposedFrame(before.later[k].frame, before.later[k].start + delta, delta);
      if (k < before.later.size()) setFrameTextStart(before.later[k].frame, before.later[k].start + delta);
      break;
    }
    if (k >= shown || (isFrameComposed(frame) == 0 && composeThroughFrame(frame) != 0)) break;
    const Handle h = getFrameRecord(frame);
    const auto* f = h ? static_cast<const std::uint8_t*>(globalLock(h)) : nullptr;
    if (!f) break;
    const std::uint32_t start = u32At(f, kFrameTextStart);
    const int page = u16At(f, kFramePage);
    globalUnlock(h);
    if (start == oldStart + static_cast<std::uint32_t>(delta)) break;
    if (page == documentState().currentPage) redrawFrameInside(frame);
  }
}

void redrawFromLine(int line) {
  EditContext ctx;
  if (!ctx.lock()) return;
  const int count = ctx.lineCount();
  const int frameTop = i16At(ctx.frame, kFrameBox + 2);
  const int top = line >= 1 && line <= count ? i16At(ctx.line(line), kLineTop) : 0;
  const std::uint16_t id = editedFrameId();
  ctx.unlock();
  ScreenBox band{};
  if (!frameInside(id, band)) return;
  band.top = std::max(band.top, screenYOfTwips(frameTop, top));
  redrawBand(band, true);
}

bool renderOwed() { return gOwed.right >= gOwed.left; }

void rerenderEditedFrame() {
  if (!renderOwed()) return;
  hideTextCursor();
  const ScreenBox band{gOwed.left, gOwed.top, gOwed.right, gOwed.bottom};
  gOwed = {0, 0, -1, -1};
  redrawBand(band, false);
  toggleTextCursor(1);
}
