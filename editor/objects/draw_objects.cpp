// Drawing the page's objects by type, their visibility tests, and the services the shared code calls.
#include <algorithm>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/doc_header.h"
#include "document/model/document.h"
#include "document/model/page_objects.h"
#include "document/model/record_bytes.h"
#include "document/pagenumbers/page_numbers.h"
#include "document/stories/stories.h"
#include "document/stories/story_records.h"
#include "editor/objects/object_drawing.h"
#include "editor/objects/object_geometry.h"
#include "editor/objects/page_objects_view.h"
#include "editor/text/frame_render.h"
#include "editor/toolbox/icon_file.h"
#include "editor/view/page_view.h"
#include "editor/workspace/workspace.h"
#include "foundation/input/devices.h"
#include "foundation/menus/menu_engine.h"
#include "foundation/scrollbars/view_scrolling.h"
#include "foundation/services/program_services.h"
#include "foundation/tables/block_access.h"
#include "foundation/video/video_binding.h"

using doc::i16At;
using doc::u16At;
using doc::u32At;

namespace {

// Routines supplied by other modules; the ones called here are optional and tested first.
ObjectViewHooks hooks;

struct Box {
  int x1, y1, x2, y2;
};

// The corners come as stored, four signed 16-bit words. They may be in reverse order, so callers
// that need a left and a right sort them.
Box objectBox(const std::uint8_t* r) {
  return {i16At(r, kObjBox), i16At(r, kObjBox + 2), i16At(r, kObjBox + 4), i16At(r, kObjBox + 6)};
}

// The box on screen.
Box screenBox(const std::uint8_t* r) {
  const Box b = objectBox(r);
  return {pageToScreenX(b.x1), pageToScreenY(b.y1), pageToScreenX(b.x2), pageToScreenY(b.y2)};
}

// Both ends of a range in order.
void order(int& a, int& b) {
  if (a > b) std::swap(a, b);
}

// Ends count as inside. The last test catches a span that covers the whole range: 50..300 has
// neither end in 100..200, yet overlaps it.
bool overlaps(int lo, int hi, int rangeLo, int rangeHi) {
  order(lo, hi);
  return inRange(lo, rangeLo, rangeHi) || inRange(hi, rangeLo, rangeHi) || (lo < rangeLo && hi > rangeHi);
}

// The clip comes back only through restore(); there is no destructor to do it, so each way out
// after a change needs the call.
struct Clip {
  std::int16_t c[4];
  Clip() { videoGetClip(c); }
  void restore() const { videoSetClip(c[0], c[1], c[2], c[3]); }
};

// With a partial redraw, the clip narrowed to the redraw rectangle for one object.
void narrowClipForObject() {
  if (editorState().redraw.fullRedraw == 0) {
    std::int16_t c[4];
    videoGetClip(c);
    const PageViewRect& r = editorState().redraw.redrawRect;
    // Intersects the clip already set with the rectangle, never widening it: 0..300 and 100..500
    // across give 100..300.
    videoSetClip(std::max<int>(c[0], r.left), std::max<int>(c[1], r.top), std::min<int>(c[2], r.right),
                 std::min<int>(c[3], r.bottom));
  }
}

void outlinePasses(Box b, int width) {
  // Sorted first because each pass steps inward. A box from 10 to 50 with width 3 is drawn at
  // 10..50, 11..49 and 12..48; width 0 draws nothing.
  order(b.x1, b.x2);
  order(b.y1, b.y2);
  for (int pass = 0; pass < width; ++pass) {
    videoDrawBox(kShapeOutline, b.x1 + pass, b.y1 + pass, b.x2 - pass, b.y2 - pass);
  }
}

void drawLineObject(std::uint8_t* r) {
  int width = r[kObjLineWidth];
  if (width < 1 || width > 4) {
    width = 1;
    // The corrected width is written into the record, so that other code reading it, such as the
    // redraw and outline routines, agrees with what is drawn.
    r[kObjLineWidth] = 1;
  }
  setObjectPen(r);
  // The ends are left unsorted: sorting x and y separately would flip a line that runs up to the
  // right.
  Box b = screenBox(r);
  const bool horizontal = b.y1 == b.y2;
  for (int pass = 0; pass < width; ++pass) {
    videoMoveTo(b.x1, b.y1);
    videoLineTo(b.x2, b.y2);
    if (horizontal) {
      ++b.y1, ++b.y2;
    } else {
      ++b.x1, ++b.x2;
    }
  }
}

void drawRectangleObject(std::uint8_t* r) {
  const Clip kept;
  narrowClipForObject();
  setObjectPen(r);
  const int width = r[kObjLineWidth];
  Box b = screenBox(r);
  order(b.x1, b.x2);
  order(b.y1, b.y2);
  outlinePasses(b, width);
  // Fills only when something remains inside the border. With width 4, a side from 10 to 20 leaves
  // 14..16, while 10 to 16 would leave 14..12 and is not filled.
  if (r[kObjFill] != 0 && b.x1 + width <= b.x2 - width && b.y1 + width <= b.y2 - width) {
    videoSetColor(kMonoScreenColor);
    videoSetFillPattern(r + kObjPattern);
    videoDrawBox(kShapeFilled, b.x1 + width, b.y1 + width, b.x2 - width, b.y2 - width);
    resetFill();
  }
  if (const std::uint16_t frameId = u16At(r, kObjFrameId); frameId != 0) {
    // The text has to be composed up to this frame before its lines can be drawn. It comes after
    // the fill, which would otherwise cover it; a nonzero result is treated as memory having run
    // out.
    if (composeThroughFrame(frameId) != 0) {
      programServices().fatalOutOfMemory();
    } else {
      drawFrameText(frameId);
      drawOverflowMark(getFrameRecord(frameId));
    }
  }
  kept.restore();
}

// The four quarter arcs of a rounded box's corners, each in the square of side 2 * radius at its corner.
void cornerArcs(int shape, Box b, int radius) {
  // The last argument picks the quarter: 1 upper right, 2 upper left, 4 lower left, 8 lower right.
  // A radius of 5 gives squares of side 10.
  const int d = 2 * radius;
  videoDrawArc(shape, b.x1, b.y1, b.x1 + d, b.y1 + d, 2);
  videoDrawArc(shape, b.x2 - d, b.y1, b.x2, b.y1 + d, 1);
  videoDrawArc(shape, b.x1, b.y2 - d, b.x1 + d, b.y2, 4);
  videoDrawArc(shape, b.x2 - d, b.y2 - d, b.x2, b.y2, 8);
}

void roundedOutline(Box b, int radius) {
  cornerArcs(kShapeOutline, b, radius);
  // The straight edges start and stop one radius from the corners, where the arcs end.
  videoMoveTo(b.x1 + radius, b.y1);
  videoLineTo(b.x2 - radius, b.y1);
  videoMoveTo(b.x1 + radius, b.y2);
  videoLineTo(b.x2 - radius, b.y2);
  videoMoveTo(b.x1, b.y1 + radius);
  videoLineTo(b.x1, b.y2 - radius);
  videoMoveTo(b.x2, b.y1 + radius);
  videoLineTo(b.x2, b.y2 - radius);
}

void fillRoundedBox(Box b, int radius) {
  cornerArcs(kShapeFilled, b, radius);
  // Between the quarter discs go a middle strip of full height and two side strips that stop a
  // radius short of top and bottom, which leaves the corners round.
  videoDrawBox(kShapeFilled, b.x1 + radius, b.y1, b.x2 - radius, b.y2);
  videoDrawBox(kShapeFilled, b.x1, b.y1 + radius, b.x1 + radius, b.y2 - radius);
  videoDrawBox(kShapeFilled, b.x2 - radius, b.y1 + radius, b.x2, b.y2 - radius);
}

void drawRoundedRectangleObject(std::uint8_t* r) {
  constexpr int kRadius = 5;
  const Clip kept;
  narrowClipForObject();
  Box b = screenBox(r);
  order(b.x1, b.x2);
  order(b.y1, b.y2);
  if (r[kObjFill] != 0) {
    std::uint8_t inverted[8];
    // Here the pattern is drawn in colour 0 with its bits flipped, where the rectangle and ellipse
    // use it as stored in kMonoScreenColor.
    for (int i = 0; i < 8; ++i) inverted[i] = static_cast<std::uint8_t>(~r[kObjPattern + i]);
    videoSetFillPattern(inverted);
    videoSetColor(0);
    fillRoundedBox(b, kRadius);
  }
  const int width = r[kObjLineWidth];
  for (int pass = 0; pass < width; ++pass) {
    const int radius = std::max(kRadius - pass, 0);
    // The style of alternating dots gets a solid outline in kMonoScreenColor first, so that its
    // gaps do not show whatever lies beneath.
    if (u16At(r, kObjLineStyle) == 0xAAAA) {
      videoSetColor(kMonoScreenColor);
      videoSetLineStyle(kLineStyleSolid);
      roundedOutline(b, radius);
    }
    setObjectPen(r);
    roundedOutline(b, radius);
  }
  resetFill();
  kept.restore();
}

void drawEllipseObject(std::uint8_t* r) {
  setObjectPen(r);
  Box b = screenBox(r);
  order(b.x1, b.x2);
  order(b.y1, b.y2);
  const PageView& v = pageView();
  // Vertical test only; nothing has been drawn or filled yet, and drawObject resets the line style
  // afterwards.
  if (b.y1 > v.viewBottom || b.y2 < v.viewTop) return;
  const int width = r[kObjLineWidth];
  if (r[kObjFill] != 0) {
    // The fill reaches the innermost outline pass, leaving no gap: with width 3 both are inset by
    // 2.
    const int inset = std::max(width - 1, 0);
    videoSetFillPattern(r + kObjPattern);
    videoSetColor(kMonoScreenColor);
    videoDrawEllipse(kShapeFilled, b.x1 + inset, b.y1 + inset, b.x2 - inset, b.y2 - inset);
    // The fill changed the colour, so the pen is set again before the outline.
    setObjectPen(r);
  }
  for (int pass = 0; pass < width; ++pass) {
    videoDrawEllipse(kShapeOutline, b.x1 + pass, b.y1 + pass, b.x2 - pass, b.y2 - pass);
  }
  resetFill();
}

void drawFieldObjectBox(Handle object) {
  // May enlarge or shift the box, so it has to run before the box is read for the outline.
  fitTextObject(object);
  auto* r = static_cast<std::uint8_t*>(globalLock(object));
  if (!r) return;
  setObjectPen(r);
  outlinePasses(screenBox(r), r[kObjLineWidth]);
  globalUnlock(object);
  drawFieldObject(object);
}

}  // namespace

