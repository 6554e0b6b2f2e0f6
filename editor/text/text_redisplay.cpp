// Redisplay after an edit: the band of the edited frame's lines that changed is erased and everything
// in it drawn again by the page's own drawing code (clipped to the band), so the screen equals a full
// redraw; later frames of the chain that the change reached are drawn again inside. Lines that only
// moved up or down (the text after a line gained or lost) are moved on the screen instead of drawn,
// where nothing else is drawn under them. A key pressed while the band is drawn cuts it short; the band
// is drawn again whole once input is idle.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "document/composition/composition.h"
#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "editor/objects/page_objects_view.h"
#include "editor/state/editor_state.h"
#include "editor/text/text_internal.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/input/devices.h"
#include "foundation/tables/block_access.h"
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
  const tables::BlockAccess bytes(findFrameObject(frameId));
  if (!bytes) return false;
  const std::uint8_t* r = bytes.bytes().data();
  const int x1 = pageToScreenX(i16At(r, kObjBox)), x2 = pageToScreenX(i16At(r, kObjBox + 4));
  const int y1 = pageToScreenY(i16At(r, kObjBox + 2)), y2 = pageToScreenY(i16At(r, kObjBox + 6));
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
  if (textEditorHooks().restoreMarks) textEditorHooks().restoreMarks({b.top, b.left, b.bottom, b.right});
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
  const tables::BlockAccess f(getFrameRecord(frameId));
  return f ? u32At(f.bytes().data(), kFrameTextStart) : 0;
}

void setFrameTextStart(std::uint16_t frameId, std::uint32_t start) {
  if (const tables::BlockAccess f(getFrameRecord(frameId)); f) doc::putU32(f.bytes().data(), kFrameTextStart, start);
}

int screenYOfTwips(int frameTop, int y) { return pageToScreenY(twipsToViewY(frameTop + y)); }

// The screen rows of a line: its box and the row its characters stand on.
struct LineRows {
  int top, bottom, base;
};

LineRows lineRows(int frameTop, const std::uint8_t* l, bool realFonts) {
  const int top = i16At(l, kLineTop);
  return {screenYOfTwips(frameTop, top), screenYOfTwips(frameTop, top + i16At(l, kLineHeight)),
          screenYOfTwips(frameTop, realFonts ? top + i16At(l, kLineAscent) : top)};
}

// A line laid out as one before it, whose text start has since moved by `shift`: only its height may differ.
bool sameLayout(const std::uint8_t* now, const std::uint8_t* was, std::int32_t shift) {
  return std::int64_t{u32At(now, kLineStart)} == std::int64_t{u32At(was, kLineStart)} + shift &&
         std::memcmp(now + kLineWidth, was + kLineWidth, kLineTop - kLineWidth) == 0 &&
         std::memcmp(now + kLineHeight, was + kLineHeight, kFrameLineSize - kLineHeight) == 0;
}

// The rows of a frame's inside whose drawing may be moved up or down, and its columns.
struct MoveArea {
  ScreenBox box;
  int skipTop = 0, skipBottom = -1;  // rows left out inside the box
  bool holds(int row) const { return row >= box.top && row <= box.bottom && (row < skipTop || row > skipBottom); }
};

// The move area of a frame: the inside past the outline, in the view, above the overflow mark's place
// in the chain's last frame, and, for the selected object, without the rows of its handles, which reach
// into the inside; false when the fill pattern or a broken outline changes from row to row, several
// objects are selected, or no area is left. The frame's page object comes with it.
bool movableArea(std::uint16_t frameId, Handle& object, MoveArea& out) {
  const Handle frame = getFrameRecord(frameId);
  const auto* f = frame ? static_cast<const std::uint8_t*>(globalLock(frame)) : nullptr;
  if (!f) return false;
  const bool lastOfChain = u16At(f, kFrameNext) == 0;
  globalUnlock(frame);
  object = findFrameObject(frameId);
  const auto* r = object ? static_cast<const std::uint8_t*>(globalLock(object)) : nullptr;
  if (!r) return false;
  const int x1 = pageToScreenX(i16At(r, kObjBox)), x2 = pageToScreenX(i16At(r, kObjBox + 4));
  const int y1 = pageToScreenY(i16At(r, kObjBox + 2)), y2 = pageToScreenY(i16At(r, kObjBox + 6));
  const int width = std::max<int>(r[kObjLineWidth], 1);
  const std::uint8_t* pattern = r + kObjPattern;
  // The outline's inner passes cross the inside: they move with it only where they are solid.
  const bool even =
      (r[kObjFill] == 0 || std::all_of(pattern, pattern + 8, [&](std::uint8_t row) { return row == pattern[0]; })) &&
      (width == 1 || u16At(r, kObjLineStyle) == kLineStyleSolid);
  globalUnlock(object);
  const EditorState& s = editorState();
  const PageView& v = pageView();
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  int margin = width;
  if (object == s.selectedObject) {
    // The handles: five rows from two above each corner and from the middle of the box's height.
    margin = std::max(margin, 3);
    out.skipTop = y1 - 2 + (y2 - y1 + 1) / 2;
    out.skipBottom = out.skipTop + 4;
  }
  out.box.left = std::max(std::min(x1, x2) + 1, v.viewLeft);
  out.box.right = std::min(std::max(x1, x2) - 1, v.viewRight);
  out.box.top = std::max(top + margin, v.viewTop);
  out.box.bottom = std::min(bottom - margin, v.viewBottom);
  if (lastOfChain) out.box.bottom = std::min(out.box.bottom, bottom - 32);
  return even && s.multiSelection == 0 && out.box.left <= out.box.right && out.box.top <= out.box.bottom;
}

