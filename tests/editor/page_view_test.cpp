// Page coordinates, the three view scales and the scale change, the visible area and the page edges.
#include <array>

#include "editor/objects/page_objects_view.h"
#include "editor/workspace/workspace.h"
#include "platform/bios/bios.h"
#include "platform/host/machine.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Boxes whose twips are multiples of the dot size (18), so that they come back whole at every scale.
constexpr const char* kBoxes = R"(document
page
  rectangle box=1440,1440,2879,2879
  line box=10782,15822,18,18
  ellipse box=7200,9000,9000,10800
  rounded box=36,36,12204,15804
  rectangle box=11160,14760,12222,15822
)";

using Box = std::array<int, 4>;

}  // namespace

TEST_F(EditorViewTest, ScreenAndPageCoordinatesAreInverse) {
  open(kBoxes);
  const PageView& v = pageView();
  for (const auto& [x, y] : {std::pair{0, 0}, {100, 250}, {679, 879}}) {
    EXPECT_EQ(screenToPageX(pageToScreenX(x)), x);
    EXPECT_EQ(screenToPageY(pageToScreenY(y)), y);
  }
  EXPECT_EQ(pageToScreenX(0), v.viewLeft);
  EXPECT_EQ(pageToScreenY(0), v.viewTop);
  EXPECT_EQ(v.visible.right - v.visible.left, v.viewRight - v.viewLeft);
  EXPECT_EQ(v.visible.bottom - v.visible.top, v.viewBottom - v.viewTop);
}

TEST_F(EditorViewTest, BoxesGoThroughTwipsAtEveryScaleAndBack) {
  struct Case {
    ViewScale scale;
    int twipsPerUnit;
    int pageWidth, pageHeight;
  };
  for (const Case c : {Case{ViewScale::Normal, 18, 680, 880}, Case{ViewScale::Enlarged, 9, 1360, 1760},
                       Case{ViewScale::Condensed, 36, 340, 440}}) {
    SCOPED_TRACE(static_cast<int>(c.scale));
    open(kBoxes, 1, c.scale);
    EXPECT_EQ(viewScaleX(), c.twipsPerUnit);
    EXPECT_EQ(getPageWidth(), c.pageWidth);
    EXPECT_EQ(getPageHeight(), c.pageHeight);
    // The first rectangle: 1440 twips is one inch, the view's resolution in units.
    const Box first = objectBox(0);
    EXPECT_EQ(first[0], 1440 / c.twipsPerUnit);
    EXPECT_EQ(first[3], 2879 / c.twipsPerUnit);
    for (int n = 0; n < countofKARDOObject(); ++n) {
      const Box view = objectBox(n);
      convertObjectUnits(getPageObject(n), 1);
      convertObjectUnits(getPageObject(n), 0);
      EXPECT_EQ(objectBox(n), view) << "object " << n;
    }
  }
}

TEST_F(EditorViewTest, ZoomInThenOutGivesTheSameView) {
  open(kBoxes);
  std::vector<Box> before;
  for (int n = 0; n < countofKARDOObject(); ++n) before.push_back(objectBox(n));
  ikview::drawPage();
  const auto screen = framebuffer();
  zoomInCommand();
  EXPECT_EQ(getViewScale(), 1);
  EXPECT_EQ(objectBox(0)[0], 160);
  actualSizeCommand();
  EXPECT_EQ(getViewScale(), 0);
  for (int n = 0; n < countofKARDOObject(); ++n) EXPECT_EQ(objectBox(n), before[n]) << "object " << n;
  EXPECT_EQ(framebuffer(), screen);
  // Condensed units are twice as coarse: a box comes back within one unit.
  zoomOutCommand();
  zoomInStep();
  EXPECT_EQ(getViewScale(), 0);
  for (int n = 0; n < countofKARDOObject(); ++n) {
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(objectBox(n)[k], before[n][k], 1) << "object " << n;
  }
}

