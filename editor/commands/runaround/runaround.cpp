/*
 * Narrows the composed lines of text frames so that their text clears an obstacle. A pair of tool
 * clicks or the page-wide rewrap leads to wrapFrameAroundObject, which turns each line into a band
 * in view units, has indentLineForObstacle write indents in twips into the line record, and
 * composes again unless told to defer. Obstacles are marked in their own records as they are used,
 * and rewrapAllFrames rebuilds the page from those marks. Composition runs with the frame record
 * unlocked, so pointers into it must be fetched again afterwards.
 */
#include "editor/commands/runaround/runaround.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/composition/composition.h"
#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pictures/bitmap.h"
#include "document/pictures/scaler.h"
#include "editor/objects/object_drawing.h"
#include "editor/objects/page_objects_view.h"
#include "editor/resources/lyt_resources.h"
#include "editor/state/editor_state.h"
#include "editor/stories/frame_attributes.h"
#include "editor/text/text_entry.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/input/cursors.h"

using doc::i16At;
using doc::putU16;
using doc::u16At;

namespace {

constexpr std::uint8_t kObstacleMark = 0x02;

// Zero means the next click picks the text frame, any other value that it picks the obstacle. A
// page-wide rewrap resets it too, which drops a half-finished pair of clicks.
Handle gRunaroundFrame = 0;  // the frame chosen by the tool's first click

// Edges are inclusive: a box from 10 to 19 is 10 wide, hence the + 1 where a picture is scaled to
// its box.
struct Box {
  int left, top, right, bottom;
};

Box objectBoxOf(const std::uint8_t* r) {
  return {i16At(r, kObjBox), i16At(r, kObjBox + 2), i16At(r, kObjBox + 4), i16At(r, kObjBox + 6)};
}

// A rectangle without a frame id is a plain box: it can be an obstacle, but holds no text to wrap.
bool isTextFrame(const std::uint8_t* r) {
  return r[kObjType] == static_cast<std::uint8_t>(ObjectType::Rectangle) && u16At(r, kObjFrameId) != 0;
}

// Both values are twips from the frame's edge, and the larger one stays: at 300, a demand for 200
// changes nothing.
void raise(std::uint8_t* line, std::size_t at, int value) {
  if (value > i16At(line, at)) putU16(line, at, static_cast<std::uint16_t>(value));
}

// The scanned width of white pixel columns from the row's text-facing edge: -1 when the row is white.
int whiteRun(const std::uint8_t* row, int width, bool fromLeft) {
  const int bytes = bitmapRowBytes(width);
  if (fromLeft) {
    for (int b = 0; b < bytes; ++b) {
      std::uint8_t v = row[b];
      // The unused low bits of the last byte are forced to white, so stray padding never counts as
      // black.
      if (b == bytes - 1 && width % 8) v |= static_cast<std::uint8_t>(0xFF >> (width % 8));
      if (v != 0xFF) return 8 * b + countWhiteBits(v, 1);
    }
    return -1;
  }
  // From the right the padding comes first, so it is set to white, counted with the rest and taken
  // off again. With width 12 in 2 bytes, pad is 4; a last byte of 0xBF ends in six 1 bits, which
  // leaves 2 white columns.
  const int pad = bytes * 8 - width;
  for (int b = bytes - 1; b >= 0; --b) {
    std::uint8_t v = row[b];
    if (b == bytes - 1 && pad) v |= static_cast<std::uint8_t>((1u << pad) - 1);
    if (v != 0xFF) return 8 * (bytes - 1 - b) + countWhiteBits(v, 0) - pad;
  }
  return -1;
}

// The bitmap of a picture as the screen shows it: a picture shown scaled to its box is scanned in its
// screen copy, made here (and kept for the screen) when there is none yet; without memory for it, the
// picture's own bitmap.
Handle shownBitmap(std::uint8_t* r) {
  if (const Handle copy = u16At(r, kObjScreenCopy); copy != 0) return copy;
  const Handle own = u16At(r, kObjData);
  if (r[kObjScaledFlag] == 0) return own;
  const Box o = objectBoxOf(r);
  // Whatever the user's scale options say, the copy must fill the whole box, so that its rows and
  // columns match view units one to one.
  const auto flags = static_cast<std::uint16_t>((editorState().pictureScaleOptions | kScaleWholeTarget) & ~kScaleReplaceMode);
  const ObjectViewHooks& hooks = objectViewHooks();
  // A failed allocation must come back as 0 here instead of ending the program; the program's
  // handler is put back right after the call.
  globalSetFatalHandler(noFatalHandler);
  const Handle copy = scaleBitmapHandle(own, o.right - o.left + 1, o.bottom - o.top + 1, -1, -1, 0, flags, 0, 32767);
  globalSetFatalHandler(hooks.programFatal ? hooks.programFatal : noFatalHandler);
  if (copy == 0) return own;
  // From here on the record holds the copy, and later calls return it without scaling again.
  putU16(r, kObjScreenCopy, copy);
  return copy;
}

// The smallest white run over the rows of the obstacle's bitmap in the band; -1 when all are white.
int pictureEdge(std::uint8_t* r, int top, int bottom, bool fromLeft) {
  const Box o = objectBoxOf(r);
  const Handle bitmapHandle = shownBitmap(r);
  const auto* bitmap = bitmapHandle ? static_cast<const std::uint8_t*>(globalLock(bitmapHandle)) : nullptr;
  if (!bitmap) return -1;
  const int width = bitmapWidth(bitmap), height = bitmapHeight(bitmap);
  int edge = -1;
  // Only rows that lie both in the text line's band and in the picture's box count. The row
  // nearest to the text decides, as the whole text line gets a single indent.
  for (int y = std::max(top, o.top); y <= std::min(bottom, o.bottom); ++y) {
    const int row = y - o.top;
    if (row < 0 || row >= height || width <= 0) continue;
    const int w = whiteRun(bitmapRow(bitmap, row), width, fromLeft);
    if (w >= 0 && (edge < 0 || w < edge)) edge = w;
  }
  globalUnlock(bitmapHandle);
  return edge;
}

// Handles an obstacle of type Line, given by its end points, for the band left..right,
// top..bottom. The text keeps the wider side. A horizontal line has no side to choose and is
// passed over, which also keeps the slope below from being 0 when it is divided by.
void wrapLineByLine(std::uint8_t* line, int x1, int y1, int x2, int y2, int left, int top, int right, int bottom) {
  if (y1 == y2) return;
  if (x1 == x2) {
    if (!(left < x1 && x1 < right)) return;
    // With a band of 100..300 and the line at 250, dl is 150 and dr is 50, so the text stays left
    // and the right indent becomes 50 view units in twips.
    const int dl = x1 - left, dr = right - x1;
    if (dl > dr) {
      putU16(line, kLineRightIndent, static_cast<std::uint16_t>(viewToTwipsX(dr)));
    } else {
      putU16(line, kLineLeftIndent, static_cast<std::uint16_t>(viewToTwipsX(dl)));
    }
    return;
  }
  const float m = static_cast<float>(y2 - y1) / static_cast<float>(x2 - x1);
  const float k = static_cast<float>(y2) - m * static_cast<float>(x2);
  // xa and xb are where the course crosses the band's top and bottom; xq and xr are its ends,
  // whose middle picks the side. Choosing by the middle of the whole course, not of this band,
  // keeps text lines of equal width on the same side all along a slanted line.
  const int xa = static_cast<int>((static_cast<float>(top) - k) / m);
  const int xb = static_cast<int>((static_cast<float>(bottom) - k) / m);
  const int xq = static_cast<int>((static_cast<float>(y1) - k) / m);
  const int xr = static_cast<int>((static_cast<float>(y2) - k) / m);
  const int mid = std::min(xq, xr) + std::abs(xr - xq) / 2;
  const int dl = std::abs(mid - left), dr = std::abs(right - mid);
  if (dl > dr) {
    // The crossing nearer to the text is taken, so the full height of the band is clear. For a
    // line from (100,0) to (200,100) and a band 0..200 by 20..40, the crossings are 120 and 140,
    // the middle is 150, and the right indent is 200 - 120 = 80.
    const int x = std::min(xa, xb);
    if (left < x && x < right) raise(line, kLineRightIndent, viewToTwipsX(right - x));
  } else {
    const int x = std::max(xa, xb);
    if (x > left) raise(line, kLineLeftIndent, viewToTwipsX(x - left));
  }
}

}  // namespace

