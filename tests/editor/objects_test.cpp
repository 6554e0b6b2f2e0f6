// Page objects on screen: each kind's outline and fill, pictures drawn as they are, through kept scaled
// copies or as placeholders, hidden layers, selection handles and the overflow mark; the helpers that read
// and change an object's record under a caller's lock.
#include <cstring>

#include "document/composition/frame_records.h"
#include "document/composition/frames.h"
#include "document/model/doc_header.h"
#include "editor/interaction/object_commands.h"
#include "editor/interaction/selection.h"
#include "editor/objects/object_drawing.h"
#include "editor/objects/page_objects_view.h"
#include "editor/toolbox/icon_file.h"
#include "editor/workspace/workspace.h"
#include "foundation/input/regions.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Pixels (view units at the actual size) times 18 are the twips below.
constexpr const char* kBitmap16 = "1000100000FF00FF00FF00FF00FF00FF00FF00FF00FF00FF00FF00FF00FF00FF00FF00FF";  // 16 x 16, the left half black
constexpr const char* kBitmap32 = "200020000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";  // 32 x 32, black

std::string shapes(const std::string& head = "document") {
  return head + R"(
page
  rectangle box=1440,1440,2879,2879 width=2 fill=1 pattern=AA55AA55AA55AA55
  line box=3600,1800,7200,1800 width=5
  line box=3600,2160,7200,2160 width=3
  rounded box=1440,3600,3239,5039 width=3
  ellipse box=3600,3600,5399,5039 fill=1 pattern=0000000000000000
  bitmap box=5760,3600,6047,3887 line-style=0 data=)" + kBitmap16 + R"(
  bitmap box=5760,4320,6335,4895 line-style=0 data=)" + kBitmap16 + R"(
  picture box=7200,3600,7487,3887 line-style=0 kind=6 path="C:\LOGO.TIF" name="LOGO" data=)" + kBitmap32 + "\n";
}

std::uint8_t objectByte(int n, std::size_t at) {
  const auto* r = static_cast<const std::uint8_t*>(globalLock(getPageObject(n)));
  const std::uint8_t value = r[at];
  globalUnlock(getPageObject(n));
  return value;
}
Handle screenCopy(int n) {
  const auto* r = static_cast<const std::uint8_t*>(globalLock(getPageObject(n)));
  const Handle h = doc::u16At(r, kObjScreenCopy);
  globalUnlock(getPageObject(n));
  return h;
}

int errorBoxes = 0;
std::string lastError;
int countErrorBox(const char* text) {
  ++errorBoxes;
  lastError = text;
  return 13;
}

}  // namespace

TEST_F(EditorViewTest, ShapesShowTheirOutlinesAndFills) {
  open(shapes());
  ikview::drawPage();
  // Rectangle: two outline passes, then the pattern inside.
  EXPECT_EQ(pagePixel(80, 120), kInk);
  EXPECT_EQ(pagePixel(81, 120), kInk);
  EXPECT_NE(pagePixel(100, 100), pagePixel(101, 100)) << "the checkerboard fill";
  EXPECT_NE(pagePixel(100, 100), pagePixel(100, 101));
  // A line of width 5 is drawn one pixel wide and keeps width 1; one of width 3 three pixels wide.
  EXPECT_EQ(pagePixel(300, 100), kInk);
  EXPECT_EQ(pagePixel(300, 101), kPaper);
  EXPECT_EQ(objectByte(1, kObjLineWidth), 1);
  for (int y = 120; y <= 122; ++y) EXPECT_EQ(pagePixel(300, y), kInk) << y;
  EXPECT_EQ(pagePixel(300, 123), kPaper);
  // Rounded rectangle of width 3: straight edges one pixel wide, corners thicker.
  EXPECT_EQ(pagePixel(130, 200), kInk);
  EXPECT_EQ(pagePixel(130, 201), kPaper);
  EXPECT_EQ(pagePixel(80, 240), kInk);
  EXPECT_EQ(pagePixel(81, 240), kPaper);
  int cornerInk = 0;
  for (int y = 200; y < 206; ++y)
    for (int x = 80; x < 86; ++x) cornerInk += pagePixel(x, y) == kInk;
  EXPECT_GT(cornerInk, 6);
  // Ellipse filled with ink, white outside it.
  EXPECT_EQ(pagePixel(250, 240), kInk);
  EXPECT_EQ(pagePixel(201, 201), kPaper);
  EXPECT_EQ(pagePixel(200, 240), kInk);
}