// A frame's lines before an edit: their records, and by how much the text starts of the lines after the
// edit (at editAt; -1: not known) have moved since.
struct LinesBefore {
  const std::uint8_t* lines;
  int count;
  std::int32_t shift, editAt;
};

// Rows [top, bottom] of a band: drawn again (dy 0), or to show what the screen shows dy rows higher.
struct RowRun {
  int top, bottom, dy;
};

// The rows of `band` that show now what other rows of the screen show: every line of the locked frame
// that meets such a row holds the same text laid out as a line of `before`, and moved by dy rows, and
// the lines of `before` that met the row dy rows higher are just those. A line's characters stay within
// its rows, which is what a band's redraw relies on too.
std::vector<RowRun> planRows(const std::uint8_t* frame, const LinesBefore& before, ScreenBox band, const MoveArea& area) {
  std::vector<RowRun> runs;
  const int lines = i16At(frame, kFrameLineCount), frameTop = i16At(frame, kFrameBox + 2);
  const bool realFonts = documentWord(kHdrTextDisplay, 1) != 0;
  std::vector<LineRows> now(static_cast<std::size_t>(std::max(lines, 0))), was(static_cast<std::size_t>(before.count));
  std::vector<int> from(now.size(), -1), dy(now.size(), 0);  // the line of `before` each moved line was
  for (int j = 0; j < before.count; ++j) was[j] = lineRows(frameTop, before.lines + kFrameLineSize * j, realFonts);
  for (int n = 0, j = 0; n < lines; ++n) {
    const std::uint8_t* l = frame + frameLineOffset(n + 1);
    now[n] = lineRows(frameTop, l, realFonts);
    const std::int64_t start = u32At(l, kLineStart);
    while (j < before.count && std::int64_t{u32At(before.lines + kFrameLineSize * j, kLineStart)} + before.shift < start) ++j;
    if (j < before.count && start > before.editAt && sameLayout(l, before.lines + kFrameLineSize * j, before.shift)) {
      from[n] = j;
      dy[n] = now[n].base - was[j].base;
    }
  }
  const auto ordered = [](const std::vector<LineRows>& rows) {
    return std::adjacent_find(rows.begin(), rows.end(), [](const LineRows& a, const LineRows& b) {
             return b.top < a.top || b.bottom < a.bottom;
           }) == rows.end();
  };
  if (!ordered(now) || !ordered(was)) return {{band.top, band.bottom, 0}};
  std::size_t low = 0;
  int last = 0;  // the previous row's dy
  for (int r = band.top; r <= band.bottom; ++r) {
    while (low < now.size() && now[low].bottom < r) ++low;
    std::size_t high = low;
    while (high < now.size() && now[high].top <= r) ++high;
    // The one move of the lines meeting r; where none does, the previous row's.
    int d = high > low ? dy[low] : last;
    for (std::size_t n = low; n < high; ++n)
      if (from[n] < 0 || dy[n] != d) d = 0;
    if (d != 0 && (!area.holds(r) || !area.holds(r - d))) d = 0;
    if (d != 0) {
      auto j = static_cast<std::size_t>(
          std::partition_point(was.begin(), was.end(), [&](const LineRows& w) { return w.bottom < r - d; }) - was.begin());
      for (std::size_t n = low; n < high; ++n, ++j)
        if (j >= was.size() || from[n] != static_cast<int>(j) || was[j].top > r - d) d = 0;
      if (j < was.size() && was[j].top <= r - d) d = 0;  // a line of `before` that no line now came from
    }
    if (!runs.empty() && runs.back().dy == d && runs.back().bottom == r - 1) {
      runs.back().bottom = r;
    } else {
      runs.push_back({r, r, d});
    }
    last = d;
  }
  return runs;
}

