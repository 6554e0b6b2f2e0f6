// IK.QVP edited with the mouse and keys under the machine host: one object of each shape type drawn by
// dragging after its option dialog, then moved, resized by a handle, turned by the mouse, undone,
// duplicated and deleted; after each step the screen equals a fresh redraw of the same objects, and the
// saved image read back holds exactly the boxes, angles, options and objects expected. The option dialogs
// over a table of typed values and buttons: the value that reaches the new object, and the beeps.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "textart/iki/iki_file.h"
#include "textart/model/effect_object.h"
#include "textart/model/object_list.h"
#include "tests/qvp/qvp_machine.h"

namespace {

// The screen of IK.QVP at 640 x 480: the view's top-left corner and the toolbox cells' centres.
constexpr int kViewLeft = 24, kViewTop = 70;
int toolX(int cell) { return 48 + 34 * (cell - 1); }
constexpr int kToolY = 35;
enum Tool { kPointer = 1, kPolygon = 3, kUpperArc = 4, kLowerArc = 5, kPerspective = 6, kLine = 7, kRotate = 10 };

std::string at(int pageX, int pageY) {
  return std::to_string(kViewLeft + pageX) + " " + std::to_string(kViewTop + pageY);
}
std::string tool(int cell) { return "click " + std::to_string(toolX(cell)) + " " + std::to_string(kToolY) + "\nidle 2\n"; }
// A drag on the page from one point to another (view units), held past the 8-tick delay.
std::string dragOnPage(int x1, int y1, int x2, int y2) {
  return "move " + at(x1, y1) + "\ndown\nticks 10\nmove " + at((x1 + x2) / 2, (y1 + y2) / 2) + "\nmove " + at(x2, y2) +
         "\nup\nidle 2\n";
}
std::string menu(char title, char item) { return std::string("alt\nidle 1\nkey ") + title + "\nkey " + item + "\nidle 2\n"; }

struct Readback {
  std::int16_t type = 0, angle = 0, option = 0;
  BoxRect box, bounds;
  PointXY start, end;
};

class QvpEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = qvptest::scratchFolder("/tmp/ik-qvp-edit-XXXXXX");
    qvptest::startMachine(folder_);
    if (HasFatalFailure()) return;
    lfInitImageState();
  }
  void TearDown() override {
    freeAllObjects();
    host::detachMachine();
    if (!HasFailure()) std::filesystem::remove_all(folder_);
  }

  // Runs the script (then Exit, saving as EDITED.IKI) and gives the host's output with its exit code.
  std::string run(const std::string& script) {
    return qvptest::runProgram(folder_, "idle 5\n" + script + menu('f', 'x') +
                                            "key Enter\nidle 2\ntype \"EDITED      \"\nkey Enter\nexpect-exit 0\n");
  }

  std::vector<Readback> saved() {
    freeAllObjects();
    std::vector<Readback> objects;
    if (ikiRead("C:\\EDITED.IKI", readObjs) != 0) return objects;
    for (int i = 0; i < countEffectObjects(); ++i) {
      LockedObject locked(getEffectObject(i));
      const EffectObjectRef r = locked.record();
      Readback o{r.shapeType(), r.angle(), 0, r.box(), r.bounds(), {}, {}};
      if (o.type == kShapeLine) o.start = r.lineStart(), o.end = r.lineEnd();
      if (o.type == kShapePolygon) o.option = r.polygonSides();
      if (o.type == kShapeUpperArc || o.type == kShapeLowerArc) o.option = r.arcSweep();
      if (o.type == kShapePerspective) o.option = r.perspectiveDirection();
      objects.push_back(o);
    }
    return objects;
  }

  std::vector<char> file(const std::string& name) const {
    std::ifstream in(folder_ + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // A screenshot now and one after Ctrl+F1 has redrawn the view: they must be equal.
  std::string checkpoint() {
    const std::string n = std::to_string(++checkpoints_);
    return "shot step" + n + ".png\nkey ctrl+F1\nidle 2\nshot fresh" + n + ".png\n";
  }
  void expectScreensEqualFreshRedraws() {
    for (int i = 1; i <= checkpoints_; ++i) {
      const std::string n = std::to_string(i);
      const std::vector<char> step = file("step" + n + ".png");
      ASSERT_FALSE(step.empty()) << n;
      EXPECT_TRUE(step == file("fresh" + n + ".png")) << "step " << n;
    }
  }

  std::string folder_;
  int checkpoints_ = 0;
};

// The pixels of a rectangle of a screenshot (corners inclusive), as netpbm cuts them out.
std::string pixels(const std::string& png, int left, int top, int right, int bottom) {
  return shellOutput("pngtopnm " + png + " | pamcut -left " + std::to_string(left) + " -top " + std::to_string(top) +
                     " -width " + std::to_string(right - left + 1) + " -height " + std::to_string(bottom - top + 1));
}

// Box and bounds in twips of a rectangle of view units (18 twips each).
BoxRect twips(int l, int t, int r, int b) {
  return {static_cast<std::int16_t>(l * 18), static_cast<std::int16_t>(t * 18), static_cast<std::int16_t>(r * 18),
          static_cast<std::int16_t>(b * 18)};
}

TEST_F(QvpEditing, EachShapeIsDrawnMovedResizedTurnedUndoneDuplicatedAndSaved) {
  std::string s = tool(kPointer);  // the start-up line is selected: a shape tool would change its shape
  // Creation: a hexagon, a 90-degree upper arc, a lower arc, a shrinking perspective band, a line.
  s += tool(kPolygon) + "type \" 6\"\nkey Enter\nidle 2\n" + dragOnPage(200, 100, 100, 20) + checkpoint();
  s += tool(kPointer) + tool(kUpperArc) + "type \" 90\"\nkey Enter\nidle 2\n" + dragOnPage(250, 20, 350, 100);
  s += tool(kPointer) + tool(kLowerArc) + "key Enter\nidle 2\n" + dragOnPage(400, 20, 500, 100);
  s += tool(kPointer) + tool(kPerspective) + "key Right\nkey Enter\nidle 2\n" + dragOnPage(100, 200, 300, 260);
  s += tool(kPointer) + tool(kLine) + dragOnPage(500, 300, 350, 200) + checkpoint();
  // Undo of a creation takes the line away; drawn again.
  s += menu('e', 'u') + tool(kLine) + dragOnPage(500, 300, 350, 200);
  // The line's middle handle (its third region) moves both ends.
  s += dragOnPage(426, 251, 436, 261) + checkpoint();
  // The hexagon moved by its inside 20 units right and down, then resized by its bottom-right handle.
  s += tool(kPointer) + dragOnPage(150, 60, 170, 80) + checkpoint();
  s += dragOnPage(218, 118, 248, 138) + checkpoint();
  // The upper arc turned a quarter clockwise with the rotate tool (the pointer from the centre's right to
  // below it), then resized by its bottom-right handle, which takes the angle away; Undo brings back
  // both.
  s += tool(kRotate) + "move " + at(320, 60) + "\ndown\nmove " + at(321, 60) + "\nmove " + at(300, 80) +
       "\nup\nidle 2\n" + checkpoint();
  s += dragOnPage(338, 108, 358, 118) + checkpoint();
  s += menu('e', 'u') + checkpoint();
  // The lower arc duplicated, the copy deleted with Del; the perspective band deleted and brought back by
  // Undo, in front of all others.
  s += tool(kPointer) + "click " + at(450, 90) + "\nidle 2\n" + menu('e', 'd') + checkpoint() + "key Del\nidle 2\n";
  s += "click " + at(200, 230) + "\nidle 2\nkey Del\nidle 2\n" + checkpoint() + menu('e', 'u') + checkpoint();
  const std::string output = run(s);
  ASSERT_NE(output.find("exit=0"), std::string::npos) << output;
  expectScreensEqualFreshRedraws();

  const std::vector<Readback> objects = saved();
  ASSERT_EQ(objects.size(), 6u);
  EXPECT_EQ(objects[0].type, kShapeLine);  // the start-up line, untouched
  EXPECT_EQ(objects[0].start, (PointXY{1440, 2880}));

  EXPECT_EQ(objects[1].type, kShapePolygon);
  EXPECT_EQ(objects[1].option, 6);
  EXPECT_EQ(objects[1].box, twips(120, 40, 250, 140));
  EXPECT_EQ(objects[1].bounds, twips(120, 40, 250, 140));

  EXPECT_EQ(objects[2].type, kShapeUpperArc);
  EXPECT_EQ(objects[2].option, 90);
  EXPECT_EQ(objects[2].angle, 90);
  EXPECT_EQ(objects[2].box, twips(250, 20, 350, 100));
  EXPECT_EQ(objects[2].bounds, rotatedBoundingBox(twips(250, 20, 350, 100), 90));

  EXPECT_EQ(objects[3].type, kShapeLowerArc);
  EXPECT_EQ(objects[3].option, 180);
  EXPECT_EQ(objects[3].box, twips(400, 20, 500, 100));

  EXPECT_EQ(objects[4].type, kShapeLine);  // drawn from its first end, undone, drawn again, moved
  EXPECT_EQ(objects[4].start, (PointXY{510 * 18, 310 * 18}));
  EXPECT_EQ(objects[4].end, (PointXY{360 * 18, 210 * 18}));
  EXPECT_EQ(objects[4].bounds, twips(360, 210, 510, 310));

  EXPECT_EQ(objects[5].type, kShapePerspective);  // Undo of its delete put it in front
  EXPECT_EQ(objects[5].option, 0);
  EXPECT_EQ(objects[5].box, twips(100, 200, 300, 260));
}

// Each option dialog over a table of typed values and buttons: the value the new object gets, and the
// beeps that corrected values cost. Esc arms nothing.
TEST_F(QvpEditing, OptionDialogsCorrectValuesWithABeepAndCancelLeavesNothing) {
  // The buttons of dialogs 1201 and 1301 on a 30-row screen (top row 10, column 10).
  const std::string sidesMinus = "click 170 311\nidle 2\n", sidesPlus = "click 220 311\nidle 2\n";
  const std::string sweepMinus = "click 170 263\nidle 2\n", sweepPlus = "click 220 263\nidle 2\n";
  const std::string sidesOk = "click 112 311\nidle 2\n", sweepOk = "click 112 263\nidle 2\n";
  // Enter presses the item with the focus, which after a button is that button again.
  const std::string enter = "key Enter\nidle 2\n";
  struct Case {
    int tool;
    std::string keys;
    int option;  // 0 with kNone: nothing created
    int beeps;
  };
  constexpr int kNone = -1;
  const std::vector<Case> cases = {
      {kPolygon, "type \" 2\"\n" + enter + enter, 3, 1},
      {kPolygon, "type \"30\"\n" + sidesPlus + sidesOk, 30, 1},
      {kPolygon, "type \" 3\"\n" + sidesMinus + sidesOk, 3, 1},
      {kPolygon, sidesPlus + enter + sidesOk, 6, 0},
      {kPolygon, "type \"12\"\nkey Esc\nidle 2\n", kNone, 0},
      {kUpperArc, "type \" 17\"\n" + sweepPlus + sweepOk, 22, 0},
      {kUpperArc, "type \" 17\"\n" + sweepMinus + sweepOk, 15, 1},
      {kLowerArc, "type \" 14\"\n" + enter + enter, 15, 1},
      {kLowerArc, "type \"361\"\n" + enter + enter, 360, 1},
      {kLowerArc, "type \"360\"\n" + enter, 360, 0},
      {kPerspective, enter, 1, 0},
      {kPerspective, "key Left\n" + enter, 0, 0},
      // A double press on an icon of dialog 2001 (at the right edge, top row 10) chooses it and ends the dialog.
      {kPerspective, "dblclick 520 200\nidle 2\n", 0, 0},
      {kPerspective, "dblclick 400 200\nidle 2\n", 1, 0},
  };
  std::string s = tool(kPointer) + "beeps 0\n";
  int beeps = 0, column = 0;
  for (const Case& c : cases) {
    s += tool(c.tool) + c.keys;
    beeps += c.beeps;
    s += "beeps " + std::to_string(beeps) + "\n";
    if (c.option != kNone) s += dragOnPage(20 + 100 * (column % 6), 200 + 70 * (column / 6), 100 + 100 * (column % 6), 250 + 70 * (column / 6));
    ++column;
    s += tool(kPointer) + checkpoint();  // no preview left behind where a dialog was
  }
  const std::string output = run(s);
  ASSERT_NE(output.find("exit=0"), std::string::npos) << output;
  expectScreensEqualFreshRedraws();
  const std::vector<Readback> objects = saved();
  std::vector<int> expected;
  for (const Case& c : cases)
    if (c.option != kNone) expected.push_back(c.option);
  ASSERT_EQ(objects.size(), expected.size() + 1);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(objects[i + 1].option, expected[i]) << i;
}

// PgUp at the top beeps; a click with a shape tool makes the smallest box; the pointer tool disarms a
// shape tool; an armed tool's press outside the view makes nothing and the tool stays armed; a rubber
// band dragged past the view's right edge scrolls the view, and the object reaches beyond what was shown.
TEST_F(QvpEditing, RubberBandScrollsTheViewAndPressesOutsideBeep) {
  std::string s = tool(kPointer) + "beeps 0\nkey PgUp\nidle 2\nbeeps 1\n";
  // A click without a drag makes the smallest polygon; the pointer tool disarms a shape tool.
  s += tool(kPolygon) + "key Enter\nidle 2\nclick " + at(100, 300) + "\nidle 2\n" + tool(kPointer);
  s += tool(kPolygon) + "key Enter\nidle 2\n" + tool(kPointer) + dragOnPage(300, 300, 400, 350);
  s += tool(kPolygon) + "key Enter\nidle 2\n" + "click 10 200\nidle 2\n";
  s += "move " + at(560, 20) + "\ndown\nmove 630 100\nmove 631 101\nmove 632 102\nmove 633 103\nup\nidle 2\n";
  const std::string output = run(s);
  ASSERT_NE(output.find("exit=0"), std::string::npos) << output;
  const std::vector<Readback> objects = saved();
  // The disarmed tool's drag and the press outside the view made nothing; the tool stayed armed.
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[1].box, twips(100, 300, 115, 315));
  EXPECT_EQ(objects[2].type, kShapePolygon);
  EXPECT_EQ(objects[2].box.left, 560 * 18);
  EXPECT_GT(objects[2].box.right, (623 - kViewLeft) * 18);
  EXPECT_EQ(objects[2].box.top, 20 * 18);
}