void setObjectViewHooks(const ObjectViewHooks& h) { hooks = h; }
ObjectViewHooks& objectViewHooks() { return hooks; }

void putMonoImage(int x, int y, const void* image, std::uint16_t mode) {
  VideoState* video = videoGetState();
  // An image wholly outside the clip would draw nothing: the glyphs of a line a narrow band cuts.
  const auto* size = static_cast<const std::uint8_t*>(image);
  if (video && (x > video->clipX2 || y > video->clipY2 || x + u16At(size, 0) <= video->clipX1 ||
                y + u16At(size, 2) <= video->clipY1))
    return;
  if (video && video->colorClass > 2) {
    // The depth is set to 1 just for this call, so that the one-bit image is not read as a colour
    // one, and then put back for other drawing.
    const std::uint16_t depth = video->colorDepth;
    video->colorDepth = 1;
    videoPutImage(x, y, image, mode);
    video->colorDepth = depth;
  } else {
    videoPutImage(x, y, image, mode);
  }
}

void redrawPageContents() {
  // While a frame is being edited, the cursor's screen position is updated before the page is
  // drawn.
  if (editorState().editedFrame != 0 && hooks.updateCursorScreenPos) hooks.updateCursorScreenPos();
  drawPageObjects();
  updateScrollThumbs();
}

