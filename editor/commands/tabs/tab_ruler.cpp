// The tab ruler dialog 1601 (1602 in video mode 6).
#include "editor/commands/tabs/tab_ruler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/record_bytes.h"
#include "document/stories/story_records.h"
#include "editor/commands/tabs/tab_stops.h"
#include "editor/commands/type/frame_attributes.h"
#include "editor/objects/page_objects_view.h"
#include "editor/resources/lyt_resources.h"
#include "editor/shell/editor_shell.h"
#include "editor/shell/messages.h"
#include "editor/state/editor_state.h"
#include "editor/workspace/workspace.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/dialogs/text_field.h"
#include "foundation/input/cursors.h"
#include "foundation/input/devices.h"
#include "foundation/input/events.h"
#include "foundation/input/regions.h"
#include "foundation/screen/cell_screen.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "foundation/video/video_binding.h"

namespace {

// Runs a modal dialog in which the 16 tab stops of a frame are placed on a ruler that scrolls when
// it is wider than the dialog's band. runTabRulerDialog copies the stops out of the frame,
// tabRulerDialog edits that copy, and only a result of 13 leads to a question about the scope and
// to writing them back. The drawing and mouse functions share gRuler, which points at the stops
// being edited and holds layout, scroll offset and handles for one dialog at a time.
// setTabRulerLayout must fill it before the bitmap is built or the dialog opened. A ruler pixel is
// the screen x minus bandLeft plus scroll.
struct Ruler {
  TabStops* stops = nullptr;
  int length = 0;         // pixels
  int left = 0, top = 0;  // screen position of the ruler's pixel 0 (before scrolling)
  int bandLeft = 0, bandRight = 0;
  int visible = 0;  // pixels of the ruler on screen
  int scroll = 0;
  int markerHeight = 6;
  // Region of the chosen kind button: 3 adds stops with the letter L, 4 with D.
  int kindRegion = 3;
  // -1 matches no mouse column, so the first readout is drawn.
  int lastReadoutX = -1;
  // Thumb position last drawn, from 1 to 100; drawScrollThumb needs it along with the new one.
  int thumb = 1;
  Handle bitmap = kNoHandle;
  Handle scrollRegions = kNoHandle;  // the scroll bar's six regions, when the ruler does not fit
} gRuler;

// The ruler strip is 16 pixels high, with a gap of 2 below it: a top of 88 puts the markers at
// 106.
int markerTop() { return gRuler.top + 16 + 2; }

// x is the tip and the centre of the triangle, which widens by one pixel on each side every second
// row. A height of 6 gives a base 5 pixels wide, a height of 8 one of 7. The outline form draws
// the two sides and a closed last row.
void drawTabMarker(bool filled, int x, int y) {
  const int h = gRuler.markerHeight;
  for (int row = 0; row < h; ++row) {
    const int half = row / 2;
    if (filled || row == h - 1) {
      videoLine(x - half, y + row, x + half, y + row);
    } else {
      videoPutPixel(x - half, y + row);
      videoPutPixel(x + half, y + row);
    }
  }
}

void drawTabMarkers() {
  // The pointer is hidden while the band is drawn, so that it neither gets painted over nor leaves
  // old pixels behind when it moves.
  hideMouse();
  const std::uint16_t kept = videoGetColor();
  videoSetColor(7);
  videoSetFillPattern(kGreyPattern);
  // The whole band is cleared first, which is how removed or moved stops disappear.
  videoDrawBox(kShapeFilled, gRuler.bandLeft, markerTop(), gRuler.bandLeft + gRuler.visible - 1, markerTop() + gRuler.markerHeight - 1);
  videoSetColor(0);
  const TabStops& s = *gRuler.stops;
  for (int n = 0; n < 16; ++n) {
    // Positions from unused() upward stand for empty slots.
    if (s.positions[n] >= s.unused()) continue;
    // Stops are stored in twips; a stop scrolled out of view gives an offset below 0 or beyond the
    // visible width and is skipped.
    const int offset = s.positions[n] / kTwipsPerRulerPixel - gRuler.scroll;
    if (offset < 0 || offset >= gRuler.visible) continue;
    drawTabMarker(s.letters[n] == 'D', gRuler.bandLeft + offset, markerTop());
  }
  videoSetColor(kept);
  showMouse();
}

void drawTabRuler() {
  hideMouse();
  const auto* image = static_cast<const std::uint8_t*>(globalLock(gRuler.bitmap));
  if (image != nullptr) {
    // The bitmap holds the whole ruler and is drawn shifted left by the scroll offset, so the clip
    // keeps the parts outside the band off the dialog.
    videoSetClip(gRuler.bandLeft, gRuler.top, gRuler.bandLeft + gRuler.visible - 1, gRuler.top + 15);
    videoSetColor(7);
    videoSetFillPattern(nullptr);
    videoDrawBox(kShapeFilled, gRuler.bandLeft, gRuler.top, gRuler.bandLeft + gRuler.visible - 1, gRuler.top + 15);
    putMonoImage(gRuler.bandLeft - gRuler.scroll, gRuler.top, image, 3);
    videoResetClip();
    globalUnlock(gRuler.bitmap);
  }
  showMouse();
}

// The mouse position over the ruler in the user's unit.
void showTabReadout(int x) {
  // The dialog calls this on every pass of its loop; an unmoved mouse costs no redraw.
  if (x == gRuler.lastReadoutX) return;
  gRuler.lastReadoutX = x;
  const int pixel = x - gRuler.bandLeft + gRuler.scroll;
  char text[32];
  // The ruler has 80 pixels to the inch. Pixel 160 reads as 2.0 inches, 12.0 picas or 50.0
  // millimeters.
  switch (editorState().workspace.measureUnit) {
    case kUnitPicas: std::snprintf(text, sizeof text, "%6.1f picas", pixel / 13.333); break;
    case kUnitCentimetres: std::snprintf(text, sizeof text, "%6.1f millimeters", pixel / 3.2); break;
    default: std::snprintf(text, sizeof text, "%6.1f inches", pixel / 80.0); break;
  }
  const DialogState& ds = dialogState();
  char padded[40];
  // Padding to 18 characters, the length of the millimeter text, wipes what a longer earlier
  // readout left. Starting 9 cells before column 30 centres it.
  std::snprintf(padded, sizeof padded, "%-18s", text);
  drawCellTextNormal(14, ds.originColumn + 30 - 9, padded);
}

bool overMarkerBand(int x, int y) {
  return x >= gRuler.bandLeft && x < gRuler.bandLeft + gRuler.visible && y >= markerTop() &&
         y < markerTop() + gRuler.markerHeight;
}

// Follows the mouse with an outline marker until the button is released; the ruler pixel of the release.
int followDrag(int x) {
  const std::uint16_t mode = videoGetWriteMode();
  // In XOR mode a second drawing of the same outline restores the pixels below it, so each move
  // draws the old place again and then the new one. Every outline needs its matching second
  // drawing before the mode is restored.
  videoSetWriteMode(kWriteModeXor);
  videoSetColor(7);
  int shown = x;
  hideMouse();
  drawTabMarker(false, shown, markerTop());
  showMouse();
  MouseState m;
  int y = markerTop();
  for (;;) {
    pollInput(0);
    getMouseEvent(&m);
    // Any code other than 2 ends the drag, and the position reported with it counts as the place
    // of release.
    if (m.code != 2) {
      x = m.x;
      y = m.y;
      break;
    }
    if (m.x != shown) {
      hideMouse();
      drawTabMarker(false, shown, markerTop());
      shown = m.x;
      drawTabMarker(false, shown, markerTop());
      showMouse();
      showTabReadout(shown);
    }
  }
  hideMouse();
  drawTabMarker(false, shown, markerTop());
  showMouse();
  videoSetWriteMode(mode);
  // The release may miss the ruler and marker band by up to 4 pixels above or below. Farther away,
  // or beside the band, the result is -1.
  const bool onRuler = x >= gRuler.bandLeft && x < gRuler.bandLeft + gRuler.visible && y >= gRuler.top - 4 &&
                       y < markerTop() + gRuler.markerHeight + 4;
  return onRuler ? x - gRuler.bandLeft + gRuler.scroll : -1;
}

void dragTabStop(int x, int i) {
  TabStops& s = *gRuler.stops;
  // The slot is emptied before the redraw, so the band shows no marker at the old place while the
  // outline follows the mouse. `drop` then settles the slot from the pixel of the release, or from
  // -1 when that was off the ruler.
  s.positions[i] = static_cast<std::uint16_t>(s.unused());
  drawTabMarkers();
  const int pixel = followDrag(x);
  s.drop(i, pixel, gRuler.length);
  drawTabMarkers();
}

void chooseTabKind(int region) {
  // Inversion is a toggle: inverting the same button twice would cancel out, and a click on the
  // chosen button must change nothing anyway.
  if (region == gRuler.kindRegion) return;
  invertRegion(dialogState().regions, gRuler.kindRegion);
  invertRegion(dialogState().regions, region);
  gRuler.kindRegion = region;
}

// The custom elements: the two kind buttons (regions 3, 4) and the marker band (region 5).
void drawKindButton() {
  const DialogState& ds = dialogState();
  const int n = ds.exchange - 4;  // elements 5, 6, 7: 0 left, 1 decimal, 2 the band
  const int cw = cellWidth(), ch = cellHeight();
  if (n == 2) {
    // The band is only registered as a region here; drawTabMarkers paints it once the dialog is
    // open.
    addDialogRegion(gRuler.bandLeft, markerTop(), gRuler.bandLeft + gRuler.visible - 1, markerTop() + gRuler.markerHeight - 1);
    return;
  }
  // Each button is its marker in front of its label ("Left", "Decimal"): a click on either chooses it.
  constexpr int kButtonCells[2] = {6, 9};
  // The buttons stand 10 cells apart, at columns 13 and 23 of the dialog.
  const int x = (ds.originColumn + 13 + 10 * n) * cw, y = (ds.originRow + 5) * ch;
  const std::uint16_t kept = videoGetColor();
  videoSetColor(0);
  drawTabMarker(n == 1, x + cw / 2, y + (ch - gRuler.markerHeight) / 2);
  videoSetColor(kept);
  addDialogRegion(x - 2, y, x + kButtonCells[n] * cw - 1, y + ch - 1);
}

void doNothing() {}

bool setupTabRuler() {
  static constexpr int kArgs[3][5] = {{1, 80, 4, 1, 1}, {1, 80, 6, 1, 6}, {254, 8000, 2, 1, 1}};
  const int unit = editorState().workspace.measureUnit;
  const int* a = kArgs[unit == kUnitPicas ? 1 : unit == kUnitCentimetres ? 2 : 0];
  // The bitmap is built for gRuler.length, so the layout must already be set. The row of arguments
  // follows the unit of measure, with inches as the default.
  gRuler.bitmap = buildRulerBitmap(a[0], a[1], a[2], a[3], a[4], gRuler.length, false);
  return gRuler.bitmap != kNoHandle;
}

void setTabRulerLayout(int length) {
  const int cw = cellWidth(), ch = cellHeight();
  const bool mode6 = videoMode() == 6;
  gRuler.length = length;
  gRuler.markerHeight = videoMode() == 17 || videoMode() == 18 ? 8 : 6;
  gRuler.top = (mode6 ? 9 : 11) * ch;
  // The band has room for 56 cells, 448 pixels when a cell is 8 wide.
  const int bandLeft = 11 * cw, bandRight = 67 * cw - 1;
  const int band = bandRight - bandLeft + 1;
  // gRuler outlives the dialog, so the values left by an earlier run are reset here.
  gRuler.scroll = 0;
  if (length <= band) {
    gRuler.visible = length;
    // A ruler that fits is centred on column 40: with 8-pixel cells, a length of 200 starts at 320
    // - 100 = 220.
    gRuler.bandLeft = (10 + 30) * cw - length / 2;
  } else {
    gRuler.visible = band;
    gRuler.bandLeft = bandLeft;
  }
  gRuler.bandRight = gRuler.bandLeft + gRuler.visible - 1;
  gRuler.kindRegion = 3;
  gRuler.lastReadoutX = -1;
}

// Scrolls to `offset` (kept within 0 .. length - visible), moves the thumb and redraws.
void scrollTabRulerTo(int offset) {
  const int most = gRuler.length - gRuler.visible;
  // A ruler that fits has nothing to scroll, and this also keeps the division below from dividing
  // by zero.
  if (most <= 0) return;
  gRuler.scroll = std::clamp(offset, 0, most);
  // The thumb is a percentage of the way, at least 1. With 152 pixels to scroll, offset 16 gives
  // 1600 / 152 = 10.
  const int thumb = std::max(gRuler.scroll * 100 / most, 1);
  if (gRuler.scrollRegions != kNoHandle) drawScrollThumb(gRuler.scrollRegions, kRegionHorizontalTrack, gRuler.thumb, thumb);
  gRuler.thumb = thumb;
  drawTabRuler();
  drawTabMarkers();
}

void scrollTabRulerBy(int pixels) { scrollTabRulerTo(gRuler.scroll + pixels); }

void buildTabScrollBar() {
  if (gRuler.length <= gRuler.visible) return;
  clearScrollBarParts();
  gRuler.scrollRegions = createRegionList(kScrollBarSlots);
  // Without the region list there is no bar, but the arrow keys still scroll.
  if (gRuler.scrollRegions == kNoHandle) return;
  // The bar is 16 pixels high and ends one free row above the ruler.
  const int y = gRuler.top - 17;
  drawScrollBar(gRuler.bandLeft, y, gRuler.bandLeft + gRuler.visible - 1, y + 15, 0);
  registerScrollBarParts(gRuler.scrollRegions);
  gRuler.thumb = 1;
  drawScrollThumb(gRuler.scrollRegions, kRegionHorizontalTrack, 0, gRuler.thumb);
}

// A press on the scroll bar: the arrows move 16 pixels, the track beside the thumb a visible width,
// the thumb dragged to p sets the offset p x (length - visible) / 100.
bool handleTabScrollBar(int x, int y) {
  // The result tells the caller that the press belonged to the bar, so that it is not taken for
  // one on the markers.
  if (gRuler.scrollRegions == kNoHandle) return false;
  const int part = hitRegion(gRuler.scrollRegions, packPoint(y, x));
  if (part == kRegionLeftArrow) scrollTabRulerBy(-16);
  if (part == kRegionRightArrow) scrollTabRulerBy(16);
  if (part == kRegionHorizontalTrack) {
    // trackScrollThumb takes an event, while the dialog's loop reads the mouse state, so a button
    // press is made up from the position.
    EventRecord e;
    e.type = kEventButtonDown;
    e.x = static_cast<std::int16_t>(x);
    e.y = static_cast<std::int16_t>(y);
    const int p = trackScrollThumb(gRuler.scrollRegions, &e, gRuler.thumb, kRegionHorizontalTrack);
    // The ends are set directly, because the formula misses the left one: with `most` at 152,
    // position 1 would give 1 instead of 0. Position 50 gives 76.
    const int most = gRuler.length - gRuler.visible;
    if (p == kThumbPageLeft) scrollTabRulerBy(-gRuler.visible);
    else if (p == kThumbPageRight) scrollTabRulerBy(gRuler.visible);
    else if (p > 0) scrollTabRulerTo(p == 1 ? 0 : p >= 100 ? most : p * most / 100);
  }
  return part >= kRegionLeftArrow && part <= kRegionHorizontalTrack;
}

}  // namespace