// Paste places a copy as Duplicate does, five view units right and down, and the copy keeps the copied
// object's own sides, sweep or direction, whatever the shape option now is.
TEST_F(QvpEditing, PasteKeepsTheCopiedShapeOptionAndShiftsTheCopy) {
  struct Case {
    const char* name;
    int tool;
    std::string option;  // the keys of the option dialog
    int expected;
  };
  const Case cases[] = {
      {"hexagon", kPolygon, "type \" 6\"\nkey Enter\nidle 2\n", 6},
      {"upper arc of 90 degrees", kUpperArc, "type \" 90\"\nkey Enter\nidle 2\n", 90},
      {"shrinking perspective", kPerspective, "key Left\nkey Enter\nidle 2\n", 0},
  };
  for (const Case& c : cases) {
    checkpoints_ = 0;
    std::filesystem::remove(folder_ + "/EDITED.IKI");
    std::string s = tool(kPointer) + tool(c.tool) + c.option + dragOnPage(100, 100, 200, 180);
    s += menu('e', 'o') + menu('e', 'p') + checkpoint();
    const std::string output = run(s);
    ASSERT_NE(output.find("exit=0"), std::string::npos) << c.name << output;
    expectScreensEqualFreshRedraws();
    const std::vector<Readback> objects = saved();
    ASSERT_EQ(objects.size(), 3u) << c.name;
    EXPECT_EQ(objects[1].option, c.expected) << c.name;
    EXPECT_EQ(objects[2].type, objects[1].type) << c.name;
    EXPECT_EQ(objects[2].option, c.expected) << c.name;
    EXPECT_EQ(objects[1].box, twips(100, 100, 200, 180)) << c.name;
    EXPECT_EQ(objects[2].box, twips(105, 105, 205, 185)) << c.name;
  }
}