void reloadCurrentPage() {
  clearPageView();
  // The selection refers to objects about to be freed, so it is dropped first. No marks need
  // erasing, since the view has just been cleared.
  editorState().selectedObject = 0;
  if (editorState().multiSelection != 0) globalFree(editorState().multiSelection);
  editorState().multiSelection = 0;
  if (hooks.showWaitCursor) hooks.showWaitCursor();
  freePageObjects();
  // Pages count from 1 in the document state and from 0 here.
  readKARDOPage(documentState().currentPage - 1, 1);
  if (hooks.restoreToolCursor) hooks.restoreToolCursor();
  redrawPageContents();
}

bool inRange(int v, int low, int high) { return low <= v && v <= high; }

// Compares in page view units, unlike isObjectInRedrawRect, which compares screen coordinates. The
// caller holds the record locked.
bool isObjectInView(const std::uint8_t* r) {
  const Box b = objectBox(r);
  const ViewArea& a = pageView().visible;
  return overlaps(b.y1, b.y2, a.top, a.bottom) && overlaps(b.x1, b.x2, a.left, a.right);
}

namespace {

bool meetsScreenRect(const std::uint8_t* r, const PageViewRect& rect) {
  Box b = screenBox(r);
  order(b.x1, b.x2);
  order(b.y1, b.y2);
  if (static_cast<ObjectType>(r[kObjType]) == ObjectType::Line) b.y2 += r[kObjLineWidth];
  return overlaps(b.y1, b.y2, rect.top, rect.bottom) && overlaps(b.x1, b.x2, rect.left, rect.right);
}

// The two top bits of the document's layer word. An object sharing a set bit in its flags is left
// out of drawing.
std::uint16_t hiddenLayers() { return static_cast<std::uint16_t>(documentWord(kHdrLayerWord, 0) & 0xC000); }

}  // namespace