int tabRulerDialog(TabStops& stops) {
  const int toolMode = getToolMode();
  setArrowCursor();
  setToolMode(0);
  gRuler.stops = &stops;
  // Comes before everything else: the bitmap, the regions and the drawing all use this layout.
  setTabRulerLayout(stops.width / kTwipsPerRulerPixel);
  const bool mode6 = videoMode() == 6;
  const ResourceUse& use = mode6 ? lytres::kTabRulerDialogMode6 : lytres::kTabRulerDialog;
  Handle listHandle = kNoHandle;
  DialogItemList list = getDialogResource(use.id, &listHandle);
  // 27 is also the result when the dialog cannot be opened, so the caller sees that the same way
  // as a cancelled one.
  int result = 27;
  if (list != nullptr && setupTabRuler()) {
    for (int n = 5; n <= 7; ++n) setCustomItemHandlers(drawKindButton, doNothing, doNothing, list[n - 1]);
    if (openDialog(mode6 ? 7 : 10, 10, 60, mode6 ? 11 : 8, list) == 0) {
      buildTabScrollBar();
      drawTabRuler();
      drawTabMarkers();
      const Handle regions = dialogState().regions;
      // Shows button 3 as chosen, matching the kindRegion that the layout has just set.
      invertRegion(regions, 3);
      int focus = 1;
      invertRegion(regions, focus);
      bool held = false;
      for (bool done = false; !done;) {
        pollInput(0);
        MouseState m;
        getMouseEvent(&m);
        if (m.y >= gRuler.top && m.y < markerTop() + gRuler.markerHeight && m.x >= gRuler.bandLeft && m.x <= gRuler.bandRight)
          showTabReadout(m.x);
        EventRecord e;
        if (getEvent(&e) != 0 && e.type == kEventKey) {
          if (e.code == kKeyTab || e.code == kKeyShiftTab) {
            invertRegion(regions, focus);
            // Swaps 1 and 2, the two regions that can have the focus.
            focus = 3 - focus;
            invertRegion(regions, focus);
          } else if (e.code == kKeyEnter) {
            result = focus == 1 ? 13 : 27;
            done = true;
          } else if (e.code == kKeyEsc) {
            done = true;
          } else if (e.code == kKeyLeft) {
            scrollTabRulerBy(-16);
          } else if (e.code == kKeyRight) {
            scrollTabRulerBy(16);
          }
          // A pass that handled a key does not look at the mouse as well.
          continue;
        }
        const int region = pressedRegion(regions, m, held);
        if (region < 0) continue;
        if (region == 1 || region == 2) {
          if (region != focus) {
            invertRegion(regions, focus);
            focus = region;
            invertRegion(regions, focus);
          }
          // Waits so that the rest of this click does not reach whatever lies under the dialog
          // once it closes.
          waitButtonRelease();
          result = region == 1 ? 13 : 27;
          done = true;
        } else if (region == 3 || region == 4) {
          chooseTabKind(region);
        } else if (handleTabScrollBar(m.x, m.y)) {
          // one step per press; a thumb drag has taken its release
        } else if (overMarkerBand(m.x, m.y)) {
          const int pixel = m.x - gRuler.bandLeft + gRuler.scroll;
          // The mouse column is turned into a ruler pixel first, so the search works at any scroll
          // offset. A result below 16 is the slot of the marker that was hit.
          const int hit = stops.find(pixel, gRuler.markerHeight);
          if (hit < 16) {
            dragTabStop(m.x, hit);
            // The drag ended with the button up, so the next press must count as a new one.
            held = false;
          } else {
            if (!stops.add(pixel, gRuler.kindRegion == 4 ? 'D' : 'L')) beep();
            drawTabMarkers();
          }
        }
      }
      closeDialog();
    } else {
      reportInsufficientMemory();
    }
  } else if (list != nullptr) {
    reportInsufficientMemory();
  }
  // Reached on every path, including a failed start. The handles are cleared because gRuler is
  // used again by the next dialog.
  if (gRuler.bitmap != kNoHandle) globalUnlockFree(gRuler.bitmap);
  gRuler.bitmap = kNoHandle;
  if (gRuler.scrollRegions != kNoHandle) freeRegionList(gRuler.scrollRegions);
  gRuler.scrollRegions = kNoHandle;
  if (listHandle != kNoHandle) globalUnlockFree(listHandle);
  if (result == 13) {
    // sortOut fills a separate copy while it reads the original. After any other result the stops
    // stay as edited, and runTabRulerDialog drops its copy.
    TabStops sorted = stops;
    stops.sortOut(sorted.positions, sorted.letters);
    stops = sorted;
  }
  setToolMode(toolMode);
  setToolCursor(toolMode);
  return result;
}

