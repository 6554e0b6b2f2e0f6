// Effect objects and the object list.
#include <cstring>

#include "tests/textart/textart_fixture.h"
#include "textart/model/effect_object.h"

namespace {

class ObjectListTest : public TextArtTest {
 protected:
  void SetUp() override {
    TextArtTest::SetUp();
    setAutoSelectNew(0);
    objectDefaults() = ObjectDefaults{};
  }
  void TearDown() override {
    freeAllObjects();
    setAutoSelectNew(1);
    TextArtTest::TearDown();
  }
  Handle line() { return createLineObject({100, 50, 20, 10}); }
};

TEST_F(ObjectListTest, EachShapeIsBuiltWithItsSizeDefaultsAndTail) {
  struct Case { Handle (*create)(const BoxRect&); int type, size; } cases[] = {
      {createLineObject, kShapeLine, 90},
      {createPolygonObject, kShapePolygon, 76},
      {createUpperArcObject, kShapeUpperArc, 78},
      {createLowerArcObject, kShapeLowerArc, 78},
      {createPerspectiveObject, kShapePerspective, 94},
  };
  objectDefaults().lineOutlineWidth = 3;
  for (const Case& c : cases) {
    Handle object = c.create({100, 50, 20, 10});
    ASSERT_NE(object, kNoHandle);
    EXPECT_EQ(globalSize(object), static_cast<std::uint32_t>(c.size));
    LockedObject o(object);
    EffectObjectRef r = o.record();
    EXPECT_EQ(r.shapeType(), c.type);
    EXPECT_EQ(r.box(), (BoxRect{360, 180, 1800, 900}));  // normalised, 18 twips per pixel
    EXPECT_EQ(r.bounds(), r.box());
    EXPECT_EQ(r.shadowSpec(), (ShadowSpec{100, 10, 10}));
    EXPECT_EQ(r.patternFlags(), 0x0110);
    EXPECT_EQ(r.shadowPattern(), (Pattern8{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}));
    EXPECT_EQ(r.charPattern(), Pattern8{});
    EXPECT_EQ(r.charWidth(), 100);
    EXPECT_EQ(r.justification(), 'C');
    EXPECT_EQ(r.kerning(), 255);
    EXPECT_EQ(r.font(), 2500);
    EXPECT_EQ(r.outlinePattern(), 0xFFFF);
    EXPECT_EQ(r.outlineWidth(), c.type == kShapeLine ? 3 : 1);
    EXPECT_EQ(r.characters(), kNoHandle);
    switch (c.type) {
      case kShapeLine:  // the baseline keeps the corners in the order given
        EXPECT_EQ(r.lineStart(), (PointXY{1800, 900}));
        EXPECT_EQ(r.lineEnd(), (PointXY{360, 180}));
        break;
      case kShapePolygon: EXPECT_EQ(r.polygonSides(), 4); break;
      case kShapePerspective:
        EXPECT_EQ(r.perspectiveDirection(), 1);
        EXPECT_EQ(r.perspectiveSize(), 30);
        break;
      default:
        EXPECT_EQ(r.arcBandHeight(), 600);
        EXPECT_EQ(r.arcSweep(), 180);
    }
    freeEffectObject(object);
  }
  objectDefaults().font = -2;  // sign-extended into the 32-bit font
  Handle object = line();
  EXPECT_EQ(LockedObject(object).record().font(), -2);
  freeEffectObject(object);
}

TEST_F(ObjectListTest, AutoSelectAppendsAndSelectsTheNewObject) {
  setAutoSelectNew(1);
  EXPECT_EQ(createPolygonObject({0, 0, 10, 10}), kNoHandle);
  ASSERT_EQ(countEffectObjects(), 1);
  EXPECT_EQ(selection().handle, getEffectObject(0));
  EXPECT_EQ(selection().index, 0);
  EXPECT_TRUE(lfIsModified());
}

TEST_F(ObjectListTest, ListKeepsItsLimitAndOrder) {
  std::vector<Handle> made;
  for (int i = 0; i < kMaxEffectObjects; ++i) {
    made.push_back(newEffectObject(kPolygonObjectSize));
    ASSERT_EQ(addEffectObject(made.back()), 0);
  }
  EXPECT_EQ(countEffectObjects(), 200);
  lfClearModified();
  Handle extra = newEffectObject(kPolygonObjectSize);
  lfClearModified();
  EXPECT_EQ(addEffectObject(extra), -1);
  EXPECT_TRUE(lfIsModified());  // marked changed in every case
  EXPECT_EQ(countEffectObjects(), 200);
  EXPECT_EQ(findEffectObject(extra), -1);
  freeEffectObject(extra);
  EXPECT_EQ(findEffectObject(made[150]), 150);

  lfFreeObject(200);  // out of range: nothing
  EXPECT_EQ(removeEffectObject(199), made[199]);
  freeEffectObject(made[199]);
  EXPECT_EQ(getEffectObject(199), kNoHandle);
  for (int i = 0; i < 199; ++i) ASSERT_EQ(getEffectObject(i), made[i]);
  EXPECT_EQ(removeEffectObject(3), made[3]);
  freeEffectObject(made[3]);
  EXPECT_EQ(getEffectObject(3), made[4]);
  EXPECT_EQ(countEffectObjects(), 198);

  // The count stops at the first empty slot.
  Handle list = getObjectList();
  auto* slots = static_cast<std::uint8_t*>(globalLock(list));
  Handle kept = static_cast<Handle>(slots[6] | slots[7] << 8);
  slots[6] = slots[7] = 0;
  globalUnlock(list);
  EXPECT_EQ(countEffectObjects(), 3);
  freeEffectObject(kept);
  freeAllObjects();  // frees up to the empty slot and clears the rest of the list
  EXPECT_EQ(countEffectObjects(), 0);
  EXPECT_EQ(getEffectObject(10), kNoHandle);
  for (int i = 5; i < 199; ++i) freeEffectObject(made[i]);  // the slots after the gap
}

TEST_F(ObjectListTest, TextPlacementsAndDuplicatesAreIndependent) {
  EXPECT_EQ(makeCharArray("", 12), kNoHandle);
  Handle object = line();
  Handle characters = makeCharArray("HELLO", 12);
  ASSERT_NE(characters, kNoHandle);
  LockedObject(object)->setCharacters(characters);
  EXPECT_EQ(lfObjectSize(object), 90 + 50);

  char text[80];
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(getObjectText(text, characters), 12);
  EXPECT_STREQ(text, "HELLO");
  EXPECT_EQ(getObjectText(nullptr, characters), 12);
  EXPECT_EQ(getObjectText(text, kNoHandle), 30);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(setCharSizes(kNoHandle, 20), 10);
  EXPECT_EQ(setCharSizes(characters, 20), 0);
  EXPECT_EQ(getObjectText(nullptr, characters), 20);

  Handle copy = duplicateEffectObject(object);
  ASSERT_NE(copy, kNoHandle);
  Handle copyCharacters = LockedObject(copy).record().characters();
  ASSERT_NE(copyCharacters, characters);
  {
    LockedPlacements p(copyCharacters);
    ASSERT_EQ(p.count(), 5);
    CharPlacement first = p.get(0);
    first.character = 'J';
    p.set(0, first);
  }
  getObjectText(text, characters);
  EXPECT_STREQ(text, "HELLO");
  getObjectText(text, copyCharacters);
  EXPECT_STREQ(text, "JELLO");

  Handle bare = line();
  Handle bareCopy = duplicateEffectObject(bare);
  EXPECT_EQ(LockedObject(bareCopy).record().characters(), kNoHandle);
  for (Handle h : {object, copy, bare, bareCopy}) freeEffectObject(h);
}

TEST_F(ObjectListTest, RotatedBoundingBoxHoldsTheTurnedCorners) {
  EXPECT_EQ(rotatedBoundingBox({0, 0, 100, 40}, 0), (BoxRect{0, 0, 100, 40}));
  EXPECT_EQ(rotatedBoundingBox({0, 0, 100, 40}, 90), (BoxRect{30, -30, 70, 70}));
  BoxRect turned = rotatedBoundingBox({0, 0, 100, 100}, 45);
  EXPECT_NEAR(turned.right - turned.left, 141, 2);
}

}  // namespace