bool isObjectInRedrawRect(const std::uint8_t* r) { return meetsScreenRect(r, editorState().redraw.redrawRect); }

bool otherObjectMeets(Handle except, const PageViewRect& rect) {
  const std::uint16_t layers = hiddenLayers();
  const int count = countofKARDOObject();
  for (int n = 0; n < count; ++n) {
    const Handle object = getPageObject(n);
    // The excepted object is treated like an absent one and skipped without being locked.
    const auto* r = object && object != except ? static_cast<const std::uint8_t*>(globalLock(object)) : nullptr;
    if (!r) continue;
    const bool meets = (u16At(r, kObjFlags) & layers) == 0 && meetsScreenRect(r, rect);
    globalUnlock(object);
    if (meets) return true;
  }
  return false;
}

void clipToRedrawRect() {
  const PageView& v = pageView();
  const PageViewRect& r = editorState().redraw.redrawRect;
  // The part of the redraw rectangle inside the view, so a partial redraw cannot paint over the
  // rulers or tools around it.
  videoSetClip(std::max(r.left, v.viewLeft), std::max(r.top, v.viewTop), std::min(r.right, v.viewRight),
               std::min(r.bottom, v.viewBottom));
}

void setObjectPen(const std::uint8_t* r) {
  // The colour byte is signed and widened with its sign: 0x0F stays 0x000F, 0xFF becomes 0xFFFF.
  videoSetColor(static_cast<std::uint16_t>(static_cast<std::int8_t>(r[kObjColour])));
  videoSetLineStyle(u16At(r, kObjLineStyle));
}

void resetFill() {
  const std::uint8_t* background = editorState().backgroundPattern;
  videoSetFillPattern(background ? background : kSolidPattern);
  videoSetColor(0);
}

void showStatusText(const char* text) {
  const Clip kept;
  // The clip is lifted for the message, since one set for the page view could cut it off, and
  // restored afterwards.
  videoResetClip();
  showStatusLine(text);
  kept.restore();
}

void drawObject(Handle object) {
  const auto* head = static_cast<const std::uint8_t*>(globalLock(object));
  if (!head) return;
  const auto type = static_cast<ObjectType>(head[kObjType]);
  // Released after reading the type because the field and picture routines take the object by
  // handle. The plain shapes lock it again for writing, as drawing a line may correct its width.
  globalUnlock(object);
  if (type == ObjectType::PageNumber || type == ObjectType::HeaderFooter) {
    drawFieldObjectBox(object);
  } else if (type == ObjectType::Bitmap || type == ObjectType::PictureFile) {
    drawPictureObject(object);
  } else if (auto* r = static_cast<std::uint8_t*>(globalLock(object))) {
    switch (type) {
      case ObjectType::Line: drawLineObject(r); break;
      case ObjectType::Rectangle: drawRectangleObject(r); break;
      case ObjectType::RoundedRectangle: drawRoundedRectangleObject(r); break;
      case ObjectType::Ellipse: drawEllipseObject(r); break;
      default: break;
    }
    globalUnlock(object);
  }
  // Keeps a dashed style from carrying over to whatever is drawn next.
  videoSetLineStyle(kLineStyleSolid);
}


