// Undo brings back exactly what was before: a resized turned object's box, bounds, angle and characters;
// a deleted object, in front; a created object goes again. Duplicate shifts the copy by 5 view pixels,
// markers left alone, and stops at 200 objects. The paging keys never scroll above the page.
#include <gtest/gtest.h>

#include "tests/qvp_edit/edit_session.h"
#include "textart/edit/object_geometry.h"
#include "textart/edit/undo.h"

namespace {

using edittest::EditSession;

std::string messagesOf(void (*action)()) {
  testing::internal::CaptureStderr();
  action();
  return testing::internal::GetCapturedStderr();
}

TEST_F(EditSession, UndoOfAResizeRestoresTheExactRecordAndCharacters) {
  for (int type : {kShapePolygon, kShapeUpperArc, kShapeLine}) {
    const Handle h = add(type, {1800, 1800, 9000, 5400}, type == kShapeLine ? 0 : 30);
    if (type == kShapeLine) {
      // A rising line: its box alone would bring it back falling.
      edit(h, [](EffectObjectRef& r) {
        r.setLineStart({1800, 5400});
        r.setLineEnd({9000, 1800});
      });
      layoutEffectObject(h);
    }
    const std::vector<std::uint8_t> before = record(h);
    const std::vector<CharPlacement> characters = placements(h);
    select(h);
    lfSaveUndoBox(h);
    EXPECT_EQ(undoState().kind, UndoKind::BoxAndAngle);
    // What a resize by a handle does at the release.
    setObjectBounds(h, {3600, 3600, 12000, 9000}, true);
    edit(h, [](EffectObjectRef& r) { r.setAngle(0); });
    ASSERT_NE(record(h), before);
    lfUndoCommand();
    EXPECT_EQ(record(h), before) << type;
    EXPECT_EQ(placements(h), characters) << type;
    EXPECT_EQ(undoState().kind, UndoKind::None);
  }
}

TEST_F(EditSession, UndoPutsADeletedObjectBackInFrontAndTakesACreatedOneAway) {
  const Handle back = add(kShapePolygon, {1800, 1800, 5400, 3600});
  const Handle other = add(kShapePolygon, {7200, 1800, 9000, 3600});
  edit(back, [](EffectObjectRef& r) { r.setPolygonSides(7); });
  setShapeOptionValue(180);  // the last arc sweep chosen: not the deleted polygon's
  const std::vector<std::uint8_t> deleted = record(back);
  select(back);
  ASSERT_EQ(lfDeleteSelectedObject(), 0);
  EXPECT_EQ(countEffectObjects(), 1);
  EXPECT_EQ(selection().handle, kNoHandle);
  EXPECT_EQ(undoState().keptObject, back);
  lfUndoCommand();
  ASSERT_EQ(countEffectObjects(), 2);
  EXPECT_EQ(getEffectObject(0), other);
  EXPECT_EQ(getEffectObject(1), back);
  EXPECT_EQ(selection().handle, back);
  EXPECT_EQ(selection().index, 1);
  EXPECT_EQ(record(back), deleted);

  setUndoCreated();
  setAutoSelectNew(1);
  createPolygonObject({50, 50, 100, 100});
  setAutoSelectNew(0);
  ASSERT_EQ(countEffectObjects(), 3);
  lfUndoCommand();
  EXPECT_EQ(countEffectObjects(), 2);
  EXPECT_EQ(undoState().kind, UndoKind::None);
  EXPECT_EQ(lfDeleteSelectedObject(), 28);

  EXPECT_NE(messagesOf([] { lfUndoCommand(); }).find("There is nothing to undo."), std::string::npos);
  lfSaveUndoBox(back);
  EXPECT_NE(messagesOf([] { lfUndoCommand(); }).find("There is nothing to undo."), std::string::npos);
  EXPECT_EQ(undoState().kind, UndoKind::None);
}

TEST_F(EditSession, DuplicateShiftsTheCopyAndStopsAtTwoHundred) {
  const Handle line = add(kShapeLine, {1800, 1800, 9000, 5400}, 0, "DUPLICATE ME");
  edit(line, [](EffectObjectRef& r) {
    LockedPlacements entries(r.characters());
    CharPlacement p = entries.get(3);
    p.x = p.y = kNotPlaced;
    entries.set(3, p);
  });
  const std::vector<CharPlacement> original = placements(line);
  ASSERT_EQ(lfDuplicateSelection(line), 0);
  ASSERT_EQ(countEffectObjects(), 2);
  const Handle copy = getEffectObject(1);
  EXPECT_EQ(selection().handle, copy);
  {
    LockedObject locked(copy);
    const EffectObjectRef r = locked.record();
    EXPECT_EQ(r.box(), (BoxRect{1890, 1890, 9090, 5490}));
    EXPECT_EQ(r.lineStart(), (PointXY{1890, 1890}));
    EXPECT_EQ(r.lineEnd(), (PointXY{9090, 5490}));
  }
  // A line is laid out again at its new place: every character 90 twips right and down.
  const std::vector<CharPlacement> shifted = placements(copy);

  ASSERT_EQ(shifted.size(), original.size());
  for (std::size_t i = 0; i < shifted.size(); ++i) {
    if (original[i].x == kNotPlaced || shifted[i].x == kNotPlaced) continue;
    EXPECT_NEAR(shifted[i].x, original[i].x + 90, 1) << i;
    EXPECT_NEAR(shifted[i].y, original[i].y + 90, 1) << i;
  }

  // A polygon copy keeps its placements, moved, and an unplaced one stays the marker.
  const Handle polygon = add(kShapePolygon, {1800, 7200, 9000, 9000}, 0, "AB");
  edit(polygon, [](EffectObjectRef& r) {
    LockedPlacements entries(r.characters());
    entries.set(1, {'B', 0, kNotPlaced, kNotPlaced, 12, 0});
  });
  const std::vector<CharPlacement> two = placements(polygon);
  ASSERT_EQ(lfDuplicateSelection(polygon), 0);
  const std::vector<CharPlacement> moved = placements(getEffectObject(countEffectObjects() - 1));
  EXPECT_EQ(moved[0].x, two[0].x + 90);
  EXPECT_EQ(moved[0].y, two[0].y + 90);
  EXPECT_EQ(moved[1].x, kNotPlaced);
  EXPECT_EQ(moved[1].y, kNotPlaced);

  while (countEffectObjects() < kMaxEffectObjects) ASSERT_EQ(lfDuplicateSelection(polygon), 0);
  const std::string said = messagesOf([] { EXPECT_EQ(lfDuplicateSelection(getEffectObject(0)), 1); });
  EXPECT_NE(said.find("An image holds at most 200 objects."), std::string::npos) << said;
  EXPECT_EQ(countEffectObjects(), kMaxEffectObjects);
}

// Home, PgUp, PgDn and End over a page of 760 view units in a view of 377 rows; on a page lower than the
// view, End and PgDn stay at the top.
TEST_F(EditSession, PagingKeysScrollWithinThePage) {
  ViewState& v = viewState();
  const int h = v.visibleBottom - v.originY;
  ASSERT_GT(h, 0);
  EXPECT_EQ(lfHandleCommandKey(0x5100), 0);  // PgDn
  EXPECT_EQ(v.originY, h);
  lfHandleCommandKey(0x4F00);  // End: the page's bottom at the view's bottom
  EXPECT_EQ(v.originY, lfViewToTwipsY(760 - (447 - 70)));
  lfHandleCommandKey(0x5100);
  EXPECT_EQ(v.originY, lfViewToTwipsY(760) - h);
  lfHandleCommandKey(0x4900);  // PgUp
  EXPECT_EQ(v.originY, lfViewToTwipsY(760) - h - (h + 1));
  lfHandleCommandKey(0x4900);
  EXPECT_EQ(v.originY, 0);
  lfHandleCommandKey(0x5100);
  lfHandleCommandKey(0x4700);  // Home
  EXPECT_EQ(v.originY, 0);

  lfSetPageHeight(300);
  lfHandleCommandKey(0x4F00);
  EXPECT_EQ(v.originY, 0);
  lfHandleCommandKey(0x5100);
  EXPECT_EQ(v.originY, 0);
  EXPECT_EQ(lfHandleCommandKey(0x3C00), 0x3C00);  // F2 is no command key
}

}  // namespace
