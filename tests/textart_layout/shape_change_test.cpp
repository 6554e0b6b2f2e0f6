// Changing the shape of the selected object: what the new object keeps, where it goes, and what stays
// as it was when the option dialog is cancelled or the type is the same.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/textart_layout/layout_session.h"
#include "textart/layout/shape_change.h"

namespace {

using tatest::gMessages;
using tatest::LayoutSession;

std::vector<std::pair<int, int>> gOptions;
int gOptionKey = 0;
int gKeptOnPage = 0;

class ShapeChange : public LayoutSession {
 protected:
  void SetUp() override {
    LayoutSession::SetUp();
    gOptions.clear();
    gOptionKey = 0;
    gKeptOnPage = 0;
    LayoutHooks hooks;
    hooks.applyShapeOption = [](int type, int mode) {
      gOptions.emplace_back(type, mode);
      return mode == 0 ? gOptionKey : 0;
    };
    hooks.keepObjectOnPage = [](Handle) { ++gKeptOnPage; };
    setLayoutHooks(hooks);
  }

  // A list of a line and the object, the object selected.
  static Handle listWith(Handle object) {
    addEffectObject(makeObject(kShapeLine, {1440, 1440, 5000, 1440}, "FIRST", 12));
    addEffectObject(object);
    selection() = {object, 1};
    return object;
  }

  static std::vector<std::uint8_t> bytesOf(Handle object) {
    const auto* p = static_cast<const std::uint8_t*>(globalLock(object));
    std::vector<std::uint8_t> out(p, p + globalSize(object));
    globalUnlock(object);
    return out;
  }
};

TEST_F(ShapeChange, ATurnedFilledPolygonBecomesAnArcWithoutItsFill) {
  const Handle old = listWith(makeObject(kShapePolygon, {2000, 2000, 8000, 6000}, "KEPT", 24, 'R', kObjectShadow));
  Handle characters = kNoHandle;
  edit(old, [&](EffectObjectRef r) {
    r.setAngle(30);
    r.setPatternFlags(kFillShape | kCharPatternChosen);
    r.setSlant(12);
    r.setCharWidth(80);
    r.setCharSpacing(-15);
    r.setKerning(10);
    r.setTypeStyle(0x80);
    r.setShadowSpec({90, 5, 7});
    r.setCharPattern({1, 2, 3, 4, 5, 6, 7, 8});
    characters = r.characters();
  });
  const auto before = bytesOf(old);

  changeObjectShape(kShapeLowerArc);
  EXPECT_EQ(gMessages.front(), kMessageRotatedArcFill.id);
  EXPECT_EQ(std::count(gMessages.begin(), gMessages.end(), kMessageRotatedArcFill.id), 1);
  EXPECT_EQ((gOptions), (std::vector<std::pair<int, int>>{{kShapeLowerArc, 0}, {kShapeLowerArc, 2}}));
  EXPECT_EQ(gKeptOnPage, 1);

  ASSERT_EQ(countEffectObjects(), 2);
  const Handle created = getEffectObject(1);
  EXPECT_NE(created, old);
  EXPECT_EQ(selection().handle, created);
  EXPECT_EQ(selection().index, 1);
  EXPECT_EQ(globalEntry(old)->state, kEntryFree);
  EffectObjectRef was(const_cast<std::uint8_t*>(before.data()));
  edit(created, [&](EffectObjectRef r) {
    EXPECT_EQ(r.shapeType(), kShapeLowerArc);
    EXPECT_EQ(r.patternFlags(), 0);
    EXPECT_EQ(r.angle(), 30);
    EXPECT_EQ(r.box(), was.box());
    EXPECT_EQ(r.bounds(), rotatedBoundingBox(was.box(), 30));
    EXPECT_EQ(r.characters(), characters);
    EXPECT_EQ(r.flags() & (kObjectShadow | kObjectUpright), kObjectShadow);
    EXPECT_EQ(r.slant(), 12);
    EXPECT_EQ(r.charWidth(), 80);
    EXPECT_EQ(r.charSpacing(), -15);
    EXPECT_EQ(r.kerning(), 10);
    EXPECT_EQ(r.typeStyle(), 0x80);
    EXPECT_EQ(r.shadowSpec(), (ShadowSpec{90, 5, 7}));
    EXPECT_EQ(r.charPattern(), was.charPattern());
    EXPECT_EQ(r.shadowPattern(), was.shadowPattern());
    EXPECT_EQ(r.justification(), 'R');
    EXPECT_EQ(r.font(), was.font());
  });
  // Laid out along its new shape.
  for (const CharPlacement& p : placements(created)) EXPECT_NE(p.x, kNotPlaced);
}

TEST_F(ShapeChange, APerspectiveObjectPassesItsSizeToEveryCharacter) {
  const Handle old = listWith(makeObject(kShapePerspective, {1440, 2000, 9000, 3000}, "SMALL END", 30));
  edit(old, [](EffectObjectRef r) { r.setPerspectiveSize(14); });
  changeObjectShape(kShapeLine);
  EXPECT_TRUE(gOptions.empty());  // a straight line has no option
  for (const CharPlacement& p : placements(getEffectObject(1))) EXPECT_EQ(p.size, 14);
}

TEST_F(ShapeChange, ALineWithoutWidthOrHeightGainsAnInch) {
  struct Case {
    BoxRect line, expected;
  };
  for (const Case c : {Case{{1440, 2880, 9360, 2880}, {1440, 2880, 9360, 4320}},
                       Case{{3000, 1000, 3000, 5000}, {3000, 1000, 4440, 5000}}}) {
    lfInitImageState();
    listWith(makeObject(kShapeLine, c.line, "LINE", 12));
    changeObjectShape(kShapePolygon);
    edit(getEffectObject(1), [&](EffectObjectRef r) { EXPECT_EQ(r.box(), c.expected); });
  }
}

TEST_F(ShapeChange, TheSameTypeOrACancelledDialogChangesNothing) {
  struct Case {
    int type;
    int key;
    std::vector<std::pair<int, int>> options;
  };
  const Case cases[] = {{kShapePolygon, 0, {{kShapePolygon, 0}}}, {kShapePerspective, 27, {{kShapePerspective, 0}}}};
  for (const Case& c : cases) {
    lfInitImageState();
    gOptions.clear();
    gOptionKey = c.key;
    const Handle old = listWith(makeObject(kShapePolygon, {2000, 2000, 8000, 6000}, "SAME", 24));
    const auto before = bytesOf(old);
    changeObjectShape(c.type);
    EXPECT_EQ(gOptions, c.options);
    EXPECT_EQ(getEffectObject(1), old);
    EXPECT_EQ(selection().handle, old);
    EXPECT_EQ(bytesOf(old), before);
    EXPECT_EQ(countEffectObjects(), 2);
  }
}

}  // namespace
