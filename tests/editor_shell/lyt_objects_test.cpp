// Objects on the page, as a user handles them in IK.LYT under the machine host: drawing with each tool,
// selecting, moving and resizing by the handles, Undo, the clipboard, the stacking order, Duplicate and
// deletion, the limits and the command keys. Each case ends with F10 and Alt F x; `ikdoc dump` of the
// saved file shows the boxes, order, names and counts.
//
// The document is a Letter page at the normal view: 18 twips a pixel, page point (0, 0) at screen
// (-16, 69), so twips t on x lie at screen t / 18 - 16 and on y at t / 18 + 69.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/editor_shell/lyt_session.h"

namespace {

using lyt::kExit;
using lyt::menu;
using lyt::Session;

using lyt::count;
using lyt::kSaveAndExit;
using lyt::pageLines;

void build(Session& s, const std::string& objects) { ASSERT_EQ(s.build("page\n" + objects), 0); }

// Edit menu letters: u Undo, o Cut, p Copy, l Paste, d Duplicate.
// The toolbox cells: 1 pointer, 3 text frame, 4 rectangle, 5 rounded rectangle, 6 ellipse, 7 line.
std::string tool(int cell) { return "click " + std::to_string(32 + 34 * (cell - 1) + 16) + " 35\n"; }

const std::string kRectangle = "  rectangle box=1440,1440,4320,2880\n";  // screen 64,149 - 224,229

TEST(LytObjects, EachToolDrawsItsObjectWithItsNameAndPen) {
  Session s;
  build(s, "");
  const auto r = s.run(tool(4) + "drag 300 300 380 360\nidle 2\n" +  // rectangle
                           tool(7) + "drag 500 400 420 320\nidle 2\n" +   // a line drawn up and to the left
                           tool(6) + "drag 100 300 103 302\nidle 2\n" +   // an ellipse under the minimum size
                           tool(5) + "drag 200 380 260 420\nidle 2\n" +   // rounded rectangle
                           tool(3) + "drag 450 260 560 300\nidle 2\n" + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string doc = s.dump();
  EXPECT_EQ(pageLines(doc),
            "rectangle box=5688,4158,7128,5238\n"
            "line box=9288,5958,7848,4518\n"
            "ellipse box=2088,4158,2268,4338\n"
            "rounded box=3888,5598,4968,6318\n"
            "frame 1 box=8388,3438,10368,4158 name=\"RECTANGLE\"\n")
      << doc;
  EXPECT_NE(doc.find("story 1 frames=1"), std::string::npos) << "the new frame is open for typing in a story";
}

TEST(LytObjects, ShiftKeepsTheToolForTheNextObjectAndReleaseEndsIt) {
  Session s;
  build(s, "");
  const auto r = s.run(tool(4) + "hold Shift\ndrag 100 100 150 150\nidle 2\ndrag 200 100 250 150\nidle 2\nrelease Shift\n" +
                           "drag 300 100 350 150\nidle 2\ndrag 400 100 450 150\nidle 2\n" + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Three rectangles: the third release without Shift ends the tool, so the fourth drag only selects.
  EXPECT_EQ(count(s.pageObjects(), "rectangle"), 3) << s.dump();
}

TEST(LytObjects, MoveAndResizeByTheHandlesThenUndoTheLastDrag) {
  Session s;
  build(s, kRectangle);
  const auto r = s.run("click 100 170\nidle 2\n"
                       "drag 100 170 140 190\nidle 2\n"     // the body: 40, 20 pixels
                       "drag 264 249 284 259\nidle 2\n"     // handle 5, bottom right
                       "drag 104 169 94 159\nidle 2\n" +    // handle 1, top left
                           menu('E', 'u') + "textdump undo1.txt\n" + menu('E', 'u') + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Undo put back the box before the last drag; a second Undo leaves it there.
  EXPECT_EQ(s.pageObjects(), "rectangle box=2160,1800,5400,3420\n") << s.dump();
}

TEST(LytObjects, EveryHandleMovesItsEdges) {
  struct Case {
    int handle, x, y;  // the handle's point on screen for the box 64,149 - 224,229
    const char* box;   // after a drag of 20, 10 pixels
  } cases[] = {
      {1, 64, 149, "1800,1620,4320,2880"}, {2, 144, 149, "1440,1620,4320,2880"}, {3, 224, 149, "1440,1620,4680,2880"},
      {4, 224, 189, "1440,1440,4680,2880"}, {5, 224, 229, "1440,1440,4680,3060"}, {6, 144, 229, "1440,1440,4320,3060"},
      {7, 64, 229, "1800,1440,4320,3060"}, {8, 64, 189, "1800,1440,4320,2880"},
  };
  for (const Case& c : cases) {
    Session s;
    build(s, kRectangle);
    const auto r = s.run("click 100 170\nidle 2\ndrag " + std::to_string(c.x) + " " + std::to_string(c.y) + " " +
                             std::to_string(c.x + 20) + " " + std::to_string(c.y + 10) + "\nidle 2\n" + kSaveAndExit,
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(s.pageObjects(), std::string("rectangle box=") + c.box + "\n") << "handle " << c.handle;
  }
}

TEST(LytObjects, ABoxUnderTheMinimumOrOffThePageIsRefusedWithABeep) {
  Session s;
  build(s, kRectangle);
  // The right edge dragged onto the left one: the drag's three steps leave 32 and 16 pixels, then none,
  // under 180 twips (10 pixels), which beeps and stops at 16.
  auto r = s.run("click 100 170\nidle 2\ndrag 224 189 64 189\nidle 2\nbeeps 1\n"
                 // The body dragged 100 pixels up: 80 reach the page's top edge, the two steps beyond beep.
                 "drag 70 170 70 70\nidle 2\nbeeps 3\n" + kSaveAndExit,
                 {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(s.pageObjects(), "rectangle box=1440,0,1728,1440\n") << s.dump();
}

TEST(LytObjects, CopyPasteTwiceCutAndPasteBack) {
  Session s;
  build(s, kRectangle + "  ellipse box=5760,1440,8640,2880\n");
  const auto r = s.run("click 100 170\nidle 2\n" + menu('E', 'p') + menu('E', 'l') + menu('E', 'l') +
                           // The ellipse cut and pasted: it comes back centred, the topmost object.
                           "click 384 189\nidle 2\n" + menu('E', 'o') + menu('E', 'l') + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string lines = s.pageObjects();
  ASSERT_EQ(count(lines, "\n"), 4) << lines;
  EXPECT_EQ(lines.substr(0, lines.find('\n')), "rectangle box=1440,1440,4320,2880");
  // Both pasted copies lie on one centred box of the rectangle's size.
  const std::size_t second = lines.find('\n') + 1, third = lines.find('\n', second) + 1;
  EXPECT_EQ(lines.substr(second, third - second), lines.substr(third, lines.find('\n', third) + 1 - third)) << lines;
  EXPECT_NE(lines.find("rectangle box="), std::string::npos);
  const std::size_t ellipse = lines.rfind("ellipse box=");
  ASSERT_NE(ellipse, std::string::npos) << lines;
  EXPECT_GT(ellipse, third) << lines;
}

TEST(LytObjects, BringToFrontSendToBackAndShuffle) {
  Session s;
  build(s,
        "  rectangle box=1440,1440,4320,2880 name=\"A\"\n"
        "  rectangle box=2160,2160,5040,3600 name=\"B\"\n"
        "  rectangle box=2880,2880,5760,4320 name=\"C\"\n");
  // A's top left corner (72, 149) lies only in A: Ctrl+F brings it to the front; then C (a point only in C)
  // goes to the back; B then shuffles down one place.
  const auto r = s.run("click 70 152\nidle 2\nkey Ctrl+F\nidle 2\nclick 300 300\nidle 2\nkey Ctrl+E\nidle 2\n"
                       "click 150 200\nidle 2\n" + menu('O', 'd') + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string lines = s.pageObjects();
  EXPECT_LT(lines.find("\"C\""), lines.find("\"A\"")) << lines;
  EXPECT_LT(lines.find("\"A\""), lines.find("\"B\"")) << lines;
}

TEST(LytObjects, DeleteOneThenUndoAndDeleteSeveralByShiftClicks) {
  Session s;
  build(s, kRectangle + "  ellipse box=5760,1440,8640,2880\n  line box=1440,5760,8640,5760\n");
  const auto r = s.run("click 100 170\nidle 2\nkey Del\nidle 2\n" + menu('E', 'u') +
                           // The rectangle is back on top; the ellipse and the line go together.
                           "click 384 189\nidle 2\nhold Shift\nclick 300 389\nidle 2\nrelease Shift\nkey Del\nidle 2\n" +
                           kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(s.pageObjects(), "rectangle box=1440,1440,4320,2880\n") << s.dump();
}

TEST(LytObjects, DuplicateOffsetsTheCopyAndNearTheEdgeGoesTheOtherWay) {
  Session s;
  build(s, kRectangle + "  rectangle box=9360,1440,12150,2880\n");
  const auto r = s.run("click 100 170\nidle 2\n" + menu('E', 'd') + "click 600 170\nidle 2\n" + menu('E', 'd') + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(s.pageObjects(),
            "rectangle box=1440,1440,4320,2880\n"
            "rectangle box=9360,1440,12150,2880\n"
            "rectangle box=1584,1584,4464,3024\n"
            "rectangle box=9216,1584,12006,3024\n")
      << s.dump();
}

TEST(LytObjects, TheFourHundredAndFirstObjectIsRefused) {
  Session s;
  std::string objects;
  for (int i = 0; i < 400; ++i) objects += "  line box=1440,1440,2880,1440\n";
  build(s, objects);
  // The rectangle tool, then Copy and Paste of a line.
  const auto r = s.run(tool(4) + "idle 2\ntextdump full.txt\nkey Enter\nidle 2\nbeeps 1\nclick 100 149\nidle 2\n" + menu('E', 'p') +
                           menu('E', 'l') + "idle 2\ntextdump paste.txt\nkey Enter\nidle 2\nbeeps 2\n" + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("full.txt").find("Only 400 objects allowed per page!"), std::string::npos) << s.text("full.txt");
  EXPECT_NE(s.text("paste.txt").find("Only 400 objects allowed per page!"), std::string::npos) << s.text("paste.txt");
  EXPECT_EQ(count(s.pageObjects(), "line"), 400);
}

TEST(LytObjects, CommandKeys) {
  Session s;
  build(s, kRectangle);
  const auto r = s.run("click 400 400\nidle 2\nkey x\nidle 2\ntextdump unknown.txt\nkey Enter\nidle 2\n"
                       "click 100 170\nidle 2\nkey +\nidle 2\nkey Ctrl+F2\nidle 2\n"
                       // Paging down and to the end, then home: PgUp at the top beeps.
                       "beeps 1\nkey PgDn\nidle 2\nkey End\nidle 2\nshot end.png\nkey Home\nidle 2\nkey PgUp\nidle 2\nbeeps 2\n" +
                           kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("unknown.txt").find("A text frame must first be created to enter text!"), std::string::npos)
      << s.text("unknown.txt");
  const std::string doc = s.dump();
  EXPECT_NE(doc.find("fill=1"), std::string::npos) << doc;
  EXPECT_NE(doc.find("layers=128"), std::string::npos) << doc;  // 4080h with bit 4000h toggled off
  // At the end of the page the rectangle near its top is out of view.
  EXPECT_NE(lyt::readScreen(s.work.path / "end.png").pixel(64, 189), 0x000000u);
}

// Undo of a creation removes the object made; with nothing selected it removes nothing; a removal kept for
// Undo is forgotten when the page changes, so it never lands on another page.
TEST(LytObjects, UndoOfACreationAndUndoAcrossAPageStep) {
  Session s;
  ASSERT_EQ(s.build("page\n" + kRectangle + "page\n  ellipse box=5760,1440,8640,2880\n"), 0);
  const auto r = s.run(tool(4) + "drag 300 300 380 360\nidle 2\n" + menu('E', 'u') +              // the new one goes
                           tool(4) + "drag 300 300 380 360\nidle 2\nclick 400 420\nidle 2\n" +   // made, then deselected
                           menu('E', 'u') + "idle 2\ntextdump nothing.txt\nkey Enter\nidle 2\n" +
                           "click 100 170\nidle 2\nkey Del\nidle 2\nkey F4\nidle 2\n" + menu('E', 'u') +
                           "idle 2\ntextdump other.txt\nkey Enter\nidle 2\n" + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("nothing.txt").find("There is nothing to undo."), std::string::npos) << s.text("nothing.txt");
  EXPECT_NE(s.text("other.txt").find("There is nothing to undo."), std::string::npos) << s.text("other.txt");
  const std::string doc = s.dump();
  EXPECT_EQ(doc.substr(doc.find("page\n")),
            "page\n  rectangle box=5688,4158,7128,5238\npage\n  ellipse box=5760,1440,8640,2880\n")
      << doc;
}

// A 16 x 16 bitmap whose row y holds F0h ^ y and 11h * y, at view (320, 200), screen (304, 269).
std::string croppable(const std::string& kind) {
  std::string data = "10001000";
  char byte[3];
  for (int y = 0; y < 16; ++y) {
    std::snprintf(byte, sizeof byte, "%02X", 0xF0 ^ y);
    data += byte;
    std::snprintf(byte, sizeof byte, "%02X", (y * 17) & 0xFF);
    data += byte;
  }
  return "  " + kind + " box=5760,3600,6047,3887 line-style=0 data=" + data + "\n";
}

// Crop Image, a click on the picture, the band dragged, then OK (Shift+Tab from Cancel) or Cancel.
std::string crop(int x1, int y1, int x2, int y2, bool ok) {
  return menu('O', 'p') + "click 310 275\nidle 2\ndrag " + std::to_string(x1) + " " + std::to_string(y1) + " " +
         std::to_string(x2) + " " + std::to_string(y2) + "\nidle 2\n" + (ok ? "key Shift+Tab\n" : "") + "key Enter\nidle 2\n";
}

// Columns 4 to 11 of the band's rows from row 4: each row's bits shifted left by 4 across its two bytes.
// A bitmap of an odd number of bytes is saved with its padding byte, 0.
TEST(LytObjects, ACropCutsTheBitmapToTheBand) {
  struct Case {
    int bottom;
    const char* object;
  };
  const Case cases[] = {
      {280, "bitmap box=5832,3672,5958,3798 line-style=0 data=08000800445566778899AABB\n"},
      {275, "bitmap box=5832,3672,5958,3708 line-style=0 data=0800030044556600\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    Session s;
    build(s, croppable("bitmap"));
    const auto r = s.run(crop(308, 273, 315, c.bottom, true) + kSaveAndExit, {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(s.pageObjects(), c.object) << s.dump();
  }
}

// The crop band dragged below the page view scrolls it: the vertical scroll bar's thumb (screen x 626..638)
// has moved when the band is let go; Esc to the question keeps the picture as it was.
TEST(LytObjects, TheCropBandScrollsTheViewAtItsEdge) {
  Session s;
  const std::string low = "  bitmap box=5760,6480,6047,6767 line-style=0 data=10001000" + std::string(64, '0') + "\n";
  build(s, kRectangle + low);
  const auto r = s.run("idle 3\nshot before.png\n" + menu('O', 'p') + "click 310 437\nidle 2\nmove 310 437\ndown\nmove 312 460\n"
                       "idle 2\nmove 313 465\nidle 2\nup\nidle 3\nkey Esc\nidle 3\nshot after.png\n" + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const lyt::Screen before = lyt::readScreen(s.work.path / "before.png"), after = lyt::readScreen(s.work.path / "after.png");
  ASSERT_EQ(after.width, 640);
  int changed = 0;
  for (int y = 40; y <= 440; ++y)
    for (int x = 626; x <= 638; ++x) changed += before.pixel(x, y) != after.pixel(x, y);
  EXPECT_GT(changed, 50) << "the view has scrolled";
  EXPECT_EQ(s.pageObjects(), "rectangle box=1440,1440,4320,2880\n" + low.substr(2));
}

TEST(LytObjects, APictureFileCroppedTwiceKeepsItsCropRelativeToTheWholePicture) {
  Session s;
  build(s, croppable("picture kind=6 path=\"C:\\\\A.TIF\""));
  const auto r = s.run(crop(308, 273, 315, 280, true) + crop(310, 275, 313, 278, true) + kSaveAndExit, {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Left and top 72 + 36 twips in, 54 across, of an uncropped 270 x 270; the cropped mark 40h.
  EXPECT_NE(s.dump().find("picture mark=64 box=5868,3708,5922,3762 line-style=0 kind=6 path=\"C:\\\\A.TIF\" "
                         "sizes=6C006C00A200A200000000000E010E01 data=040004009BDF2367"),
            std::string::npos)
      << s.dump();
}

TEST(LytObjects, CancelLeavesThePictureAndOnlyPicturesCanBeCropped) {
  Session s;
  build(s, croppable("bitmap") + kRectangle);
  const std::string before = s.pageObjects();
  const auto r = s.run(crop(308, 273, 315, 280, false) + menu('O', 'p') + "click 100 170\nidle 2\ntextdump refused.txt\n" +
                           "key Enter\nidle 2\n" + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("refused.txt").find("Only bitmap, TIFF and text-art pictures can be cropped."), std::string::npos)
      << s.text("refused.txt");
  EXPECT_EQ(s.pageObjects(), before);
}

// A picture scaled by F9 to twice its size, then Object Specs taken with OK as it opened: the picture keeps
// its name and switches, and only the scaling shows in the saved line (the box and the scaled mark).
// Under moving memory the dialog's allocations move every unlocked block, so Object Specs must read and
// write the record it holds locked.
TEST(LytObjects, ObjectSpecsOnAScaledPictureKeepsItsNameAndSwitches) {
  for (const std::string kind : {"bitmap", "picture kind=6 path=\"C:\\\\A.TIF\""}) {
    Session s;
    build(s, croppable(kind + " name=\"LOGO.PCX\""));
    std::string expected = s.pageObjects();
    expected.replace(expected.find("box=5760,3600,6047,3887"), 23, "box=5760,3600,6318,4158");
    expected.replace(expected.find("line-style=0"), 12, "line-style=1");
    const auto r = s.run("click 310 275\nidle 2\nkey F9\nidle 5\ntype \"200\"\nkey Enter\nidle 5\n" + menu('O', 'o') +
                             "textdump specs.txt\nkey Enter\nidle 5\n" + kSaveAndExit,
                         {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << kind << ": " << r.err;
    EXPECT_NE(s.text("specs.txt").find("Name: [LOGO.PCX "), std::string::npos) << kind << "\n" << s.text("specs.txt");
    EXPECT_EQ(s.pageObjects(), expected) << kind;
  }
}

// Duplicate Many: the arrangement (Left and Right from Across), then its numbers, typed into the fields.
TEST(LytObjects, DuplicateManyInARowAGridAndSteps) {
  struct Case {
    const char* what;
    const char* keys;  // after the selection and Edit > Duplicate Many
    const char* copies;
  } cases[] = {
      // Across, two copies at spacing 0: each shares its left edge with the right edge before it.
      {"a row", "key Enter\nidle 5\ntype \"2\"\nkey Enter\nidle 5\n",
       "rectangle box=4320,1440,7200,2880\nrectangle box=7200,1440,10080,2880\n"},
      // Rows and columns, 3 across and 2 down at spacing 0: five copies touching without shared edges.
      {"a grid", "key Right\nkey Right\nidle 2\nkey Enter\nidle 5\ntype \"3\"\nkey Tab\ntype \"2\"\nkey Tab\ntype \"0\"\nkey Enter\nidle 5\n",
       "rectangle box=4338,1440,7218,2880\nrectangle box=7236,1440,10116,2880\nrectangle box=1440,2898,4320,4338\n"
       "rectangle box=4338,2898,7218,4338\nrectangle box=7236,2898,10116,4338\n"},
      // Steps of the object's width, each copy an inch narrower: the third would be inverted and stops it.
      {"steps", "key Left\nidle 2\nkey Enter\nidle 5\ntype \"5\"\nkey Tab\nkey Tab\nkey Tab\n"
       "key Del\nkey Del\nkey Del\nkey Del\nkey Del\nkey Del\nkey Del\ntype \"-1\"\nkey Enter\nidle 5\n",
       "rectangle box=4338,1440,5778,2880\nrectangle box=7236,1440,7236,2880\n"},
  };
  for (const Case& c : cases) {
    Session s;
    build(s, kRectangle);
    const auto r = s.run("click 100 170\nidle 2\n" + menu('E', 'm') + c.keys + kSaveAndExit, {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
    EXPECT_EQ(s.pageObjects(), "rectangle box=1440,1440,4320,2880\n" + std::string(c.copies)) << c.what;
  }
}

TEST(LytObjects, DuplicateManyRefusesNoCopiesAndMoreThanThePageHolds) {
  Session s;
  std::string objects = kRectangle;
  for (int i = 0; i < 398; ++i) objects += "  line box=1440,5760,2880,5760\n";
  build(s, objects);
  const auto r = s.run("click 100 170\nidle 2\n" + menu('E', 'm') + "key Enter\nidle 5\ntype \"0\"\nkey Enter\nidle 5\n" +
                           "textdump none.txt\nkey Enter\nidle 2\n" + menu('E', 'm') +
                           "key Enter\nidle 5\ntype \"2\"\nkey Enter\nidle 5\ntextdump full.txt\nkey Enter\nidle 2\n" + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("none.txt").find("The number of copies or the spacing is not valid"), std::string::npos)
      << s.text("none.txt");
  EXPECT_NE(s.text("full.txt").find("There is not room on this page for that many copies"), std::string::npos)
      << s.text("full.txt");
  EXPECT_EQ(count(s.pageObjects(), "\n"), 399);
}

// Show Clipboard: an empty clipboard says so; a copy is drawn at the preview's top left corner (dialog at
// row 6, column 14 on a 30-row screen: x 112, y 104), and the page around the dialog stays as it was.
TEST(LytObjects, ShowClipboardDrawsTheCopyAndChangesNothing) {
  Session s;
  build(s, kRectangle);
  const auto r = s.run(menu('E', 's') + "idle 2\ntextdump empty.txt\nkey Enter\nidle 2\nclick 100 170\nidle 2\n" +
                           menu('E', 'p') + "shot before.png\n" + menu('E', 's') + "shot shown.png\nkey Enter\nidle 2\n" +
                           "shot after.png\n" + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("empty.txt").find("The clipboard is empty."), std::string::npos) << s.text("empty.txt");
  const lyt::Screen shown = lyt::readScreen(s.work.path / "shown.png");
  constexpr unsigned kInk = 0x000000;
  EXPECT_EQ(shown.pixel(112, 144), kInk) << "the copy's left edge";
  EXPECT_EQ(shown.pixel(272, 144), kInk) << "the copy's right edge";
  EXPECT_EQ(shown.pixel(192, 104), kInk) << "the copy's top edge";
  EXPECT_NE(shown.pixel(192, 144), kInk) << "the copy's inside";
  // Outside the dialog the page is as it was: the preview moved the view's origin only while it drew.
  const lyt::Screen before = lyt::readScreen(s.work.path / "before.png"), after = lyt::readScreen(s.work.path / "after.png");
  for (int y = 70; y < 440; ++y)
    for (int x = 17; x < 104; ++x) ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
  EXPECT_EQ(s.pageObjects(), "rectangle box=1440,1440,4320,2880\n");
}

// Show Clipboard with text copied from a story: the words flow over the preview's 63 columns, a carriage
// return starts a new line, and a text longer than 16 lines ends in "...".
TEST(LytObjects, ShowClipboardPreviewsCopiedText) {
  Session s;
  std::string words;
  for (int n = 0; n < 200; ++n) words += " word" + std::to_string(100 + n);
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,10799,7199\nstory 1 frames=1\n  paragraph \"First line.\"\n"
                    "  paragraph \"Then" + words + "\"\n"),
            0);
  const auto r = s.run("click 82 35\nidle 2\nclick 300 200\nidle 3\n" + menu('E', 'e') + menu('E', 'p') + menu('E', 's') +
                           "idle 2\ntextdump shown.txt\nkey Enter\nidle 2\n" + kExit + "expect-exit 0\n",
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string shown = s.text("shown.txt");
  EXPECT_EQ(shown.find("The clipboard is empty."), std::string::npos) << shown;
  EXPECT_NE(shown.find("First line."), std::string::npos) << shown;
  EXPECT_NE(shown.find("Then word100 word101"), std::string::npos) << shown;
  EXPECT_NE(shown.find("..."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("word299"), std::string::npos) << "cut off after 16 lines\n" << shown;
}

// Duplicate of a frame that shows the second half of a story: the copy gets a story of its own holding
// just that half, with its lines counted from 0.
TEST(LytObjects, DuplicateOfAFrameCopiesTheTextItShows) {
  Session s;
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,4320,2160\n  frame 2 box=1440,3600,4320,7200\nstory 1 frames=1,2\n"
                      "  paragraph \"One two three four five six seven eight nine ten eleven twelve thirteen fourteen "
                      "fifteen sixteen seventeen eighteen nineteen twenty.\"\n"), 0);
  const auto r = s.run("idle 3\nclick 100 300\nidle 2\n" + menu('E', 'd') + kSaveAndExit, {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string doc = s.dump();
  EXPECT_NE(doc.find("  frame 3 box=1584,3744,4464,7344\n"), std::string::npos) << doc;
  EXPECT_NE(doc.find("story 2 frames=3\n  paragraph \"eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen "
                     "nineteen twenty.\"\n"),
            std::string::npos)
      << doc;
  EXPECT_NE(doc.find("story 1 frames=1,2\n"), std::string::npos) << "the source keeps its story";
}

// Deleting a story's only frame warns first; Esc keeps it, OK removes the frame and its story, and Undo
// then has nothing to put back. The second frame of a chain goes without a question.
TEST(LytObjects, DeletingTheOnlyFrameOfAStoryWarnsAndTakesTheStory) {
  Session s;
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,4320,2880\n  frame 2 box=5760,1440,8640,2880\n"
                      "  frame 3 box=1440,3600,4320,5040\nstory 1 frames=1\n  paragraph \"Alone.\"\n"
                      "story 2 frames=2,3\n  paragraph \"Chained.\"\n"), 0);
  const auto r = s.run("idle 3\nclick 100 170\nidle 2\nkey Del\nidle 2\ntextdump warn.txt\nkey Esc\nidle 2\n"
                       "click 100 170\nidle 2\nkey Del\nidle 2\nkey Shift+Tab\nkey Enter\nidle 2\n" + menu('E', 'u') + "idle 2\ntextdump undo.txt\nkey Enter\nidle 2\n" +
                           "click 100 330\nidle 2\nkey Del\nidle 2\n" + kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("warn.txt").find("This is the story's only frame"), std::string::npos) << s.text("warn.txt");
  EXPECT_NE(s.text("undo.txt").find("There is nothing to undo."), std::string::npos) << s.text("undo.txt");
  const std::string doc = s.dump();
  EXPECT_EQ(pageLines(doc), "frame 2 box=5760,1440,8640,2880\n") << doc;
  EXPECT_EQ(doc.find("Alone."), std::string::npos) << doc;
  EXPECT_NE(doc.find("story 2 frames=2\n"), std::string::npos) << doc;
}

// With 64 stories, a text frame cannot be duplicated: its copy would need a story of its own.
TEST(LytObjects, DuplicateOfAFrameRefusesAtTheStoryLimit) {
  Session s;
  std::string description = "page\n";
  for (int i = 1; i <= 64; ++i) description += "  frame " + std::to_string(i) + " box=1440,1440,4320,2880\n";
  for (int i = 1; i <= 64; ++i) description += "story " + std::to_string(i) + " frames=" + std::to_string(i) + "\n  paragraph \"x\"\n";
  ASSERT_EQ(s.build(description), 0);
  const auto r = s.run("idle 3\nclick 100 170\nidle 2\n" + menu('E', 'd') + "idle 2\ntextdump limit.txt\nkey Enter\nidle 2\n" +
                           kSaveAndExit,
                       {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s.text("limit.txt").find("Only 64 stories are allowed"), std::string::npos) << s.text("limit.txt");
  EXPECT_EQ(count(s.pageObjects(), "\n"), 64);
}

// With snap on and a grid of 360 twips (20 pixels), both corners of a new object fall on grid lines of the
// page, and a moved object's corner does too, keeping its size.
// With snap on (a 720-twip grid: 40 view units), the press that starts a band moves the pointer to the
// grid point the band starts from: pressed at screen (203, 207), the pointer's corner stands at (184, 189).
TEST(LytObjects, ASnappedPressMovesThePointerToTheGridPoint) {
  Session s;
  ASSERT_EQ(s.build("document grid-size=720 grid-flags=32768\npage\n"), 0);
  const auto r = s.run(tool(4) + "move 203 207\nidle 3\ndown\nidle 3\nshot pressed.png\nup\nidle 3\n" + kSaveAndExit, {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const lyt::Screen pressed = lyt::readScreen(s.work.path / "pressed.png");
  ASSERT_EQ(pressed.width, 640);
  EXPECT_GT(pressed.countIn(0x000000, 183, 176, 185, 190), 8) << "the pointer at the grid point";
  EXPECT_EQ(pressed.countIn(0x000000, 195, 195, 215, 215), 0) << "and not where the button went down";
}

TEST(LytObjects, SnapPutsNewAndMovedObjectsOnTheGrid) {
  Session s;
  ASSERT_EQ(s.build("document grid-size=360 grid-flags=32768\npage\n"), 0);
  const auto r = s.run(tool(4) + "drag 100 100 150 150\nidle 2\ndrag 120 120 133 133\nidle 2\n" + kSaveAndExit, {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Drawn from page (116, 31) to (166, 81): (120, 40) to (160, 80); moved by 13: left 133 -> 140, top 53 -> 60.
  EXPECT_EQ(s.pageObjects(), "rectangle box=2520,1080,3240,1800\n") << s.dump();
}

// Flag 80h hides an object from clicks while the layer word has 80h (the default 4080h): the click selects
// the object under it. Flag 40h holds an object in place: a drag selects it but moves nothing.
TEST(LytObjects, FlaggedObjectsAreNotHitOrNotDragged) {
  Session s;
  build(s, "  ellipse box=1440,1440,4320,2880\n  rectangle box=1440,1440,4320,2880 flags=128\n"
           "  rectangle box=5760,1440,8640,2880 flags=64\n");
  const auto r = s.run("click 100 170\nidle 2\nkey Del\nidle 2\ndrag 384 189 424 209\nidle 2\n" + kSaveAndExit, {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(s.pageObjects(), "rectangle box=1440,1440,4320,2880 flags=128\nrectangle box=5760,1440,8640,2880 flags=64\n")
      << s.dump();
}

// A frame of a chain made taller takes more of the story: the next frame starts later, composed anew.
TEST(LytObjects, ResizingAChainedFrameFlowsTheStoryOn) {
  Session s;
  ASSERT_EQ(s.build("page\n  frame 1 box=1440,1440,4320,2160\n  frame 2 box=1440,3600,4320,7200\nstory 1 frames=1,2\n"
                      "  paragraph \"One two three four five six seven eight nine ten eleven twelve thirteen fourteen "
                      "fifteen sixteen seventeen eighteen nineteen twenty.\"\n"), 0);
  const auto r = s.run("idle 3\nclick 100 170\nidle 2\ndrag 144 189 144 229\nidle 2\n" + kSaveAndExit, {"DOC.IKD"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string doc = s.dump();
  EXPECT_NE(doc.find("  frame 1 box=1440,1440,4320,2880\n"), std::string::npos) << doc;
  EXPECT_NE(doc.find("  frame 2 flags=1 first=116 "), std::string::npos) << doc;
}

}  // namespace

// The marks on the rulers where `shot` differs from `base`: the columns inverted through the whole
// horizontal ruler (screen rows 53 to 68) and the rows through the whole vertical one (columns 0 to 15),
// as "x ... y ...". Any other change in the rulers is reported as "stray x,y".
static std::string rulerMarks(const lyt::Screen& base, const lyt::Screen& shot) {
  constexpr int kTop = 53, kViewTop = 69, kViewLeft = 16, kRight = 623, kBottom = 440;
  std::string columns, rows, stray;
  const auto differs = [&](int x, int y) { return shot.pixel(x, y) != base.pixel(x, y); };
  for (int x = 0; x <= kRight; ++x) {
    int n = 0;
    for (int y = kTop; y < kViewTop; ++y) n += differs(x, y);
    if (n == kViewTop - kTop && x >= kViewLeft) columns += " " + std::to_string(x);
    else if (n != 0 && stray.empty()) stray = " stray " + std::to_string(x) + "," + std::to_string(kTop);
  }
  for (int y = kViewTop; y < kBottom; ++y) {
    int n = 0;
    for (int x = 0; x < kViewLeft; ++x) n += differs(x, y);
    if (n == kViewLeft) rows += " " + std::to_string(y);
    else if (n != 0 && stray.empty()) stray = " stray 0," + std::to_string(y);
  }
  return "x" + columns + " y" + rows + stray;
}

// The rulers mark the edges of what a drag is drawing, by exclusive-or, and are clean again after the
// release: a new object's corners (and the pointer's place before the press, until another tool is
// taken), a crop band's corners, and a moved object's box.
TEST(LytObjects, RulersMarkTheBandsAndTheMovedBoxWhileTheyAreDragged) {
  struct Case {
    const char* name;
    std::string objects, script;
    const char* hover;   // the marks before the press, when the script shoots hover.png
    const char* during;  // while the button is held, when it shoots during.png
  } cases[] = {
      {"rubber band", "",
       tool(4) + "move 300 300\nidle 2\nshot hover.png\ndown\nmove 340 330\nidle 2\nmove 380 360\nidle 2\n"
                 "shot during.png\nup\nidle 2\n",
       "x 300 y 300", "x 300 380 y 300 360"},
      {"tool given up", "", tool(4) + "move 300 300\nidle 2\nshot hover.png\n" + tool(1) + "idle 2\n", "x 300 y 300",
       nullptr},
      {"crop band", croppable("bitmap"),
       menu('O', 'p') + "click 310 275\nidle 2\nmove 308 273\ndown\nmove 312 277\nidle 2\nmove 315 280\nidle 2\n"
                        "shot during.png\nup\nidle 2\nkey Enter\nidle 2\n",
       nullptr, "x 308 315 y 273 280"},
      {"moved object", kRectangle,
       "click 100 170\nidle 2\nmove 100 170\ndown\nticks 10\nmove 140 190\nidle 2\nshot during.png\nup\nidle 2\n",
       nullptr, "x 104 264 y 169 249"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    build(s, c.objects);
    const auto r = s.run("idle 2\nshot start.png\n" + c.script + "shot after.png\n" + kSaveAndExit, {"DOC.IKD"});
    ASSERT_EQ(r.code, 0) << r.err;
    const lyt::Screen start = lyt::readScreen(s.work.path / "start.png");
    if (c.hover) {
      EXPECT_EQ(rulerMarks(start, lyt::readScreen(s.work.path / "hover.png")), c.hover);
    }
    if (c.during) {
      EXPECT_EQ(rulerMarks(start, lyt::readScreen(s.work.path / "during.png")), c.during);
    }
    EXPECT_EQ(rulerMarks(start, lyt::readScreen(s.work.path / "after.png")), "x y");
  }
}