// The sides dialog draws the polygon it would make, and a new one when the number changes.
TEST_F(QvpEditing, SidesDialogPreviewsThePolygon) {
  // Dialog 1201 on a 30-row screen: top row 10, column 10; the preview square one row below its top,
  // six rows high, centred 16 columns in.
  const std::string plus = "click 220 311\nidle 2\n";
  const std::string s = tool(kPointer) + tool(kPolygon) + "shot four.png\n" + plus + "shot five.png\nclick 112 311\nidle 2\n" +
                        "shot closed.png\n" + dragOnPage(100, 100, 200, 180);
  const std::string output = run(s);
  ASSERT_NE(output.find("exit=0"), std::string::npos) << output;
  const auto preview = [&](const char* shot) { return pixels(folder_ + "/" + shot, 152, 161, 248, 255); };
  const std::string four = preview("four.png"), five = preview("five.png");
  ASSERT_FALSE(four.empty());
  EXPECT_NE(four, five);
  EXPECT_NE(four, preview("closed.png"));
}

// While an object is moved, and while a new one is dragged out, its edges are marked on both rulers;
// the marks go with the release, and an armed shape tool's marks follow the pointer until another tool
// is chosen.
TEST_F(QvpEditing, RulersMarkTheDraggedObjectAndTheBand) {
  // The horizontal ruler above the view, the vertical one left of it.
  const auto rulers = [&](const std::string& shot) {
    const std::string png = folder_ + "/" + shot;
    return pixels(png, kViewLeft, kViewTop - 16, 623, kViewTop - 1) + pixels(png, 0, kViewTop, kViewLeft - 2, 447);
  };
  // The start-up line runs from (80, 160) to (520, 160) view units: pressed in its middle and dragged.
  std::string s = tool(kPointer) + "shot plain.png\n";
  s += "move " + at(300, 160) + "\ndown\nticks 10\nmove " + at(310, 170) + "\nmove " + at(320, 180) +
       "\nshot moving.png\nup\nidle 2\nshot moved.png\n";
  s += tool(kPointer) + tool(kPolygon) + "key Enter\nidle 2\nmove " + at(100, 250) + "\nidle 2\nshot armed.png\n";
  s += "down\nticks 10\nmove " + at(150, 280) + "\nmove " + at(200, 300) + "\nshot band.png\nup\nidle 2\n" +
       tool(kPointer) + "shot created.png\n";
  s += tool(kPolygon) + "key Enter\nidle 2\nmove " + at(300, 250) + "\nidle 2\n" + tool(kPointer) + "shot disarmed.png\n";
  const std::string output = run(s);
  ASSERT_NE(output.find("exit=0"), std::string::npos) << output;
  const std::string plain = rulers("plain.png");
  ASSERT_FALSE(plain.empty());
  for (const char* shot : {"moving.png", "armed.png", "band.png"}) EXPECT_NE(rulers(shot), plain) << shot;
  EXPECT_NE(rulers("band.png"), rulers("armed.png"));
  for (const char* shot : {"moved.png", "created.png", "disarmed.png"}) EXPECT_EQ(rulers(shot), plain) << shot;
}