// Redraws a band of a frame's inside, moving on screen the rows that planRows finds where the frame's
// text alone is drawn and the screen holds all of it (no redraw is owed).
void redrawFrameBand(std::uint16_t frameId, ScreenBox band, const LinesBefore& before, bool interruptible) {
  const PageView& v = pageView();
  band.top = std::max(band.top, v.viewTop);
  band.bottom = std::min(band.bottom, v.viewBottom);
  Handle object = 0;
  MoveArea area;
  const Handle frameHandle = getFrameRecord(frameId);
  if (before.editAt < 0 || band.bottom < band.top || renderOwed() ||
      (editorState().workspace.gridFlags & kGridShown) != 0 || !movableArea(frameId, object, area) || frameHandle == 0) {
    redrawBand(band, interruptible);
    return;
  }
  const auto* frame = static_cast<const std::uint8_t*>(globalLock(frameHandle));
  std::vector<RowRun> runs = frame ? planRows(frame, before, band, area) : std::vector<RowRun>{{band.top, band.bottom, 0}};
  if (frame) globalUnlock(frameHandle);
  // The moves go one way, the farthest first, so that none overwrites rows another has still to move; a
  // move that would read rows an earlier one wrote is left to be drawn. A move also blanks the rows it
  // leaves, which are drawn again afterwards.
  const auto first = std::find_if(runs.begin(), runs.end(), [](const RowRun& run) { return run.dy != 0; });
  const int way = first == runs.end() ? 0 : first->dy > 0 ? 1 : -1;
  const auto writeTop = [](const RowRun& run) { return std::min(run.top, run.top - run.dy); };
  const auto writeBottom = [](const RowRun& run) { return std::max(run.bottom, run.bottom - run.dy); };
  std::vector<RowRun*> order;
  for (RowRun& run : runs)
    if (run.dy * way > 0) order.push_back(&run);
    else run.dy = 0;
  if (way > 0) std::reverse(order.begin(), order.end());
  PageViewRect reach{band.bottom, area.box.left, band.top, area.box.right};
  std::vector<RowRun*> moves;
  for (RowRun* run : order) {
    const bool clash = std::any_of(moves.begin(), moves.end(), [&](const RowRun* done) {
      return writeTop(*done) <= run->bottom - run->dy && writeBottom(*done) >= run->top - run->dy;
    });
    if (clash) {
      run->dy = 0;
      continue;
    }
    moves.push_back(run);
    reach.top = std::min(reach.top, writeTop(*run));
    reach.bottom = std::max(reach.bottom, writeBottom(*run));
  }
  if (moves.empty() || otherObjectMeets(object, reach)) {
    redrawBand(band, interruptible);
    return;
  }
  std::int16_t clip[4];
  videoGetClip(clip);
  hideMouse();
  clipToView();
  for (const RowRun* run : moves)
    videoScrollRect(area.box.left, writeTop(*run), area.box.right, writeBottom(*run), std::abs(run->dy),
                    run->dy > 0 ? kScrollDown : kScrollUp, 0xFFFF);
  showMouse();
  videoSetClip(clip[0], clip[1], clip[2], clip[3]);
  for (std::size_t k = 0; k < runs.size();) {
    if (runs[k].dy != 0) {
      ++k;
      continue;
    }
    const int top = runs[k].top;
    while (k < runs.size() && runs[k].dy == 0) ++k;
    redrawBand({band.left, top, band.right, runs[k - 1].bottom}, interruptible);
  }
}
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
    LineSnapshot::Later later{next, u32At(f, kFrameTextStart), (u16At(f, kFrameFlags) & kFrameComposed) != 0,
                              u16At(f, kFramePage), 0, {}};
    // The lines of a composed frame on screen, which may move there.
    if (later.composed && later.page == documentState().currentPage) {
      later.count = std::max<int>(i16At(f, kFrameLineCount), 0);
      const auto* lines = f + frameLineOffset(1);
      later.lines.assign(lines, lines + kFrameLineSize * static_cast<std::size_t>(later.count));
    }
    out.later.push_back(std::move(later));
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
    redrawFrameBand(id, band, {before.lines.data(), before.count, 0, before.editAt}, true);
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
    if (k >= shown) break;
    // The frame before it in the chain is composed already as a rule: the frame alone is composed then,
    // with no walk of the chain from its first frame.
    const std::uint16_t previous = k == 0 ? editedFrameId() : before.later[k - 1].frame;
    if (isFrameComposed(frame) == 0 &&
        (isFrameComposed(previous) != 0 ? composeFrame(frame, 0) : composeThroughFrame(frame)) != 0)
      break;
    const Handle h = getFrameRecord(frame);
    const auto* f = h ? static_cast<const std::uint8_t*>(globalLock(h)) : nullptr;
    if (!f) break;
    const std::uint32_t start = u32At(f, kFrameTextStart);
    const int page = u16At(f, kFramePage);
    globalUnlock(h);
    if (start == oldStart + static_cast<std::uint32_t>(delta)) break;
    const LineSnapshot::Later& was = before.later[k];
    ScreenBox inside{};
    if (page == documentState().currentPage && frameInside(frame, inside))
      redrawFrameBand(frame, inside, {was.lines.data(), was.count, delta, was.composed ? before.editAt : -1}, false);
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
