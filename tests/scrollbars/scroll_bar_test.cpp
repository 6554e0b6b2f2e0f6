// Scroll bars: the parts a bar registers, the thumb inside its track, the thumb followed by the mouse,
// and the page view scrolled by arrows, pages and thumb positions through a recording view.
#include "foundation/input/regions.h"
#include "foundation/scrollbars/scroll_bar.h"
#include "foundation/scrollbars/view_scrolling.h"
#include "tests/support/ui_machine.h"

namespace {

class ScrollBarTest : public UiMachineTest {
 protected:
  void TearDown() override {
    if (list_) freeRegionList(list_);
    UiMachineTest::TearDown();
  }
  Handle registerBar(int x1, int y1, int x2, int y2) {
    if (list_) freeRegionList(list_);
    list_ = createRegionList(kScrollBarSlots);
    clearScrollBarParts();
    drawScrollBar(x1, y1, x2, y2, 0);
    registerScrollBarParts(list_);
    return list_;
  }
  HitRegion region(int n) {
    void* locked = globalLock(list_);
    HitRegion copy = *regionAddress(locked, n);
    globalUnlock(list_);
    return copy;
  }
  // The next button press of the script, as a loop of the program takes it.
  EventRecord nextPress() {
    EventRecord event;
    do {
      pollInput(1);
    } while (!getEvent(&event) || event.type != kEventButtonDown);
    return event;
  }
  Handle list_ = kNoHandle;
};

TEST_F(ScrollBarTest, BarsRegisterTheirPartsAndOnlyThose) {
  registerBar(600, 40, 600, 300);
  EXPECT_EQ(hitRegion(list_, packPoint(45, 605)), kRegionUpArrow);
  EXPECT_EQ(hitRegion(list_, packPoint(295, 605)), kRegionDownArrow);
  EXPECT_EQ(hitRegion(list_, packPoint(150, 605)), kRegionVerticalTrack);
  const HitRegion track = region(kRegionVerticalTrack);
  EXPECT_EQ(track.x1, 601);
  EXPECT_EQ(track.x2, 614);
  EXPECT_EQ(track.y1, 57);
  EXPECT_EQ(track.y2, 283);
  for (int n : {kRegionLeftArrow, kRegionRightArrow, kRegionHorizontalTrack}) EXPECT_EQ(region(n).flags, 0) << n;
  EXPECT_EQ(pixel(600, 150), 0) << "the frame in colour 0";

  registerBar(100, 400, 500, 400);
  EXPECT_EQ(hitRegion(list_, packPoint(405, 105)), kRegionLeftArrow);
  EXPECT_EQ(hitRegion(list_, packPoint(405, 495)), kRegionRightArrow);
  EXPECT_EQ(hitRegion(list_, packPoint(405, 300)), kRegionHorizontalTrack);
  EXPECT_EQ(hitRegion(list_, packPoint(150, 605)), 0) << "the vertical parts are not set now";
}

TEST_F(ScrollBarTest, ThumbStaysInsideItsTrack) {
  struct Case {
    const char* name;
    int y1, y2, position, top, bottom;
  };
  // Tracks of the vertical bar from y1 + 17 to y2 - 17; a thumb is one cell (16 pixels) high.
  const Case cases[] = {
      {"position 1 at the top", 40, 300, 1, 57, 73},
      {"the middle", 40, 300, 50, 162, 178},
      {"position 100 at the bottom", 40, 300, 100, 267, 283},
      {"a track shorter than a thumb is all thumb", 40, 80, 50, 57, 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    registerBar(600, c.y1, 600, c.y2);
    PixelBox thumb;
    ASSERT_TRUE(scrollThumbRect(list_, kRegionVerticalTrack, &thumb, c.position));
    EXPECT_EQ(thumb.y1, c.top);
    EXPECT_EQ(thumb.y2, c.bottom);
  }
}

TEST_F(ScrollBarTest, PressesBesideTheThumbPageAndADragFollowsThePointer) {
  registerBar(600, 40, 600, 300);
  drawScrollThumb(list_, kRegionVerticalTrack, 0, 50);
  EventRecord press{kEventButtonDown, 0, 0, 60, 605, 0};
  EXPECT_EQ(trackScrollThumb(list_, &press, 50, kRegionVerticalTrack), 0);
  EventRecord queued;
  ASSERT_EQ(getEvent(&queued), 1);
  EXPECT_EQ(queued.code, 0x4900);
  press.y = 280;
  EXPECT_EQ(trackScrollThumb(list_, &press, 50, kRegionVerticalTrack), 0);
  ASSERT_EQ(getEvent(&queued), 1);
  EXPECT_EQ(queued.code, 0x5100);

  struct Drag {
    const char* name;
    int toY, result;
  };
  const Drag drags[] = {{"to the bottom", 299, 100}, {"to the top", 41, 1}, {"where 99 would fall", 282, 100}, {"98 stays", 280, 98}};
  for (const Drag& d : drags) {
    SCOPED_TRACE(d.name);
    script("move 605 170\ndown\nmove 605 " + std::to_string(d.toY) + "\nup");
    EventRecord onThumb = nextPress();
    EXPECT_EQ(trackScrollThumb(list_, &onThumb, 50, kRegionVerticalTrack), d.result);
  }

  registerBar(100, 400, 500, 400);
  EventRecord left{kEventButtonDown, 0, 0, 405, 130, 0};
  EXPECT_EQ(trackScrollThumb(list_, &left, 50, kRegionHorizontalTrack), kThumbPageLeft);
  EventRecord right{kEventButtonDown, 0, 0, 405, 470, 0};
  EXPECT_EQ(trackScrollThumb(list_, &right, 50, kRegionHorizontalTrack), kThumbPageRight);
}

// ---- the page view -------------------------------------------------------------------------------

struct RecordingView {
  ViewArea area;
  int pageWidth = 0, pageHeight = 0;
  int fullRedraws = 0, partialRedraws = 0, screenScrolls = 0;
  ViewArea strip;
  Handle regions = kNoHandle;
};
RecordingView recorded;

ScrollViewServices recordingServices() {
  ScrollViewServices s;
  s.visibleArea = [] { return &recorded.area; };
  s.pageWidth = [] { return recorded.pageWidth; };
  s.pageHeight = [] { return recorded.pageHeight; };
  s.redrawView = [] { ++recorded.fullRedraws; };
  s.redrawPageContents = [](int l, int t, int r, int b) {
    ++recorded.partialRedraws;
    recorded.strip = {l, t, r, b};
  };
  s.workArea = [](int* x1, int* y1, int* x2, int* y2) {
    *x1 = 20, *y1 = 40, *x2 = 580, *y2 = 440;
    ++recorded.screenScrolls;
    return true;
  };
  s.scrollBarRegions = [] { return recorded.regions; };
  s.horizontalPageStep = [] { return 32; };
  return s;
}

class ViewScrollingTest : public ScrollBarTest {
 protected:
  void SetUp() override {
    ScrollBarTest::SetUp();
    recorded = {};
    list_ = createRegionList(kScrollBarSlots);
    clearScrollBarParts();
    drawScrollBar(600, 40, 600, 440, 0);
    drawScrollBar(20, 450, 580, 450, 0);
    registerScrollBarParts(list_);
    recorded.regions = list_;
    setScrollViewServices(recordingServices());
  }
  void TearDown() override {
    setScrollViewServices({});
    ScrollBarTest::TearDown();
  }
};

TEST_F(ViewScrollingTest, ArrowsScrollWithinThePageOrJumpToItsEdge) {
  struct Case {
    const char* name;
    ViewArea start;
    int direction, amount;
    int result;
    ViewArea end;
    int fullRedraws, partialRedraws;
    ViewArea strip;
  };
  const Case cases[] = {
      {"down by 16 with 5 left scrolls by 5", {0, 95, 300, 195}, kScrollViewDown, 16, 1, {0, 100, 300, 200}, 0, 1,
       {0, 196, 300, 200}},
      {"up by 16", {0, 40, 300, 140}, kScrollViewUp, 16, 1, {0, 24, 300, 124}, 0, 1, {0, 24, 300, 39}},
      {"up at the top does nothing", {0, 0, 300, 100}, kScrollViewUp, 16, 0, {0, 0, 300, 100}, 0, 0, {}},
      {"left by 16 at 10 jumps to 0", {10, 0, 210, 100}, kScrollViewLeft, 16, 0, {0, 0, 200, 100}, 1, 0, {}},
      {"right past the edge jumps to it", {90, 0, 290, 100}, kScrollViewRight, 16, 0, {100, 0, 300, 100}, 1, 0, {}},
      {"across a page that fits does nothing", {0, 0, 400, 100}, kScrollViewRight, 16, 0, {0, 0, 400, 100}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorded.area = c.start;
    recorded.pageWidth = 300;
    recorded.pageHeight = 200;
    recorded.fullRedraws = recorded.partialRedraws = 0;
    recorded.strip = {};
    EXPECT_EQ(scrollView(c.direction, c.amount), c.result);
    EXPECT_EQ(recorded.area.left, c.end.left);
    EXPECT_EQ(recorded.area.top, c.end.top);
    EXPECT_EQ(recorded.area.right, c.end.right);
    EXPECT_EQ(recorded.area.bottom, c.end.bottom);
    EXPECT_EQ(recorded.fullRedraws, c.fullRedraws);
    EXPECT_EQ(recorded.partialRedraws, c.partialRedraws);
    EXPECT_EQ(recorded.strip.top, c.strip.top);
    EXPECT_EQ(recorded.strip.bottom, c.strip.bottom);
  }
}

TEST_F(ViewScrollingTest, ThumbPositionsMoveTheViewAndFollowIt) {
  recorded.pageWidth = 1000;
  recorded.pageHeight = 2000;
  recorded.area = {0, 0, 500, 400};
  scrollViewToPosition(kRegionVerticalTrack, 50);
  EXPECT_EQ(recorded.area.top, 800);
  EXPECT_EQ(recorded.area.bottom, 1200);
  EXPECT_EQ(recorded.fullRedraws, 1);
  scrollViewToPosition(kRegionHorizontalTrack, 100);
  EXPECT_EQ(recorded.area.left, 500);
  scrollViewToPosition(kRegionHorizontalTrack, kThumbPageLeft);
  EXPECT_EQ(recorded.area.left, 468) << "a press beside the horizontal thumb scrolls by the page step";

  recorded.area = {0, 1600, 500, 2000};
  updateScrollThumbs();
  EXPECT_EQ(verticalThumbPosition(), 100);
  EXPECT_EQ(horizontalThumbPosition(), 1);

  recorded.area = {0, 0, 1000, 2000};
  updateScrollThumbs();
  EXPECT_EQ(verticalThumbPosition(), 0) << "a page that fits shows no thumb";
  EXPECT_EQ(horizontalThumbPosition(), 0);
  scrollViewToPosition(kRegionVerticalTrack, 70);
  EXPECT_EQ(recorded.area.top, 0);

  resetScrollBars();
  EXPECT_EQ(verticalThumbPosition(), 1);
  EXPECT_EQ(horizontalThumbPosition(), 1);
}

}  // namespace