TEST_F(EditorViewTest, PicturesAreDrawnAsTheyAreOrThroughAKeptScaledCopy) {
  open(shapes());
  ikview::drawPage();
  // The bitmap of the box's size is drawn unscaled: left half ink, right half paper, no copy kept.
  EXPECT_EQ(pagePixel(322, 202), kInk);
  EXPECT_EQ(pagePixel(332, 202), kPaper);
  EXPECT_EQ(screenCopy(5), 0);
  // Twice its size: scaled, and the copy kept with the object at the box's size.
  EXPECT_EQ(pagePixel(335, 250), kInk);
  EXPECT_EQ(pagePixel(337, 250), kPaper);
  ASSERT_NE(screenCopy(6), 0);
  EXPECT_EQ(globalSize(screenCopy(6)), 4u + 4u * 32);
  EXPECT_EQ(objectByte(6, 32), 1) << "the size-differs mark";
  // The picture file's 32 x 32 bitmap in a 16 x 16 box.
  EXPECT_EQ(pagePixel(408, 208), kInk);
  EXPECT_NE(screenCopy(7), 0);
  // A second redraw draws the kept copies: the same screen.
  const auto first = framebuffer();
  ikview::drawPage();
  EXPECT_EQ(framebuffer(), first);
  // A change of scale drops the copies, which belong to the old scale; the next drawing makes new ones.
  zoomInCommand();
  EXPECT_EQ(screenCopy(6), 0) << "out of the enlarged view";
  scrollViewToPosition(3, 30);
  scrollViewToPosition(6, 50);
  ASSERT_NE(screenCopy(6), 0);
  const auto box = objectBox(6);
  EXPECT_EQ(globalSize(screenCopy(6)), 4u + 8u * static_cast<unsigned>(box[3] - box[1] + 1));
  EXPECT_EQ(box[2] - box[0] + 1, 63) << "the right edge, 351 at the actual size, is 6318 twips";
}

TEST_F(EditorViewTest, PicturesOffShowACheckerboardWithTheNameCentred) {
  open(R"(document show-pictures=0
page
  picture box=1800,1800,3599,2519 line-style=0 kind=6 path="C:\LOGO.TIF" name="LOGO" data=)" + std::string(kBitmap32) + R"(
  bitmap box=3600,3600,3887,3887 line-style=0 name="LONG NAME" data=)" + kBitmap16 + "\n");
  // A name that fills its field without a terminating zero is read within the field.
  auto* r = static_cast<std::uint8_t*>(globalLock(getPageObject(0)));
  std::memcpy(r + kObjName, "LOGOLOGOLOGOLOGOLOGO", kObjNameSize);
  r[kObjName + kObjNameSize] = 'X';  // the byte after the field is not part of the name
  globalUnlock(getPageObject(0));
  ikview::drawPage();
  // Box 100 x 40 pixels: the checkerboard everywhere but under the name.
  EXPECT_NE(pagePixel(101, 101), pagePixel(102, 101));
  EXPECT_NE(pagePixel(101, 101), pagePixel(101, 102));
  EXPECT_NE(pagePixel(201, 201), pagePixel(202, 201));
  // 20 characters of 8 pixels do not fit 100 pixels: no name. The second one's 9 do not fit 16.
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 80; ++x) ASSERT_EQ(host::machine()->shadowText[y][x], 0) << y << "," << x;
  }
  r = static_cast<std::uint8_t*>(globalLock(getPageObject(0)));
  std::memcpy(r + kObjName, "LOGO\0", 5);
  globalUnlock(getPageObject(0));
  ikview::drawPage();
  // "LOGO" centred: 32 of the 100 pixels, 16 of the 40 rows.
  const int x = pageToScreenX(100 + (100 - 32) / 2), y = pageToScreenY(100 + (40 - 16) / 2);
  EXPECT_EQ(std::string(host::machine()->shadowText[y / 16] + x / 8, 4), "LOGO");
}