int runTabRulerDialog(std::uint16_t frameId) {
  const Handle frame = getFrameRecord(frameId);
  auto* f = frame != kNoHandle ? static_cast<std::uint8_t*>(globalLock(frame)) : nullptr;
  if (f == nullptr) return 0;
  TabStops stops{};
  for (int n = 0; n < 16; ++n) {
    stops.positions[n] = doc::u16At(f, kFrameAttrs + kAttrTabPositions + 2 * n);
    stops.letters[n] = f[kFrameAttrs + kAttrTabTypes + n];
  }
  // Both edges belong to the box: from 100 to 499 the width is 400.
  stops.width = doc::i16At(f, kFrameBox + 4) - doc::i16At(f, kFrameBox) + 1;
  globalUnlock(frame);
  if (tabRulerDialog(stops) != 13) return 0;
  const int scope = askAttributeScope();
  if (scope == kScopeCancelled) return 0;
  if (scope == kScopeFrame) {
    // The frame was unlocked while the dialogs ran, so the earlier pointer may be invalid and the
    // record is locked again.
    f = static_cast<std::uint8_t*>(globalLock(frame));
    if (f == nullptr) return 0;
    for (int n = 0; n < 16; ++n) {
      doc::putU16(f, kFrameAttrs + kAttrTabPositions + 2 * n, stops.positions[n]);
      f[kFrameAttrs + kAttrTabTypes + n] = stops.letters[n];
    }
    doc::putU16(f, kFrameFlags, doc::u16At(f, kFrameFlags) & ~kFrameComposed);
    globalUnlock(frame);
    markModified();
    refreshAfterTextChange();
    return 0;
  }
  // 16 positions of two bytes and 16 letters of one byte.
  const Handle positions = globalAlloc(0, 32), letters = globalAlloc(0, 16);
  auto* p = positions != kNoHandle ? static_cast<std::uint8_t*>(globalLock(positions)) : nullptr;
  auto* l = letters != kNoHandle ? static_cast<std::uint8_t*>(globalLock(letters)) : nullptr;
  if (p != nullptr && l != nullptr) {
    for (int n = 0; n < 16; ++n) {
      doc::putU16(p, 2 * n, stops.positions[n]);
      l[n] = stops.letters[n];
    }
    // The blocks are handed over by handle and unlocked. They still belong to this function, which
    // frees them below whether or not they were used.
    globalUnlock(positions);
    globalUnlock(letters);
    applyAttributeInScope(scope, frameId, FrameAttribute::TabTypes, letters);
    applyAttributeInScope(scope, frameId, FrameAttribute::TabPositions, positions);
    refreshAfterTextChange();
  } else {
    reportInsufficientMemory();
  }
  if (positions != kNoHandle) globalUnlockFree(positions);
  if (letters != kNoHandle) globalUnlockFree(letters);
  return 0;
}

int setTabsCommand() {
  const std::uint16_t frameId = selectedFrameId();
  if (frameId == 0) {
    reportNoTextFrame();
    return 0;
  }
  return runTabRulerDialog(frameId);
}