TEST_F(EditorViewTest, ZoomToTheScaleInForceChangesNothingAndTheStepsBeepAtTheirEnds) {
  open(kBoxes);
  static int undoCleared = 0;
  undoCleared = 0;
  PageViewHooks hooks;
  hooks.clearUndo = [] { ++undoCleared; };
  setPageViewHooks(hooks);
  ikview::drawPage();
  const std::uint32_t frames = host::machine()->frameCount;
  actualSizeCommand();
  EXPECT_EQ(host::machine()->frameCount, frames) << "nothing is drawn";
  EXPECT_EQ(undoCleared, 0);

  const std::uint32_t beeps = bios::beepCount();
  zoomOutStep();
  EXPECT_EQ(getViewScale(), 2);
  zoomOutStep();
  EXPECT_EQ(bios::beepCount(), beeps + 1);
  EXPECT_EQ(getViewScale(), 2);
  zoomInStep();
  zoomInStep();
  EXPECT_EQ(getViewScale(), 1);
  zoomInStep();
  EXPECT_EQ(bios::beepCount(), beeps + 2);
  EXPECT_EQ(undoCleared, 3);
  setPageViewHooks({});
}

TEST_F(EditorViewTest, RecentringKeepsHalfAnInchOfMarginAndStaysOnThePage) {
  open(kBoxes);
  PageView& v = pageView();
  // The last rectangle lies in the page's bottom-right corner.
  editorState().selectedObject = getPageObject(4);
  zoomInCommand();
  const Box box = objectBox(4);
  const int viewHeight = v.viewBottom - v.viewTop, viewWidth = v.viewRight - v.viewLeft;
  EXPECT_EQ(v.visible.top, std::min(box[1] - 80, getPageHeight() - viewHeight - 1));
  EXPECT_EQ(v.visible.left, std::min(box[0] - 80, getPageWidth() - viewWidth - 1));
  EXPECT_LT(v.visible.bottom, getPageHeight());
  EXPECT_LT(v.visible.right, getPageWidth());

  // A selected object near the top left: half an inch of margin, never a negative origin.
  editorState().selectedObject = getPageObject(0);
  recentreView(0, 0);
  EXPECT_EQ(v.visible.left, objectBox(0)[0] - 80);
  EXPECT_EQ(v.visible.top, objectBox(0)[1] - 80);
  editorState().selectedObject = getPageObject(3);
  recentreView(0, 0);
  EXPECT_EQ(v.visible.left, 0);
  EXPECT_EQ(v.visible.top, 0);

  // Condensed, the page is narrower than the view: the origin stays 0 across, and the last row is kept.
  editorState().selectedObject = getPageObject(4);
  zoomOutCommand();
  EXPECT_EQ(v.visible.left, 0);
  EXPECT_EQ(v.visible.top, getPageHeight() - (v.viewBottom - v.viewTop) - 1);
  editorState().selectedObject = 0;
}

TEST_F(EditorViewTest, HidingAndShowingTheBandsMovesTheView) {
  open(kBoxes);
  PageView& v = pageView();
  const int top = v.viewTop, left = v.viewLeft;
  hideRulers();
  EXPECT_EQ(v.viewTop, top - 16);
  EXPECT_EQ(v.viewLeft, 0);
  showToolbox();
  EXPECT_EQ(v.viewTop, top - 16 + 36);
  showRulers();
  hideRulers();
  EXPECT_EQ(v.viewLeft, 0) << "hiding the rulers puts the view at the left edge";
  showRulers();
  hideToolbox();
  EXPECT_EQ(v.viewTop, top);
  EXPECT_EQ(v.viewLeft, left);
  EXPECT_EQ(v.visible.right - v.visible.left, v.viewRight - v.viewLeft);
}

TEST_F(EditorViewTest, ScrollingByTheBarsMovesTheVisibleArea) {
  open(kBoxes);
  PageView& v = pageView();
  ikview::drawPage();
  scrollViewToPosition(3, 100);
  EXPECT_EQ(v.visible.top, getPageHeight() - (v.viewBottom - v.viewTop));
  EXPECT_EQ(v.visible.bottom - v.visible.top, v.viewBottom - v.viewTop);
  // The page's bottom edge: the line from the bottom-right corner ends on the last row.
  scrollView(1, 500);
  EXPECT_LE(v.visible.bottom, getPageHeight());
  scrollView(2, 10000);
  EXPECT_EQ(v.visible.top, 0);
}