TEST_F(EditorViewTest, ABitmapTooLargeToKeepIsShownAtItsOwnSizeAndTheBoxFollows) {
  ObjectViewHooks hooks;
  hooks.errorBox = countErrorBox;
  setObjectViewHooks(hooks);
  errorBoxes = 0;
  // 640 x 815 pixels: 65,200 bytes of rows, more than a kept copy may hold.
  open("document\npage\n  bitmap box=0,0,11519,14669 line-style=0 data=" + std::string(kBitmap16) + "\n");
  ikview::drawPage();
  EXPECT_EQ(errorBoxes, 1);
  EXPECT_EQ(lastError, "Bitmap graphic image too large!");
  EXPECT_EQ(objectBox(0), (std::array<int, 4>{0, 0, 15, 15}));
  EXPECT_EQ(objectByte(0, 32), 0);
  EXPECT_TRUE(isModified());
  EXPECT_EQ(pagePixel(2, 2), kInk);
  EXPECT_EQ(pagePixel(12, 2), kPaper);
  EXPECT_EQ(pagePixel(2, 20), kPaper);

  // 640 x 900 pixels: 72,000 bytes, which a 16-bit size would take for 6,464. No copy is kept and the
  // visible rows are scaled straight to the screen.
  errorBoxes = 0;
  open("document\npage\n  bitmap box=0,0,11519,16199 line-style=0 data=" + std::string(kBitmap16) + "\n");
  ikview::drawPage();
  EXPECT_EQ(errorBoxes, 0);
  EXPECT_EQ(screenCopy(0), 0);
  EXPECT_EQ(objectBox(0)[3], 899);
  EXPECT_EQ(pagePixel(100, 100), kInk);
  EXPECT_EQ(pagePixel(500, 100), kPaper);
  setObjectViewHooks({});
}

TEST_F(EditorViewTest, ObjectsOnAHiddenLayerAreNotDrawn) {
  open(R"(document layers=0x4000
page
  rectangle box=1440,1440,2879,2879 flags=0x4000
  rectangle box=3600,1440,5039,2879 flags=0x8000
  rectangle box=5760,1440,7199,2879
)");
  ikview::drawPage();
  EXPECT_EQ(pagePixel(80, 120), kPaper);
  EXPECT_EQ(pagePixel(200, 120), kInk);
  EXPECT_EQ(pagePixel(320, 120), kInk);
}

TEST_F(EditorViewTest, SelectionHandlesAreExclusiveOrAndGiveTheirRegions) {
  open(shapes());
  ikview::drawPage();
  const auto clean = framebuffer();
  const Handle regions = editorState().handleRegions;
  xorSelectionHandles(getPageObject(0));
  EXPECT_NE(framebuffer(), clean);
  HitRegion region;
  ASSERT_TRUE(copyRegion(regions, 9, region));
  EXPECT_EQ(region.x1, pageToScreenX(80) - 2);
  EXPECT_EQ(region.y2, pageToScreenY(159) - 2);
  ASSERT_TRUE(copyRegion(regions, 1, region));
  EXPECT_EQ(region.x1, pageToScreenX(80) - 4);
  EXPECT_EQ(hitRegion(regions, packPoint(pageToScreenY(159), pageToScreenX(159))), 5) << "bottom right";
  xorSelectionHandles(getPageObject(0));
  EXPECT_EQ(framebuffer(), clean);
  // A line: three handles, the middle one on the line.
  xorSelectionHandles(getPageObject(1));
  EXPECT_FALSE(copyRegion(regions, 4, region));
  ASSERT_TRUE(copyRegion(regions, 3, region));
  EXPECT_EQ(region.x1, pageToScreenX(200) - 2 + 100 - 2);
  xorSelectionHandles(getPageObject(1));
  EXPECT_EQ(framebuffer(), clean);
}