// Four quarter turns (the Rotate dialog takes the angle to turn to) give back the line that was turned:
// its ends, its box and its bounds. Each line stays on the page at every angle.
TEST_F(QvpEditing, FourQuarterTurnsGiveBackTheLine) {
  struct Case {
    int x1, y1, x2, y2;  // view units
  };
  const Case cases[] = {{200, 200, 280, 200}, {311, 205, 373, 251}};
  for (const Case& c : cases) {
    checkpoints_ = 0;
    std::filesystem::remove(folder_ + "/EDITED.IKI");
    std::string s = tool(kPointer) + tool(kLine) + dragOnPage(c.x1, c.y1, c.x2, c.y2);
    for (const char* angle : {"90 ", "180", "270", "0  "})
      s += menu('o', 'r') + "type \"" + angle + "\"\nkey Enter\nidle 2\n";
    const std::string output = run(s + checkpoint());
    ASSERT_NE(output.find("exit=0"), std::string::npos) << output;
    expectScreensEqualFreshRedraws();
    const std::vector<Readback> objects = saved();
    ASSERT_EQ(objects.size(), 2u);
    const Readback& line = objects[1];
    const std::string name = std::to_string(c.x1) + "," + std::to_string(c.y1);
    EXPECT_EQ(line.angle, 0) << name;
    EXPECT_EQ(line.start, (PointXY{static_cast<std::int16_t>(c.x1 * 18), static_cast<std::int16_t>(c.y1 * 18)})) << name;
    EXPECT_EQ(line.end, (PointXY{static_cast<std::int16_t>(c.x2 * 18), static_cast<std::int16_t>(c.y2 * 18)})) << name;
    EXPECT_EQ(line.bounds, twips(c.x1, c.y1, c.x2, c.y2)) << name;
  }
}

}  // namespace
