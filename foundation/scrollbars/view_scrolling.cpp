#include "foundation/scrollbars/view_scrolling.h"

#include <algorithm>

#include "foundation/input/devices.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "foundation/video/video_binding.h"

namespace {

ScrollViewServices view;
int verticalThumb = 0, horizontalThumb = 0;

ViewArea noArea;

ViewArea& area() {
  ViewArea* visible = view.visibleArea ? view.visibleArea() : nullptr;
  return visible ? *visible : noArea;
}
int pageWidth() { return view.pageWidth ? view.pageWidth() : 0; }
int pageHeight() { return view.pageHeight ? view.pageHeight() : 0; }
Handle regions() { return view.scrollBarRegions ? view.scrollBarRegions() : kNoHandle; }

template <class... Args>
void call(void (*slot)(Args...), Args... args) {
  if (slot) slot(args...);
}

void redrawRulers() { call(view.redrawRulersIfShown); }

// The thumb position of an origin: 1..100, or 0 (no thumb) when the page fits in the view.
int thumbOf(int origin, int page, int visible) {
  const int range = page - visible;
  if (range <= 0) return 0;
  return std::clamp(static_cast<int>(static_cast<long long>(origin) * 100 / range), 1, 100);
}

void jumpTo(ViewArea& a, int left, int right) {
  a.left = left;
  a.right = right;
  call(view.updateVisibleArea);
  call(view.redrawView);
  redrawRulers();
}

// The strip uncovered by a scroll and the driver's direction of the screen contents.
struct Scroll {
  ViewArea strip;
  int screenDirection = 0;
};

bool planScroll(int direction, int& amount, Scroll& scroll) {
  ViewArea& a = area();
  const int visibleWidth = a.right - a.left + 1;
  switch (direction) {
    case kScrollViewDown:
      if (a.bottom >= pageHeight()) return false;
      call(view.hideObjectMarks);
      amount = std::min(amount, pageHeight() - a.bottom);
      a.top += amount;
      a.bottom += amount;
      scroll = {{a.left, a.bottom - amount + 1, a.right, a.bottom}, kScrollUp};
      return true;
    case kScrollViewUp:
      if (a.top <= 0) return false;
      call(view.hideObjectMarks);
      amount = std::min(amount, a.top);
      a.top -= amount;
      a.bottom -= amount;
      scroll = {{a.left, a.top, a.right, a.top + amount - 1}, kScrollDown};
      return true;
    case kScrollViewLeft:
      if (visibleWidth >= pageWidth()) return false;
      if (amount - 1 < a.left) {
        call(view.hideObjectMarks);
        a.left -= amount;
        a.right -= amount;
        scroll = {{a.left, a.top, a.left + amount - 1, a.bottom}, kScrollRight};
        return true;
      }
      if (a.left != 0) jumpTo(a, 0, a.right - a.left);
      return false;
    case kScrollViewRight:
      if (visibleWidth >= pageWidth()) return false;
      if (a.right + amount < pageWidth()) {
        call(view.hideObjectMarks);
        a.left += amount;
        a.right += amount;
        scroll = {{a.right - amount + 1, a.top, a.right, a.bottom}, kScrollLeft};
        return true;
      }
      if (a.right != pageWidth()) jumpTo(a, pageWidth() - (a.right - a.left), pageWidth());
      return false;
    default: return false;
  }
}

}  // namespace

void setScrollViewServices(const ScrollViewServices& services) { view = services; }

int verticalThumbPosition() { return verticalThumb; }
int horizontalThumbPosition() { return horizontalThumb; }

int scrollView(int direction, int amount) {
  const bool editing = view.editMode && view.editMode() != 0;
  if (editing) call(view.toggleTextHighlight);
  Scroll scroll;
  const bool scrolled = amount > 0 && planScroll(direction, amount, scroll);
  if (scrolled) {
    redrawRulers();
    hideMouse();
    // The driver moves and fills only what lies in the clip, which the last drawing may have left narrower.
    std::int16_t kept[4];
    videoGetClip(kept);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (view.workArea && view.workArea(&x1, &y1, &x2, &y2)) {
      videoSetClip(x1, y1, x2, y2);
      videoScrollRect(x1, y1, x2, y2, amount, scroll.screenDirection, 0xFFFF);
    }
    call(view.updateVisibleArea);
    const ViewArea& s = scroll.strip;
    if (view.pageToScreenX && view.pageToScreenY && view.fillViewArea) {
      view.fillViewArea(view.pageToScreenX(s.left), view.pageToScreenY(s.top), view.pageToScreenX(s.right),
                        view.pageToScreenY(s.bottom));
    }
    videoSetClip(kept[0], kept[1], kept[2], kept[3]);
    call(view.redrawPageContents, s.left, s.top, s.right, s.bottom);
    if (view.objectSelected && view.objectSelected()) call(view.showObjectMarks);
    showMouse();
  }
  if (editing) call(view.toggleTextHighlight);
  return scrolled ? 1 : 0;
}

void scrollViewToPosition(int n, int position) {
  ViewArea& a = area();
  if (n == kRegionHorizontalTrack && position < 0) {
    scrollView(position == kThumbPageLeft ? kScrollViewLeft : kScrollViewRight,
               view.horizontalPageStep ? view.horizontalPageStep() : 16);
    waitTicks(3);
    return;
  }
  if (n == kRegionVerticalTrack) {
    verticalThumb = position;
    const int height = a.bottom - a.top;
    a.top = std::max(static_cast<int>(static_cast<long long>(pageHeight() - height) * position / 100), 0);
    a.bottom = a.top + height;
  } else if (n == kRegionHorizontalTrack) {
    horizontalThumb = position;
    const int width = a.right - a.left;
    a.left = std::max(static_cast<int>(static_cast<long long>(pageWidth() - width) * position / 100), 0);
    a.right = a.left + width;
  } else {
    return;
  }
  redrawRulers();
  call(view.updateVisibleArea);
  if (view.editMode && view.editMode() == 1) call(view.updateSelectionExtent);
  call(view.redrawView);
}

void updateScrollThumbs() {
  const ViewArea& a = area();
  const int vertical = thumbOf(a.top, pageHeight(), a.bottom - a.top);
  drawScrollThumb(regions(), kRegionVerticalTrack, verticalThumb, vertical);
  verticalThumb = vertical;
  const int horizontal = thumbOf(a.left, pageWidth(), a.right - a.left);
  drawScrollThumb(regions(), kRegionHorizontalTrack, horizontalThumb, horizontal);
  horizontalThumb = horizontal;
}

void resetScrollBars() {
  drawScrollThumb(regions(), kRegionVerticalTrack, verticalThumb, 1);
  drawScrollThumb(regions(), kRegionHorizontalTrack, horizontalThumb, 1);
  verticalThumb = horizontalThumb = 1;
}