TEST_F(EditorViewTest, TheOverflowMarkShowsOnTheLastFrameOfAChainThatDoesNotHoldItsStory) {
  const std::string story = R"(
story 1 frames=1,2
  paragraph "One two three four five six seven eight nine ten eleven twelve thirteen fourteen."
  paragraph "Fifteen sixteen seventeen eighteen nineteen twenty twenty-one twenty-two."
)";
  // Frame 2 ends 1259 twips down: its bottom-right corner is at (239, 69) in view units.
  open("document\npage\n  frame 1 box=1440,360,4319,719\n  frame 2 box=1440,900,4319,1259\n" + story);
  ikview::drawPage();
  const int x = pageToScreenX(4319 / 18) - 31, y = pageToScreenY(1259 / 18) - 31;
  // Icon 44: a black square outline from (18, 18) with a plus inside.
  EXPECT_EQ(pixel(x + 18, y + 20), kInk);
  EXPECT_EQ(pixel(x + 24, y + 24), kInk);
  EXPECT_EQ(pixel(x + 20, y + 20), kPaper);
  // Not on the first frame of the chain, and not on a reduced page.
  const int x1 = pageToScreenX(4319 / 18) - 31, y1 = pageToScreenY(719 / 18) - 31;
  EXPECT_EQ(pixel(x1 + 24, y1 + 24), kPaper);
  editorState().reductionFactor = 0.5f;
  ikview::drawPage();
  EXPECT_EQ(pixel(x + 24, y + 24), kPaper);
  editorState().reductionFactor = 1.0f;
  // A story that fits: no mark.
  open("document\npage\n  frame 1 box=1440,360,4319,1259\nstory 1 frames=1\n  paragraph \"Short.\"\n");
  ikview::drawPage();
  EXPECT_EQ(pixel(x + 24, y + 24), kPaper);
}

TEST_F(EditorViewTest, APartialRedrawDrawsOnlyWhatMeetsTheRedrawRectangle) {
  open(shapes());
  ikview::drawPage();
  const auto whole = framebuffer();
  clearPageView();
  // The rectangle at (80, 80)-(159, 159) and the frame-less strip beside it; the line at y 100 from
  // x 200 starts outside the rectangle and is not drawn.
  RedrawState& r = editorState().redraw;
  r.redrawRect = {pageToScreenY(60), pageToScreenX(60), pageToScreenY(170), pageToScreenX(170)};
  r.fullRedraw = 0;
  drawPageObjects();
  r.fullRedraw = 1;
  EXPECT_EQ(pagePixel(80, 120), kInk);
  EXPECT_EQ(pagePixel(300, 100), kPaper);
  EXPECT_EQ(pagePixel(250, 240), kPaper) << "the ellipse lies outside";
  const auto partial = framebuffer();
  for (int y = 60; y <= 170; y += 7)
    for (int x = 60; x <= 170; x += 5) {
      const std::size_t at = static_cast<std::size_t>(pageToScreenY(y)) * host::kMaxScreenWidth + pageToScreenX(x);
      EXPECT_EQ(partial[at], whole[at]) << x << "," << y;
    }
}

TEST_F(EditorViewTest, TheClipboardsObjectsFollowAScaleChange) {
  open(shapes());
  static Handle clip[3];
  clip[0] = duplicateObject(getPageObject(0));
  clip[1] = duplicateObject(getPageObject(4));
  clip[2] = 0;
  const auto boxOf = [](Handle h) {
    const auto* p = static_cast<const std::uint8_t*>(globalLock(h));
    const int left = doc::i16At(p, kObjBox), bottom = doc::i16At(p, kObjBox + 6);
    globalUnlock(h);
    return std::pair{left, bottom};
  };
  PageViewHooks hooks;
  hooks.clipboardList = [] { return static_cast<const Handle*>(clip); };
  setPageViewHooks(hooks);
  zoomInCommand();
  EXPECT_EQ(boxOf(clip[0]), (std::pair{160, 318}));
  EXPECT_EQ(boxOf(clip[1]), (std::pair{400, 558}));
  actualSizeCommand();
  EXPECT_EQ(boxOf(clip[0]), (std::pair{80, 159}));
  setPageViewHooks({});
  globalFree(clip[0]);
  globalFree(clip[1]);
}