// 0xE5 is 1110 0101: 3 from the high bit, 1 from the low bit. 0xFF gives 8 either way.
int countWhiteBits(std::uint8_t byte, int direction) {
  int n = 0;
  if (direction == 1) {
    for (int bit = 7; bit >= 0 && (byte >> bit & 1); --bit) ++n;
  } else {
    for (int bit = 0; bit <= 7 && (byte >> bit & 1); ++bit) ++n;
  }
  return n;
}

void indentLineForObstacle(int left, int top, int right, int bottom, Handle obstacle, std::uint8_t* line,
                           const std::uint8_t* frame) {
  auto* r = static_cast<std::uint8_t*>(globalLock(obstacle));
  if (!r) return;
  // Marked before any test of position, so an obstacle that touches no line now is still found by
  // rewrapAllFrames, which reads the mark from kObjFlagsByte.
  r[kObjFlagsByte] |= kObstacleMark;
  r[kObjFlags] |= kObstacleMark;
  const auto type = static_cast<ObjectType>(r[kObjType]);
  const Box o = objectBoxOf(r);
  // A picture file without loaded data, or of another kind, has no bitmap to scan and is treated
  // as a box.
  const bool picture = type == ObjectType::Bitmap ||
                       (type == ObjectType::PictureFile && u16At(r, kObjData) != 0 &&
                        (r[kObjPictureKind] == 6 || r[kObjPictureKind] == 8 || r[kObjPictureKind] == 10));
  if (type == ObjectType::Line) {
    // The end points may come in either vertical order, hence max and min.
    if (!(std::max(o.top, o.bottom) < top || std::min(o.top, o.bottom) > bottom))
      wrapLineByLine(line, o.left, o.top, o.right, o.bottom, left, top, right, bottom);
    globalUnlock(obstacle);
    return;
  }
  if (o.top > bottom || o.bottom < top || o.right < left || o.left > right) {
    globalUnlock(obstacle);
    return;
  }
  bool keepLeft = false;  // the text keeps the left part: the right indent grows
  if (o.left > left && o.right >= right) {
    keepLeft = true;
  } else if (o.left <= left && o.right < right) {
    keepLeft = false;
  } else if (o.left <= left && o.right >= right) {
    globalUnlock(obstacle);
    return;
  } else {
    // The box lies inside the band, so the text takes the wider side, the right one on a tie. Band
    // 100..400 with box 200..250 leaves 100 and 150: the text goes right.
    keepLeft = o.left - left > right - o.right;
  }
  if (picture) {
    // The scan starts from the picture's side that faces the text. A result of -1, nothing black
    // in the band, leaves the line as it was.
    const int edge = pictureEdge(r, top, bottom, keepLeft);
    if (edge >= 0) {
      const int frameLeft = twipsToViewX(i16At(frame, kFrameBox)), frameRight = twipsToViewX(i16At(frame, kFrameBox + 4));
      if (keepLeft) {
        // Measured from the frame's edge, not the band's, so the old indent is not added. With
        // frameRight 400, o.left 300 and edge 20, black starts at 320 and the indent of 81 ends
        // the text at 319.
        raise(line, kLineRightIndent, viewToTwipsX(frameRight - o.left - edge + 1));
      } else {
        raise(line, kLineLeftIndent, viewToTwipsX(o.right - edge + 1 - frameLeft));
      }
    }
  } else if (keepLeft) {
    // The band already starts inside the old indent, so the old indent is added to get the
    // distance from the frame's edge.
    raise(line, kLineRightIndent, i16At(line, kLineRightIndent) + viewToTwipsX(right - o.left));
  } else {
    raise(line, kLineLeftIndent, i16At(line, kLineLeftIndent) + viewToTwipsX(o.right - left));
  }
  globalUnlock(obstacle);
}