void drawPageObjects() {
  hideMouse();
  const std::uint16_t colour = videoGetColor();
  const bool full = editorState().redraw.fullRedraw != 0;
  if (full) {
    clipToView();
  } else {
    clipToRedrawRect();
  }
  const std::uint16_t layers = hiddenLayers();
  const int count = countofKARDOObject();
  // List order is stacking order: later entries are drawn over earlier ones.
  for (int n = 0; n < count; ++n) {
    const Handle object = getPageObject(n);
    const auto* r = object ? static_cast<const std::uint8_t*>(globalLock(object)) : nullptr;
    if (!r) continue;
    const bool hidden = (u16At(r, kObjFlags) & layers) != 0;
    const bool visible = !hidden && (full ? isObjectInView(r) : isObjectInRedrawRect(r));
    globalUnlock(object);
    if (visible) drawObject(object);
  }
  // Leaves the clip fully open, not as it was found; callers that need theirs save it themselves.
  videoResetClip();
  videoSetColor(colour);
  videoSetLineStyle(kLineStyleSolid);
  showMouse();
}

void drawOverflowMark(Handle frameHandle) {
  // The mark is drawn at full size only, not in a reduced view.
  if (frameHandle == 0 || editorState().reductionFactor != 1.0f) return;
  const auto* frame = static_cast<const std::uint8_t*>(globalLock(frameHandle));
  if (!frame) return;
  bool overflows = false;
  // Only the last frame of a chain can overflow; text that does not fit an earlier one goes on in
  // the next.
  if (u16At(frame, kFrameNext) == 0) {
    std::uint32_t storyLength = 0;
    if (const Handle story = getStoryRecord(u16At(frame, kFrameStory)); story != 0) {
      if (const auto* s = static_cast<const std::uint8_t*>(globalLock(story))) {
        storyLength = u32At(s, kStoryLength);
        globalUnlock(story);
      }
    }
    const int lines = i16At(frame, kFrameLineCount);
    if (lines > 0) {
      const std::uint8_t* last = frame + frameLineOffset(lines);
      // The end of the last line, with an allowance of 2, is held against the story's length. A
      // line starting at 100 with 40 characters gives 142: a story of 142 fits, one of 143
      // overflows.
      overflows = u32At(last, kLineStart) + last[kLineCount] + 2 < storyLength;
    } else {
      // A frame without lines overflows when there is story text left at its start.
      overflows = u32At(frame, kFrameTextStart) < storyLength;
    }
  }
  // The frame record keeps its box in twips, so it is converted to view units and then to the
  // screen.
  const int right = pageToScreenX(twipsToViewX(i16At(frame, kFrameBox + 4)));
  const int bottom = pageToScreenY(twipsToViewY(i16At(frame, kFrameBox + 6)));
  globalUnlock(frameHandle);
  if (!overflows) return;
  const Clip kept;
  clipToView();
  drawIcon(right - 31, bottom - 31, kOverflowIcon);
  kept.restore();
}

void fitTextObject(Handle object) {
  // The measures read the record through block access too, so it stays locked across them.
  tables::BlockAccess record(object);
  if (!record) return;
  std::uint8_t* r = record.bytes().data();
  const auto type = static_cast<ObjectType>(r[kObjType]);
  std::int16_t box[4] = {};
  if (type == ObjectType::HeaderFooter) {
    measureHeaderFooter(box, object);
  } else if (type == ObjectType::PageNumber) {
    // On page 3 of a document numbered from 5, the number measured is 7.
    measurePageNumber(box, documentState().currentPage + documentState().firstPageNumber - 1);
  } else {
    return;
  }
  const int w = twipsToViewX(box[2]) + 1, h = twipsToViewY(box[3]) + 1;
  ObjectBox b = readObjectBox(r);
  const ObjectBox old = b;
  // The box only grows to hold the text; one the user made larger keeps its size.
  if (b.right - b.left < w) b.right = b.left + w;
  if (b.bottom - b.top < h) b.bottom = b.top + h;
  const int pageW = getPageWidth(), pageH = getPageHeight();
  if (pageW > 0 && b.right >= pageW) {
    // Slides the box back whole, keeping its width. With a page 600 wide and a right side of 610,
    // over is 11 and the right side becomes 599.
    const int over = b.right - (pageW - 1);
    b.left -= over, b.right -= over;
  }
  if (pageH > 0 && b.bottom >= pageH) {
    const int over = b.bottom - (pageH - 1);
    b.top -= over, b.bottom -= over;
  }
  // This runs on each drawing of a field, so the page is marked modified only when the box really
  // changed.
  if (b != old) {
    writeObjectBox(r, b);
    markPageModified();
  }
}