TEST_F(EditorViewTest, ReloadingThePageReadsItAgainAndRedraws) {
  open(shapes(), 1);
  ikview::drawPage();
  const auto drawn = framebuffer();
  // A change in memory that is not stored is lost by the reload.
  auto* r = static_cast<std::uint8_t*>(globalLock(getPageObject(0)));
  doc::putU16(r, kObjBox, 10);
  globalUnlock(getPageObject(0));
  reloadCurrentPage();
  EXPECT_EQ(objectBox(0)[0], 80);
  EXPECT_EQ(documentState().currentPage, 1);
  ikview::drawPage();
  EXPECT_EQ(framebuffer(), drawn);
}

// A caller that holds an object's record, or the document header, locked keeps its lock, and its
// pointer, across the helpers that read or change it; a caller that holds none is left with none.
TEST_F(EditorViewTest, RecordHelpersKeepTheCallersLockOnTheRecord) {
  open(std::string("document\npage\n  frame 1 box=1440,360,4319,1259\n  picture box=7200,3600,7487,3887 "
                   "line-style=0 kind=6 path=\"C:\\LOGO.TIF\" name=\"LOGO\" data=") +
       kBitmap32 + "\n  page-number box=1440,5760,2879,6119\nstory 1 frames=1\n  paragraph \"Short.\"\n");
  struct Case {
    const char* helper;
    Handle (*record)();
    void (*call)(Handle);
  };
  static constexpr ObjectBox kBox{90, 30, 250, 80};
  const auto frame = [] { return getPageObject(0); };
  const auto picture = [] { return getPageObject(1); };
  const auto pageNumber = [] { return getPageObject(2); };
  const Case cases[] = {
      {"getObjectBox", picture, [](Handle h) { (void)getObjectBox(h); }},
      {"setObjectBoxRaw", picture, [](Handle h) { setObjectBoxRaw(h, kBox); }},
      {"setObjectBox of a frame", frame, [](Handle h) { setObjectBox(kBox, h); }},
      {"setObjectBox of a picture", picture, [](Handle h) { setObjectBox(kBox, h); }},
      {"setObjectBox of a page number", pageNumber, [](Handle h) { setObjectBox(kBox, h); }},
      {"objectFlagsOf", picture, [](Handle h) { (void)objectFlagsOf(h); }},
      {"setObjectFlags", picture, [](Handle h) { setObjectFlags(h, kNoDragFlag); }},
      {"objectTypeOf", picture, [](Handle h) { (void)objectTypeOf(h); }},
      {"textFrameIdOf", frame, [](Handle h) { (void)textFrameIdOf(h); }},
      {"fitTextObject", pageNumber, [](Handle h) { fitTextObject(h); }},
      {"documentWord", getDocHeader, [](Handle) { (void)documentWord(kHdrPageWidth, 0); }},
  };
  for (const Case& c : cases) {
    const Handle h = c.record();
    void* held = globalLock(h);
    c.call(h);
    EXPECT_NE(globalFlags(h) & kMemLocked, 0) << c.helper;
    EXPECT_EQ(GlobalAddr(h), held) << c.helper;
    globalUnlock(h);
    c.call(h);
    EXPECT_EQ(globalFlags(h) & kMemLocked, 0) << c.helper << " without a lock of the caller's";
  }
  EXPECT_EQ(getObjectBox(picture()), kBox);
  EXPECT_EQ(objectFlagsOf(picture()), kNoDragFlag);
}