void wrapFrameAroundObject(Handle frameObject, Handle obstacle, int defer, int redraw) {
  const auto* r = static_cast<const std::uint8_t*>(globalLock(frameObject));
  if (!r) return;
  const std::uint16_t id = isTextFrame(r) ? u16At(r, kObjFrameId) : 0;
  globalUnlock(frameObject);
  const Handle frameHandle = id ? getFrameRecord(id) : 0;
  if (frameHandle == 0) return;
  // The loop needs line tops and heights, which exist only after composition.
  if (isFrameComposed(id) == 0) composeThroughFrame(id);
  auto* frame = static_cast<std::uint8_t*>(globalLock(frameHandle));
  if (!frame) return;
  int count = i16At(frame, kFrameLineCount);
  for (int n = 1; n <= count; ++n) {
    std::uint8_t* line = frame + frameLineOffset(n);
    const int fl = i16At(frame, kFrameBox), ft = i16At(frame, kFrameBox + 2), fr = i16At(frame, kFrameBox + 4);
    const int left = twipsToViewX(fl + i16At(line, kLineLeftIndent));
    const int right = twipsToViewX(fr - i16At(line, kLineRightIndent));
    const int top = twipsToViewY(ft + i16At(line, kLineTop));
    const int bottom = twipsToViewY(ft + i16At(line, kLineTop) + i16At(line, kLineHeight));
    indentLineForObstacle(left, top, right, bottom, obstacle, line, frame);
    if (defer == 0) {
      // A narrowed line pushes text into the following ones, so each line is composed before the
      // next is measured. That can change the number of lines and the record itself, hence the new
      // lock and count.
      globalUnlock(frameHandle);
      composeFrame(id, -1);
      frame = static_cast<std::uint8_t*>(globalLock(frameHandle));
      if (!frame) return;
      count = i16At(frame, kFrameLineCount);
    }
  }
  putU16(frame, kFrameFlags, u16At(frame, kFrameFlags) & 0x00FE);
  globalUnlock(frameHandle);
  markModified();
  if (redraw) redrawPageView();
}

void wrapFramesAroundObject(Handle obstacle) {
  const auto* r = static_cast<const std::uint8_t*>(globalLock(obstacle));
  if (!r) return;
  const Box o = objectBoxOf(r);
  globalUnlock(obstacle);
  // The box is copied out and the obstacle unlocked first, as indentLineForObstacle locks it again
  // for each line.
  const int rect[4] = {o.left, o.top, o.right, o.bottom};
  for (int n = 0; n < countofKARDOObject(); ++n) {
    const Handle object = getPageObject(n);
    const auto* f = object ? static_cast<const std::uint8_t*>(globalLock(object)) : nullptr;
    const bool frame = f && isTextFrame(f);
    if (f) globalUnlock(object);
    if (frame && object != obstacle && boxesIntersect(object, rect)) wrapFrameAroundObject(object, obstacle, 0, 0);
  }
}

void rewrapAllFrames() {
  const bool editing = isEditingText();
  if (editing) {
    enableHyphenation();
    hideTextCursor();
    if (const Handle h = getFrameRecord(editedFrameId())) {
      if (auto* f = static_cast<std::uint8_t*>(globalLock(h))) {
        putU16(f, kFrameFlags, u16At(f, kFrameFlags) & 0x00FE);
        globalUnlock(h);
      }
    }
  }
  // Clearing is a pass of its own: done inside the next loop, it would wipe indents that an
  // earlier obstacle had just set. The next loop relies on the marks outliving it.
  for (int n = countofKARDOObject() - 1; n >= 0; --n) clearObjectRunaround(getPageObject(n));
  for (int n = countofKARDOObject() - 1; n >= 0; --n) {
    const Handle object = getPageObject(n);
    const auto* r = object ? static_cast<const std::uint8_t*>(globalLock(object)) : nullptr;
    const bool marked = r && (r[kObjFlagsByte] & kObstacleMark) != 0;
    if (r) globalUnlock(object);
    if (marked) wrapFramesAroundObject(object);
  }
  redrawPageView();
  if (editing) {
    disableHyphenation();
    toggleTextCursor(1);
  }
  gRunaroundFrame = 0;
}

void runaroundClick(Handle object, int shift) {
  const auto message = [](int id) {
    if (textEditorHooks().errorMessage) textEditorHooks().errorMessage(id);
  };
  const auto* r = object ? static_cast<const std::uint8_t*>(globalLock(object)) : nullptr;
  const int type = r ? r[kObjType] : -1;
  const bool frame = r && isTextFrame(r);
  if (r) globalUnlock(object);
  if (gRunaroundFrame != 0) {
    const Handle chosen = gRunaroundFrame;
    // Reset before anything is checked, so a second click ends the pair even when it hits the same
    // frame or something that cannot be an obstacle.
    gRunaroundFrame = 0;
    if (object == chosen) return;
    if (type == 2 || type == 3 || type == 4 || type == 5 || type == 9 || type == 11) {
      wrapFrameAroundObject(chosen, object, shift, 1);
      if (textEditorHooks().endTool) textEditorHooks().endTool();
    } else {
      message(lytres::kNotAnObstacle.id);
    }
    return;
  }
  if (!frame) {
    message(lytres::kNoTextFrame.id);
    return;
  }
  gRunaroundFrame = object;
  editorState().selectedObject = object;
  if (textEditorHooks().statusMessage) textEditorHooks().statusMessage(lytres::kRunAroundObstaclePrompt.id);
}
